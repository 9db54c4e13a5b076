/*
 * Checks the Madymo include files by writing each one into a temporary folder, reading it back as
 * lines and comparing the printed text, so rounding, signs and padding count as well as the
 * numbers. The tests change a few parameters or the global car history, call one writer or
 * several, then look up variables by number or function samples by title. The motion writer takes
 * two paths, one for the functions and one for the initial conditions, and the general variables
 * also leave the time range in the profile. Damaged settings, blocked paths, folder clearing and
 * the time tables come last.
 */
#include "tests/program/model/coupling/MadymoTestSupport.h"

#include <cmath>
#include <numeric>

namespace {

TEST_F(MadymoTest, SeatFileFromTheDefaults)
{
    ASSERT_TRUE(WriteSeatFile(Inc("seat_var.inc"), m_values));
    bool crlf = false;
    const auto lines = Lines(Inc("seat_var.inc"), &crlf);
    EXPECT_TRUE(crlf);
    // The values are compared as text, so the sign of a zero matters: var 402 must print as
    // -0.000000. Some entries hang together: vars 400 and 401 add up to -0.6, the length in var
    // 146 with its sign turned, and var 147 is 40% of it, 0.4 * 0.6 = 0.24.
    const std::pair<int, const char*> expected[] = {
        {143, "-0.139626"}, {144, "-1.326450"},   {145, "1.186824"},  {146, "0.600000"},    {147, "0.240000"},
        {400, "-0.217200"}, {401, "-0.382800"},   {402, "-0.000000"}, {403, "0.150000"},    {418, "0.125000"},
        {419, "-0.442800"}, {430, "9822.952142"}, {431, "0.122173"},  {436, "1846.000000"},
    };
    for (const auto& [n, v] : expected) EXPECT_EQ(Var(lines, n), v) << "var " << n;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "* L11 (m) 40% L1"), lines.end());
    // back() on an empty vector is undefined, so the test has to stop here if nothing was read.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "* var 436 1846.000000");
    // No project file: the header's project line is empty.
    EXPECT_EQ(lines[0], "* Seat definition");
    EXPECT_EQ(lines[1], "* -------------------------------------------------");
    EXPECT_EQ(lines[3], "* ");
}

TEST_F(MadymoTest, GeneralVariablesAndTheTimeRangeInTheProfile)
{
    m_values.params.tStart = 0.5;
    // Index 0 stands for 0.0001 s, which puts the end of the run at 0.5 + 0.0001 = 0.5001.
    m_values.params.maxSimTimeIndex = 0;
    for (const int restraints : {0, 1}) {
        SCOPED_TRACE(restraints);
        // With practically no time to run, the three switches must make no difference, so both
        // passes expect the same values. The last pass leaves them at 1, and the check after the
        // loop relies on that.
        m_values.params.airbag = m_values.params.pretensioner = m_values.params.seatBelt = restraints;
        ASSERT_TRUE(WriteGeneralVariables(Inc("var_info.inc"), m_values));
        const auto lines = Lines(Inc("var_info.inc"));
        // Vars 20, 22 and 23 lie 5 s after the end of the run, 0.5001 + 5 = 5.5001, so what they
        // trigger cannot happen within it. Var 1 is a word and not a number, which is why the
        // lookup gives text.
        const std::pair<int, const char*> expected[] = {
            {2, "0.500100"}, {7, "0.500100"},  {3, "0.500000"},  {4, "0.555000"},  {5, "0.565000"},
            {6, "0.575000"}, {20, "5.500100"}, {22, "5.500100"}, {23, "5.500100"}, {1, "m50"},
        };
        for (const auto& [n, v] : expected) EXPECT_EQ(Var(lines, n), v) << "var " << n;
        EXPECT_EQ(m_profile.GetString(L"MADYMO", L"TMIN", L""), L"0.500000");
        EXPECT_EQ(m_profile.GetString(L"MADYMO", L"TMAX", L""), L"0.500100");
    }
    // With time to run, the restraints fire at their own times.
    m_values.params.maxSimTimeIndex = 4;
    ASSERT_TRUE(WriteGeneralVariables(Inc("var_info.inc"), m_values));
    const auto lines = Lines(Inc("var_info.inc"));
    EXPECT_EQ(Var(lines, 20), "0.065000");
    EXPECT_EQ(Var(lines, 22), "0.475000");
    EXPECT_EQ(Var(lines, 3), "0.400000");
    // Index 4 stands for 0.25 s, so the range ends at 0.5 + 0.25 = 0.75.
    EXPECT_EQ(m_profile.GetString(L"MADYMO", L"TMAX", L""), L"0.750000");
}

TEST_F(MadymoTest, MassScalesTheModelsBodies)
{
    ASSERT_TRUE(WriteMassProperties(Inc("mass_prop.inc"), m_values));
    const auto lines = Lines(Inc("mass_prop.inc"));
    const auto inertia = std::find(lines.begin(), lines.end(), "  INERTIA");
    ASSERT_NE(inertia, lines.end());
    EXPECT_EQ(*(inertia + 1), "!   1:5");
    EXPECT_EQ(*(inertia + 2), "  16.442606  0.134372  0.088127 0.119539");
    // The 77.36-kg model at its own mass: the first column adds up to it.
    m_values.params.mass = 77.36;
    ASSERT_TRUE(WriteMassProperties(Inc("mass_prop.inc"), m_values));
    double sum = 0;
    int rows = 0;
    // Body rows start with two spaces, as do the INERTIA and END keywords, which have to be left
    // out because stod throws on them. stod stops after the first number of a row, the mass, and
    // ignores the inertias behind it.
    for (const std::string& l : Lines(Inc("mass_prop.inc")))
        if (l.rfind("  ", 0) == 0 && l != "  INERTIA" && l != "  END") sum += std::stod(l), ++rows;
    EXPECT_EQ(rows, 32);
    // The rows hold six decimals, so this tolerance has room for the floating-point error of the
    // sum but not for a rounding difference of 0.000001 in the printed masses.
    EXPECT_NEAR(sum, 77.36, 1e-9);
}

TEST_F(MadymoTest, InteriorMirrorsForTheLeftSeat)
{
    // Vars 155 and 192 swap their signs with the seat side: 0.375 and -0.375 for side 1, -0.375
    // and 0.375 for side 0. Whole lines are compared, so the padding after the number counts too:
    // two spaces after 153, three after 62.
    const struct {
        int seatSide;
        std::vector<std::pair<std::string, std::string>> lines;
    } cases[] = {
        {1,
         {{"* var 153  -0.800000", ""},
          {"* var 154  0.800000", ""},
          {"* var 155  0.375000", ""},
          {"* var 191  0.100000", ""},
          {"* var 192  -0.375000", ""},
          {"* var 193  -0.050000", ""}}},
        {0,
         {{"* var 155  -0.375000", ""},
          {"* var 192  0.375000", ""},
          {"* var 62   -0.000000", ""},
          {"* var 72   -0.000000", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seatSide);
        m_values.params.seatSide = c.seatSide;
        ASSERT_TRUE(WriteInteriorFile(Inc("int_var.inc"), m_values));
        const auto lines = Lines(Inc("int_var.inc"));
        for (const auto& [line, unused] : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        EXPECT_EQ(lines.back(), "* End of interior definitions");
    }
}

// The samples of one function of the functions file: (time, value) texts.
std::vector<std::pair<std::string, std::string>> Function(const std::vector<std::string>& lines, int f)
{
    // A function is a title line "* F n", a line with the sample count, and then one line per
    // sample. An unknown number gives an empty list, so callers that index the result check its
    // size first.
    std::vector<std::pair<std::string, std::string>> out;
    const auto title = std::find(lines.begin(), lines.end(), "* F " + std::to_string(f));
    if (title == lines.end()) return out;
    const int count = std::stoi(*(title + 1));
    for (int k = 0; k < count; ++k) {
        std::istringstream in(*(title + 2 + k));
        std::string t, v;
        in >> t >> v;
        out.emplace_back(t, v);
    }
    return out;
}

TEST_F(MadymoTest, MotionSamplesWithAndWithoutTheSmoothingWindow)
{
    MoveAlongX();
    m_values.params.tStart = 0.5;
    m_values.params.maxSimTimeIndex = 4;
    m_values.params.pulseDurationIndex = 0;
    ASSERT_TRUE(WriteMotionFunctions(Inc("mot_func.inc"), Inc("var_info.inc"), m_values));
    auto lines = Lines(Inc("mot_func.inc"));
    EXPECT_EQ(lines[0], "FUNCTIONS");
    EXPECT_EQ(lines[1], "* Prescribed Car Motion of COG");
    for (int f = 1; f <= 6; ++f) {
        const auto samples = Function(lines, f);
        // Without a smoothing window the samples are 5 ms apart from 0.35 to 0.805 s: 0.455 /
        // 0.005 = 91 steps, hence 92 samples.
        ASSERT_EQ(samples.size(), 92u) << f;
        EXPECT_EQ(samples.front().first, "0.350000");
        EXPECT_EQ(samples[1].first, "0.355000");
        EXPECT_EQ(samples.back().first, "0.805000");
    }
    EXPECT_EQ(lines[lines.size() - 2], "END FUNCTIONS");

    // 150 ms: n = 50, a step of 9.2 ms, 1 ms inside the window from P0 on.
    std::filesystem::remove(Inc("var_info.inc"));
    m_values.params.pulseDurationIndex = 15;
    ASSERT_TRUE(WriteMotionFunctions(Inc("mot_func.inc"), Inc("var_info.inc"), m_values));
    lines = Lines(Inc("mot_func.inc"));
    const auto x = Function(lines, 4);
    ASSERT_GT(x.size(), 11u);
    // The car covers 10 m per second along x, so outside the window a sample is simply ten times
    // its time: 0.35 + 0.0092 = 0.3592 gives 3.592.
    EXPECT_EQ(x[1], (std::pair<std::string, std::string>{"0.359200", "3.592000"}));
    EXPECT_EQ(x[8], (std::pair<std::string, std::string>{"0.423600", "4.236000"}));
    // The window of 0.15 s is centred on the start time and so begins at 0.5 - 0.075 = 0.425. The
    // first sample past that point gets the position of the window's start, 10 * 0.425 = 4.25, and
    // not 4.328; the next one, 1 ms later, adds 0.01.
    EXPECT_EQ(x[9], (std::pair<std::string, std::string>{"0.432800", "4.250000"}));
    EXPECT_EQ(x[10], (std::pair<std::string, std::string>{"0.433800", "4.260000"}));
    // The file was removed before the second call, so its first line and the variables come from
    // that call alone.
    const auto appendix = Lines(Inc("var_info.inc"));
    EXPECT_EQ(appendix.front(), "* initial conditions");
    EXPECT_EQ(Var(appendix, 100), "10.000000");
    EXPECT_EQ(Var(appendix, 105), "0.000000");
}

TEST_F(MadymoTest, AnglesHaveNoJumpsOfAFullTurn)
{
    // Turning at 1 rad/s through pi at 0.5 s; the history gives angles in (-pi, pi].
    CCar& car = g_Cars[0];
    for (int k = 0; k < 2; ++k) {
        CDataSet* s = car.CreateDataSet();
        s->time = k;
        s->phi = Tensa::Vector3d(0, 0, M_PI - 0.5 + k);
        s->avel = Tensa::Vector3d(0, 0, 1);
        car.AddDataSetAtEnd(s);
    }
    m_values.params.tStart = 0.5;
    ASSERT_TRUE(WriteMotionFunctions(Inc("mot_func.inc"), Inc("var_info.inc"), m_values));
    ASSERT_TRUE(WriteCogMotion(Inc("car_cog.inc"), m_values));
    const auto yaw = Function(Lines(Inc("mot_func.inc")), 3);
    ASSERT_EQ(yaw.size(), 92u);
    // Between two samples the car turns by 0.005 rad, well below the limit, while a wrapped angle
    // would jump by about 6.28.
    for (size_t k = 1; k < yaw.size(); ++k)
        EXPECT_NEAR(std::stod(yaw[k].second), std::stod(yaw[k - 1].second), 0.01) << yaw[k].first;
    // Written negated, continued past pi.
    EXPECT_EQ(yaw.back().second, "-3.446593");
    const auto cog = Lines(Inc("car_cog.inc"));
    EXPECT_EQ(cog[cog.size() - 2], "  0.805000 0 1 3 3.446593 2 0.000000 1 0.000000");
}

TEST_F(MadymoTest, VehicleWithoutMotionWritesZeros)
{
    m_values.params.tStart = 0.5;
    ASSERT_TRUE(WriteMotionFunctions(Inc("mot_func.inc"), Inc("var_info.inc"), m_values));
    ASSERT_TRUE(WriteCogMotion(Inc("car_cog.inc"), m_values));
    const auto lines = Lines(Inc("mot_func.inc"));
    // Comparing text also rejects -0.000000, which a negated zero angle would print.
    for (int f = 1; f <= 6; ++f)
        for (const auto& [t, v] : Function(lines, f)) EXPECT_EQ(v, "0.000000") << f << " at " << t;
    // With no motion to start from, the heading is written but no variables follow it.
    EXPECT_EQ(Lines(Inc("var_info.inc")), (std::vector<std::string>{"* initial conditions"}));
    const auto cog = Lines(Inc("car_cog.inc"));
    EXPECT_EQ(cog[0], "* Prescribed Car Motion of COG");
    EXPECT_EQ(cog[3], "* ");
    EXPECT_EQ(cog[5].rfind("* impact simulation for car no: 1 (", 0), 0u);
    EXPECT_EQ(cog[7], "* tStart                      : 0.500000 sec");
    EXPECT_NE(std::find(cog.begin(), cog.end(), "    0.350000  0.000000 0.000000 0.000000"), cog.end());
    EXPECT_EQ(cog.back(), "END");
}

TEST_F(MadymoTest, DamagedSettingsStillGiveBoundedFiles)
{
    MoveAlongX();
    // Around 1e20 a step of milliseconds no longer changes a double, and comparisons with NaN are
    // false, so a loop that merely steps until it reaches the end time might not stop. The index
    // cases lie below or beyond the tables.
    const struct {
        const char* what;
        double tStart;
        int pulse, maxTime;
    } cases[] = {
        {"huge collision time", 1e20, 15, 4}, {"not a number", std::nan(""), 15, 4},
        {"infinite", INFINITY, 0, 19},        {"negative pulse", 0.5, -5, 4},
        {"huge pulse", 0.5, 100000, 19},      {"unknown time index", 0.5, 15, 12345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_values.params.tStart = c.tStart;
        m_values.params.pulseDurationIndex = c.pulse;
        m_values.params.maxSimTimeIndex = c.maxTime;
        ASSERT_TRUE(WriteMotionFunctions(Inc("mot_func.inc"), Inc("var_info.inc"), m_values));
        ASSERT_TRUE(WriteCogMotion(Inc("car_cog.inc"), m_values));
        // The limit is 50 MiB. It is there to catch a runaway number of samples, not to fix an
        // exact size.
        EXPECT_LT(std::filesystem::file_size(Inc("mot_func.inc")), 50u << 20);
    }
}

TEST_F(MadymoTest, FileThatCannotBeOpenedIsSkipped)
{
    // A folder in the place of each file.
    for (const char* name :
         {"seat_var.inc", "var_info.inc", "mass_prop.inc", "mot_func.inc", "car_cog.inc", "int_var.inc"})
        std::filesystem::create_directories(m_folder.Path("blocked") / name);
    const auto at = [&](const char* name) { return m_folder.Path("blocked") / name; };
    EXPECT_FALSE(WriteSeatFile(at("seat_var.inc"), m_values));
    EXPECT_FALSE(WriteGeneralVariables(at("var_info.inc"), m_values));
    // The time range goes into the profile only if the variables file could be opened; otherwise
    // the profile would describe a run whose file does not exist.
    EXPECT_EQ(m_profile.GetString(L"MADYMO", L"TMIN", L"unset"), L"unset");
    EXPECT_FALSE(WriteMassProperties(at("mass_prop.inc"), m_values));
    EXPECT_FALSE(WriteMotionFunctions(at("mot_func.inc"), Inc("var_info.inc"), m_values));
    // When the functions file fails, the initial conditions must not be written on their own.
    EXPECT_FALSE(std::filesystem::exists(Inc("var_info.inc")));
    EXPECT_FALSE(WriteCogMotion(at("car_cog.inc"), m_values));
    EXPECT_FALSE(WriteInteriorFile(at("int_var.inc"), m_values));
}

TEST_F(MadymoTest, NamesAreWrittenInTheWindowsCodePage)
{
    g_strProjectFileName = L"/cases/Unfall M\u00fcller.pro";
    g_Cars[0].m_strBoxName = L"Kombi \u00c4";
    ASSERT_TRUE(WriteInteriorFile(Inc("int_var.inc"), m_values));
    ASSERT_TRUE(WriteCogMotion(Inc("car_cog.inc"), m_values));
    // In the Windows code page each umlaut is one byte, FC here and C4 below, where UTF-8 would
    // need two. The folder part of the project path is dropped.
    EXPECT_EQ(Lines(Inc("int_var.inc"))[3], "* Unfall M\xfcller.pro");
    const auto cog = Lines(Inc("car_cog.inc"));
    EXPECT_EQ(cog[3], "* Unfall M\xfcller.pro");
    EXPECT_EQ(cog[5], "* impact simulation for car no: 1 (Kombi \xc4)");
    // The name is a global and would otherwise reach later tests, among them the seat file test,
    // which expects an empty project line.
    g_strProjectFileName.clear();
}

TEST_F(MadymoTest, DeletingTheIncludeFolderKeepsFoldersAndLinkTargets)
{
    m_folder.Write("solver/inc/stray.inc", "old");
    m_folder.Write("solver/inc/sub/kept.inc", "kept");
    m_folder.Write("target.txt", "target");
    std::filesystem::create_symlink(m_folder.Path("target.txt"), Inc("link.inc"));
    m_folder.Write("solver/inc/other.dat", "dat");
    // The result is a success flag and not a count: this call removes both stray.inc and link.inc
    // and still gives 1.
    EXPECT_EQ(DeleteFilesInFolder(m_folder.Path("solver/inc"), L"*.inc"), 1);
    EXPECT_FALSE(std::filesystem::exists(Inc("stray.inc")));
    // is_symlink looks at the link itself; exists would follow it and also give false for a link
    // left without its target.
    EXPECT_FALSE(std::filesystem::is_symlink(Inc("link.inc")));
    EXPECT_TRUE(std::filesystem::exists(Inc("other.dat")));
    EXPECT_EQ(DeleteFilesInFolder(m_folder.Path("solver/inc"), L"*.*"), 1);
    EXPECT_FALSE(std::filesystem::exists(Inc("other.dat")));
    EXPECT_FALSE(std::filesystem::exists(Inc(".keep")));
    EXPECT_EQ(m_folder.Read("solver/inc/sub/kept.inc"), "kept");
    EXPECT_EQ(m_folder.Read("target.txt"), "target");
    // A missing folder is no error.
    EXPECT_EQ(DeleteFilesInFolder(m_folder.Path("nowhere"), L"*.*"), 1);
}

TEST(MadymoTables, SimulationTimesAndPulseDurations)
{
    // An index outside the table, such as 20 or -1, gives the tiny but positive time of 1e-6 s.
    const std::pair<int, double> times[] = {{0, 0.0001}, {4, 0.25}, {19, 4}, {20, 1e-6}, {-1, 1e-6}};
    for (const auto& [i, s] : times) EXPECT_EQ(GetMaxSimTime(i), s) << i;
    // Pulse durations grow by 10 ms per index, so 15 gives 0.15 s; the comparison allows for the
    // last bits of such a product.
    const std::pair<int, double> pulses[] = {{0, 0}, {1, 0.01}, {15, 0.15}};
    for (const auto& [i, s] : pulses) EXPECT_DOUBLE_EQ(GetPulseDuration(i), s) << i;
}

} // namespace
