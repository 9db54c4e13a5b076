/*
 * Writes the include files for an occupant simulation from one car's occupant settings and its
 * computed motion. WriteIncludeFiles is the whole run: it stores the settings in the car, empties
 * the solver's inc folder and then writes seat, general variables, masses, motion and interior.
 * Each writer gathers its text in memory, with numbers in the C locale, and saves it in one go.
 * The two motion files share one set of samples. The general variables must come before the motion
 * functions, which append the initial velocities to the same file.
 */
#include "program/model/coupling/MadymoFiles.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Units.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicle/NormalizeArcNear.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fnmatch.h>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kDash = "* -------------------------------------------------\n";

// printf in the C locale, whatever locale the windows set.
class Text {
public:
    // The attribute counts the hidden this pointer as argument 1, so the format is argument 2 and
    // the values start at 3.
    void operator()(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[512];
        int n = 0;
        {
            // The C locale lasts only for this block; it keeps a decimal comma out of the numbers.
            KZVLib::ScopedCLocale c;
            va_list args;
            va_start(args, format);
            n = std::vsnprintf(buffer, sizeof buffer, format, args);
            va_end(args);
        }
        // vsnprintf returns the length it wanted, not what it stored: for 600 characters n is 600,
        // but only 511 are in the buffer. A negative n, its error result, adds nothing.
        if (n > 0) m_text.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
    }
    void Raw(const std::string& s) { m_text += s; }

    // Text-mode line ends, as the solver's own tools write them.
    bool Save(const fs::path& path, bool append = false) const
    {
        // Binary mode stops the stream from translating line ends itself, so the carriage returns
        // added below are the only ones.
        std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
        if (!out) return false;
        std::string crlf;
        // The reserve allows for one line end in sixteen characters; it saves reallocations and is
        // no limit.
        crlf.reserve(m_text.size() + m_text.size() / 16);
        for (const char c : m_text) {
            // The gathered text must use plain \n, because a line that already ended in \r\n would
            // come out with two carriage returns.
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        out << crlf;
        // Flushing before the test brings a failed write, such as on a full disk, into the return
        // value.
        return static_cast<bool>(out.flush());
    }

private:
    std::string m_text;
};

// Opening for append leaves the contents of an existing file alone, but creates an empty file
// where there was none.
bool CanWrite(const fs::path& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    return static_cast<bool>(out);
}

std::string ProjectLine()
{
    // Without a project name the line stays as an empty comment, so the header keeps its number of
    // lines.
    if (g_strProjectFileName.empty()) return "* \n";
    // Through UTF-8: a path made from wide text needs a locale we do not set.
    fs::path name = fs::path(fw::ToUtf8(g_strProjectFileName)).filename();
    // Whatever extension the project has is exchanged, so a name such as crash.xyz is written as
    // crash.pro.
    name.replace_extension(".pro");
    return "* " + fw::EncodeCodePage(fw::FromUtf8(name.string())) + "\n";
}

void Header(Text& f, const char* title)
{
    f("* %s\n", title);
    f("%s", kDash);
    f("* occupant settings written by Colvex\n");
    // Raw takes the line as it is, with neither a format nor the buffer's limit.
    f.Raw(ProjectLine());
    f("%s", kDash);
}

// The car index must be valid, since the table is read without a check. Car and impact are printed
// counting from 1, so index 0 shows as 1.
void MotionHeader(Text& f, const MadymoRunValues& v)
{
    Header(f, "Prescribed Car Motion of COG");
    const CCar& car = g_Cars[v.car];
    f("* impact simulation for car no: %d (%s)\n", v.car + 1, fw::EncodeCodePage(car.GetBoxName()).c_str());
    f("* impact no                   : %lld\n", static_cast<long long>(v.params.collisionIndex) + 1);
    f("* tStart                      : %lf sec\n", v.params.tStart);
    f("%s", kDash);
}

// Rounds to a tenth of a millisecond: 1.23456 becomes 12346 ten-thousandths, that is 1.2346.
// SampleMotion rounds its time on each outer pass, so that small errors of the steps do not add
// up.
double Nearest4(double t)
{
    return std::floor(t * 10000.0 + 0.5) / 10000.0;
}

// One sample of the vehicle's centre of gravity; `exists` false writes zeros.
struct MotionSample {
    double t = 0;
    bool exists = false;
    double pos[3] = {};
    double ang[3] = {};
};

// The motion around the collision: plain samples outside the smoothing
// window, a constant-acceleration blend at 1 ms inside it.
std::vector<MotionSample> SampleMotion(const MadymoRunValues& v)
{
    const CCar& car = g_Cars[v.car];
    const double T = GetPulseDuration(v.params.pulseDurationIndex);
    const double tStart = v.params.tStart;
    const double tEnd = Nearest4(tStart + GetMaxSimTime(v.params.maxSimTimeIndex));
    // The samples reach 0.15 s before the start and 0.06 s past the end. With tStart 0 and a
    // simulation time of 0.2 s they run from -0.15 to 0.26.
    const double tFirst = (tStart - 0.1) - 0.05;
    const double tLast = (tEnd + 0.05) + 0.01;
    // The window is sampled every millisecond, so its milliseconds are taken off a budget of 200
    // and the rest sets the outer step. For a 0.1 s pulse and a range of 1.21 s, n is 100 and the
    // step 0.0121 s. A range of 0.41 s would give 0.0041, which is raised to 0.005.
    const double n = 200.0 - T * 1000.0;
    double step = n > 1 ? (tLast - tFirst) / n : tLast - tFirst;
    if (step <= 0.005) step = 0.005;
    // A pulse shorter than 5 ms, as with index 0, gets no window, and the whole range is plain
    // samples.
    const bool window = T >= 0.005;
    const double wStart = tStart - T * 0.5, wEnd = T * 0.5 + tStart;

    CDataSet s0, s1;
    // A failed lookup is replaced by a default state, so nothing half filled goes into the blend.
    if (!car.GetCarDataForTime(wStart, nullptr, s0)) s0 = CDataSet();
    if (!car.GetCarDataForTime(wEnd, nullptr, s1)) s1 = CDataSet();
    // This solves end = start + v * T + a * T * T / 2 for a. With T = 0.1, k is 200; a start at 0
    // with speed 10 and an end at 0.8 give (0.8 - 1.0) * 200 = -40. The lower bound for T * T
    // prevents a division by zero when T is 0.
    const double k = T * T > 1e-6 ? 2.0 / (T * T) : 2.0 / 1e-6;
    double acc[3], aacc[3], p0[3], v0[3], w0[3];
    for (int c = 0; c < 3; ++c) {
        p0[c] = s0.pos[c];
        v0[c] = s0.vel[c];
        w0[c] = s0.avel[c];
        acc[c] = (s1.pos[c] - s0.pos[c] - s0.vel[c] * T) * k;
        // The end angle is first normalized against the start angle, because a jump by a full turn
        // between the two would enter the blend as a violent rotation.
        const double a1 = NormalizeArcNear(s1.phi[c], s0.phi[c]);
        aacc[c] = (a1 - s0.phi[c] - s0.avel[c] * T) * k;
    }

    std::vector<MotionSample> out;
    // With a huge tStart the small margins vanish in rounding and the range can be empty; the
    // result then has no samples.
    if (tLast <= tFirst) return out;
    double pos[3], rate[3], ang[3] = {}, arate[3];
    for (int c = 0; c < 3; ++c) {
        // The running position and rates begin with the state at the window's start and move on
        // only inside the window.
        pos[c] = p0[c];
        rate[c] = v0[c];
        arate[c] = w0[c];
    }
    bool haveAngle = false;
    double lastAngle[3] = {};
    const CDataSet* hint = car.GetInitialPos();
    double t = tFirst;
    constexpr size_t kMaxPasses = 100000;
    size_t passes = 0;
    do {
        t = Nearest4(t);
        // The start belongs to the window and the end does not, so a time equal to wEnd is again a
        // plain sample.
        if (window && wStart <= t && t < wEnd) {
            // The angles carry on from the last one written before the window.
            for (int c = 0; c < 3; ++c) ang[c] = lastAngle[c];
            int count = 0;
            do {
                MotionSample s;
                // The state is stored before it is advanced, so the window's first sample holds
                // the start position itself. The speed is then advanced before the position, which
                // therefore moves with the new speed.
                s.t = t;
                s.exists = true;
                for (int c = 0; c < 3; ++c) {
                    s.pos[c] = pos[c];
                    // Each angle is normalized against the one written before, which keeps the
                    // curve continuous; the very first sample has no predecessor and is taken as
                    // it is.
                    s.ang[c] = haveAngle ? NormalizeArcNear(ang[c], lastAngle[c]) : ang[c];
                    lastAngle[c] = s.ang[c];
                    rate[c] += acc[c] * 0.001;
                    pos[c] += rate[c] * 0.001;
                    arate[c] += aacc[c] * 0.001;
                    ang[c] += arate[c] * 0.001;
                }
                haveAngle = true;
                out.push_back(s);
                t += 0.001;
                ++count;
            } while (count < step / 0.001);
            // The inner loop has already moved the time past its last sample, so one step is taken
            // off here to cancel the one added below. With a step of 0.0121 the loop makes 13
            // passes, and the next outer pass starts 13 ms on, not 25.1 ms.
            t -= step;
        } else {
            MotionSample s;
            s.t = t;
            CDataSet state;
            // The lookup needs a hint. Without one, or when the lookup fails, the sample is still
            // written, with zeros and exists false, and lastAngle keeps its value for the next
            // sample.
            if (hint && car.GetCarDataForTime(t, &hint, state)) {
                s.exists = true;
                for (int c = 0; c < 3; ++c) {
                    s.pos[c] = state.pos[c];
                    s.ang[c] = haveAngle ? NormalizeArcNear(state.phi[c], lastAngle[c]) : state.phi[c];
                    lastAngle[c] = s.ang[c];
                }
                haveAngle = true;
            }
            out.push_back(s);
        }
        t += step;
        // Times from a damaged project can be so large that a step no
        // longer moves them; a proper range needs well under this many passes.
    } while (t < tLast && ++passes < kMaxPasses);
    return out;
}

// First appends the car's initial velocities to the general variables, then writes six tables of
// time and value, three for the angles and three for the position. The result tells of the
// function file alone.
bool WriteMotionFunctions(const fs::path& path, const fs::path& generalPath, const MadymoRunValues& values,
                          const std::vector<MotionSample>& samples)
{
    Text f;
    f("FUNCTIONS\n");
    MotionHeader(f, values);

    Text appendix;
    appendix("* initial conditions\n");
    CDataSet s;
    // The state is taken 0.1 s before tStart, which is also the start time WriteGeneralVariables
    // gives for runs of 0.01 s or more. If there is none, only the title line is appended.
    if (g_Cars[values.car].GetCarDataForTime(values.params.tStart - 0.1, nullptr, s)) {
        appendix("* vxcar0\n* var 100 %lf\n", s.vel.x);
        appendix("* vycar0\n* var 101 %lf\n", s.vel.y);
        appendix("* vzcar0\n* var 102 %lf\n", s.vel.z);
        Tensa::Matrix3d r;
        r.RotZYX(s.phi.x, s.phi.y, s.phi.z);
        // The angular velocity is turned by the matrix of the car's angles before it is written,
        // while the linear velocities above go out as they are.
        const Tensa::Vector3d w = r * s.avel;
        appendix("* omegaxcar0\n* var 103 %lf\n", w.x);
        appendix("* omegaycar0\n* var 104 %lf\n", w.y);
        appendix("* omegazcar0\n* var 105 %lf\n", w.z);
        appendix("%s", kDash);
    }
    appendix.Save(generalPath, true);

    static constexpr const char* kTitles[] = {"* Phi x\n* F 1\n", "* Phi y\n* F 2\n", "* Phi z\n* F 3\n",
                                              "* x\n* F 4\n",     "* y\n* F 5\n",     "* z\n* F 6\n"};
    for (int fn = 0; fn < 6; ++fn) {
        f("%s", kTitles[fn]);
        // Each table opens with its number of rows, which must match the loop below.
        f("  %d\n", static_cast<int>(samples.size()));
        for (const MotionSample& m : samples) {
            // Functions 0 to 2 read the angles and 3 to 5 the position, so fn 4 is pos[1], the y
            // value. The exists test below also keeps a missing zero from being negated and
            // printed as -0.000000.
            double value = fn < 3 ? m.ang[fn] : m.pos[fn - 3];
            // z points down in the solver's frame; a missing state stays 0.
            if ((fn == 2 || fn == 5) && m.exists) value = -value;
            f("  %lf  %lf\n", m.t, value);
        }
    }
    f("END FUNCTIONS\n%s", kDash);
    return f.Save(path);
}

// Here z and its angle keep their sign, unlike in the function tables. The angles are written in
// the order z, y, x, each after its axis number 3, 2 or 1.
bool WriteCogMotion(const fs::path& path, const MadymoRunValues& values, const std::vector<MotionSample>& samples)
{
    Text f;
    MotionHeader(f, values);
    f("* COG position\nMOTION\n  POSITION\n");
    for (const MotionSample& m : samples) f("    %lf  %lf %lf %lf\n", m.t, m.pos[0], m.pos[1], m.pos[2]);
    f("END MOTION\n* COG orientation\nORIENTATIONS\n");
    for (const MotionSample& m : samples) f("  %lf 0 1 3 %lf 2 %lf 1 %lf\n", m.t, m.ang[2], m.ang[1], m.ang[0]);
    f("END\n");
    return f.Save(path);
}

} // namespace

double GetMaxSimTime(int index)
{
    static constexpr double kSeconds[] = {0.0001, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5,
                                          0.75,   1,   1.25, 1.5, 1.75, 2,   2.5,  3,   3.5,  4};
    // An index outside the table gives a tiny time, not an error. Like entry 0, it stays below the
    // 0.001 and 0.01 limits in WriteGeneralVariables, which then schedules no pretensioner or
    // airbag.
    if (index < 0 || index >= static_cast<int>(std::size(kSeconds))) return 1e-6;
    return kSeconds[index];
}

double GetPulseDuration(int index)
{
    // Each index step is 10 ms, so index 10 means 0.1 s; the index is not checked.
    return index * 0.01;
}

// Only files and links directly in the folder are removed, and subfolders stay. The result is 1 in
// every case, even for a folder that cannot be read.
int DeleteFilesInFolder(const fs::path& folder, const std::wstring& pattern)
{
    // The pattern *.* has to be caught here, because fnmatch would demand a real dot and leave
    // files without an extension.
    const bool every = pattern == L"*.*";
    const std::string glob = fw::ToUtf8(pattern);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The status is that of the entry itself, so a link is removed as a link and its target is
        // left alone.
        const fs::file_status st = it->symlink_status(ec);
        if (ec) continue;
        if (!fs::is_regular_file(st) && !fs::is_symlink(st)) continue;
        if (!every && fnmatch(glob.c_str(), it->path().filename().c_str(), 0) != 0) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
    return 1;
}

fs::path MadymoSolverFolder(const MadymoRunValues& values)
{
    // An empty solver path gives an empty folder, which would make later paths relative;
    // WriteIncludeFiles therefore refuses an empty path.
    return fs::path(fw::ToUtf8(values.solverPath)).parent_path();
}

bool WriteSeatFile(const fs::path& path, const MadymoRunValues& values)
{
    const CarMadymoParams& p = values.params;
    const double d = Tensa::kDegToRad;
    Text f;
    Header(f, "Seat definition");
    f("* Phi 0 (deg)\n* var 140 %lf\n", 8.0);
    f("* Phi 1 (deg)\n* var 141 %lf\n", p.phi1);
    f("* Phi 2 (deg)\n* var 142 %lf\n", p.phi2);
    f("* ModPhi 0 (rad)\n* var 143 %lf\n", -8 * d);
    // Angles are entered in degrees and turned into radians by d. With phi1 = 28 this is -(90 -
    // 20) = -70 degrees, written as about -1.2217; with phi2 = 18 the next value is 90 - 10 = 80
    // degrees, about 1.3963.
    f("* ModPhi 1 (rad)\n* var 144 %lf\n", -(kPi / 2 - (p.phi1 - 8) * d));
    f("* ModPhi 2 (rad)\n* var 145 %lf\n", kPi / 2 - (p.phi1 - p.phi2) * d);
    // The division by 100 turns the entered lengths into the metres that the labels name.
    f("* L1  (m)\n* var 146 %lf\n", p.l1 / 100);
    f("* L11 (m) 40%% L1\n* var 147 %lf\n", p.l1 / 100 * 0.4);
    f("* L12 (m) 50%% L1\n* var 148 %lf\n", p.l1 / 100 * 0.5);
    f("* L13 (m) 60%% L1\n* var 149 %lf\n", p.l1 / 100 * 0.6);
    f("* L2  (m)\n* var 150 %lf\n", p.l2 / 100);
    f("* h (m)\n* var 151 %lf\n", p.h / 100);
    f("* v (m)\n* var 152 %lf\n", p.v / 100);
    f("%s* Seat geometry\n", kDash);
    // The two fractions add up to 1 and split the length l1: for l1 = 50 they give -0.181 and
    // -0.319, together -0.5. A change to one needs the matching change to the other.
    f("* var 400 %lf\n", p.l1 / -100 * .362);
    f("* var 401 %lf\n", p.l1 / -100 * .638);
    f("* var 402 %lf\n", -(p.h / 100));
    f("* var 403 %lf\n", (p.l2 * 0.5 + p.v) / 100);
    f("* Orientation\n");
    f("* var 404 %lf\n", 8 * d);
    // This and the next value repeat variables 144 and 145, so the formulas must stay alike.
    f("* var 405 %lf\n", -(kPi / 2 - (p.phi1 - 8) * d));
    f("* var 406 %lf\n", kPi / 2 - (p.phi1 - p.phi2) * d);
    f("* Ellipsoids\n");
    static constexpr double kEllipsoids[] = {.254, -.108, .155, -0.12, .207, -.431, .328, -0.31, .328, -0.31};
    // The ten factors fill variables 407 to 416, and 417 follows directly; another factor would
    // collide with it.
    for (int i = 0; i < 10; ++i) f("* var %d %lf\n", 407 + i, p.l1 / 100 * kEllipsoids[i]);
    f("* var 417 %lf\n", p.l2 / 100 * 0.5);
    f("* Cylinders\n");
    f("* var 418 %lf\n", p.v / 100 * 1.5 + 0.05);
    f("* var 419 %lf\n", (p.l1 * (-.638) - p.v * 1.2) / 100);
    f("%s* stiffness parameters\n* hysteresis\n", kDash);
    // Dividing by d turns a value per degree into one per radian, where the angles below are
    // multiplied by d.
    f("* var 430 %lf\n", p.hysteresis / d);
    f("* PhiEl, Pl1, Pl2\n");
    f("* var 431 %lf\n* var 432 %lf\n* var 433 %lf\n", p.phiEl * d, p.phiPl1 * d, p.phiPl2 * d);
    f("* MEl, MPl1, MPl2\n");
    f("* var 434 %lf\n* var 435 %lf\n* var 436 %lf\n", p.mEl, p.mPl1, p.mPl2);
    return f.Save(path);
}

bool WriteGeneralVariables(const fs::path& path, const MadymoRunValues& values)
{
    const CarMadymoParams& p = values.params;
    const double tStart = p.tStart, tMax = GetMaxSimTime(p.maxSimTimeIndex);
    const double tA = p.airbagTime, tP = p.pretensionerTime;
    // At a simulation time of a millisecond or less no event is scheduled. An event that must not
    // happen gets the time never, 5 s past the end: with tStart 0 and tMax 0.2 that is 5.2.
    const bool timed = std::fabs(tMax) > 0.001;
    const double never = tMax + 5 + tStart;
    // A normal run starts 0.1 s before tStart; one shorter than 0.01 s starts at tStart itself.
    const double tMin = tMax < 0.01 ? tStart : tStart - 0.1;
    // Tested before anything else is done, so a file that cannot be opened also leaves TMIN and
    // TMAX in the profile unchanged.
    if (!CanWrite(path)) return false;
    Text f;
    Header(f, "General variables");
    f("* Dummysize\n* var 1 %s\n", "m50");
    f("* tend\n* var 2 %lf\n", tStart + tMax);
    f("* tstart\n* var 3 %lf\n", tMin);
    f("* var 4 %lf\n", tStart + tA + 0.08);
    f("* var 5 %lf\n", tStart + tA + 0.09);
    f("* var 6 %lf\n", tMax < 0.01 ? tStart + tA + 0.1 : tStart + tMax + 0.5);
    f("* var 7 %lf\n", tStart + tMax);
    f("* ax\n* var 10 %d\n* ay\n* var 11 %d\n* az\n* var 12 %d\n", 1, 2, 3);
    f("* bx\n* var 13 %d\n* by\n* var 14 %d\n* bz\n* var 15 %d\n", 15, 16, 17);
    // The pretensioner counts only together with the seat belt; if either is off, the event moves
    // to never.
    f("* itpret\n* var 20 %lf\n", timed && p.pretensioner && p.seatBelt ? tP + 0.1 : never);
    f("* itloc \n* var 21 %lf\n", 0.0);
    f("* itr2fe\n* var 22 %lf\n", timed && p.airbag ? tStart + tA : never);
    // This is the airbag time counted from the start of the run, while variable 22 counts from
    // zero. With tStart 2 and tA 0.03 the run starts at 1.9, so variable 22 is 2.03 and this one
    // 0.13.
    f("* itairb\n* var 23 %lf\n", timed && p.airbag ? tA + 0.1 : never);
    f("* Limitation of belt forces 1\n* var 18 %lf\n", 12000.0);
    f("* Maximum pretentioning distance\n* var 19 %lf\n", -0.12);
    if (p.sideContact)
        f("* Side contact\n* var 78 2\n* Side contact damping\n* var 79 50\n");
    else
        f("* Side contact\n* var 78 4\n* Side contact damping\n* var 79 0\n");
    f("%s", kDash);

    fw::Profile& profile = fw::AppProfile();
    char buffer[64];
    {
        // The solver's tools read these back in the C locale.
        KZVLib::ScopedCLocale c;
        // The profile gets the same start and end as variables 3 and 2 above; the two places must
        // be changed together.
        std::snprintf(buffer, sizeof buffer, "%lf", tMin);
        profile.WriteString(L"MADYMO", L"TMIN", fw::FromUtf8(buffer));
        std::snprintf(buffer, sizeof buffer, "%lf", tStart + tMax);
        profile.WriteString(L"MADYMO", L"TMAX", fw::FromUtf8(buffer));
    }
    return f.Save(path);
}

bool WriteMassProperties(const fs::path& path, const MadymoRunValues& values)
{
    // The first column holds the masses, which add up to 77.36, the divisor used below. If a mass
    // is changed, the divisor must follow, or the scaled bodies no longer add up to the occupant's
    // mass.
    static constexpr double kRows[32][4] = {
        {16.96, .1386, .0909, .1233}, {0.64, 0.01, 0.01, 0.01},    {1.11, 0.01, 0.01, 0.01},
        {1.11, 0.01, 0.01, 0.01},     {11.53, 0.17, .1665, .1245}, {1.2, 0.01, 0.01, 0.01},
        {0.01, 0.001, 0.001, 0.001},  {0.01, 0.001, 0.001, 0.001}, {1.22, 0.01, 0.01, 0.01},
        {0.01, 0.001, 0.001, 0.001},  {4.4, .0204, .0211, .0143},  {2.03, 0.01, 0.01, 0.01},
        {2.03, 0.01, 0.01, 0.01},     {2.06, .0122, .0125, 0.01},  {2.06, .0122, .0125, 0.01},
        {1.71, .0133, .0153, 0.01},   {1.71, .0133, .0153, 0.01},  {0.6, 0.01, 0.01, 0.01},
        {0.6, 0.01, 0.01, 0.01},      {5.69, .0117, .048, .0477},  {5.69, .0117, .048, .0477},
        {1.71, 0.01, .0144, .0143},   {1.71, 0.01, .0144, .0143},  {1.31, 0.01, .009, 0.01},
        {1.31, 0.01, .009, 0.01},     {2.12, 0.03, .0271, 0.01},   {2.12, 0.03, .0271, 0.01},
        {0.71, 0.01, .006, 0.01},     {0.71, 0.01, .006, 0.01},    {1.49, 0.01, 0.01, 0.01},
        {1.49, 0.01, 0.01, 0.01},     {0.3, 0.01, 0.01, 0.01},
    };
    static constexpr const char* kGroups[] = {"!   1:5\n",   "!   6:10\n",  "!   11:15\n", "!   16:20\n",
                                              "!   21:25\n", "!   26:30\n", "!   31:32\n"};
    // The model's bodies belong to a 77.36-kg occupant; a heavier or lighter
    // one scales them all alike.
    const double c = values.params.mass / 77.36;
    Text f;
    Header(f, "Dummy mass properties");
    f("  INERTIA\n");
    for (int row = 0; row < 32; ++row) {
        // A heading precedes every fifth row. Row 30 takes the seventh and last, so more than 35
        // rows would need another heading.
        if (row % 5 == 0) f("%s", kGroups[row / 5]);
        const double* r = kRows[row];
        f("  %lf  %lf  %lf %lf\n", r[0] * c, r[1] * c, r[2] * c, r[3] * c);
    }
    f("  END\n%s", kDash);
    return f.Save(path);
}

bool WriteMotionFunctions(const fs::path& path, const fs::path& generalPath, const MadymoRunValues& values)
{
    // The inner function appends to the general file before it opens its own, so this test keeps
    // that file unchanged when the motion file cannot be written.
    if (!CanWrite(path)) return false;
    return WriteMotionFunctions(path, generalPath, values, SampleMotion(values));
}

// Samples the motion anew for this file alone; WriteIncludeFiles uses the inner function to avoid
// a second sampling.
bool WriteCogMotion(const fs::path& path, const MadymoRunValues& values)
{
    return WriteCogMotion(path, values, SampleMotion(values));
}

bool WriteInteriorFile(const fs::path& path, const MadymoRunValues& values)
{
    const CarMadymoParams& p = values.params;
    const CCar& car = g_Cars[values.car];
    const double W = car.m_dWidth;
    // These three offsets place the systems below. As b is p.z less the height of the centre of
    // gravity, a p.z of 0.9 over a height of 0.5 gives 0.4.
    const double e = car.m_dFrontOverhang + car.m_dWheelX[0] - p.x;
    const double q = 0.375 - p.y;
    const double b = p.z - car.m_dCogHeight;
    // The sign mirrors the lateral values for the other seat side, so one set of constants serves
    // both.
    const double s = p.seatSide == 1 ? 1.0 : -1.0;
    // This follows the side of the steering and not the seat; only systems 8 and 8Ell use it.
    const double driverY = p.leftHandDrive ? p.y : -p.y;
    Text f;
    Header(f, "Interior");
    f("* Interior Geometry (width)\n");
    f("* var 153  %lf\n* var 154  %lf\n", -(W * 0.5 - 0.1), W * 0.5 - 0.1);
    f("* var 155  %lf\n", p.seatSide == 1 || p.leftHandDrive ? p.y : -p.y);
    struct System {
        const char* name;
        int var;
        double x, y, z;
    };
    // As q is 0.375 - p.y, the y of system 1 comes down to -p.y times the sign. With p.y = 0.35
    // and sign 1, q is 0.025, system 1 lies at -0.35 and system 4 at 0.025.
    const System systems[] = {
        {"1", 191, e, s * (q - 0.375), b},
        {"2", 291, e - .0535, s * (q - .1385), b - .188},
        {"3", 391, e - .0515, s * (q - .6136), b - .182},
        {"4", 491, e, s * q, b},
        {"5", 51, e - 0.15, s * (q - .708), b - .1065},
        {"6", 61, e + 1.501, s * 0.0, b - .1965},
        {"7", 71, e, s * 0.0, b},
        {"8", 81, e + .8735, driverY, b + .2435},
        {"8Ell", 84, e + .629, driverY, b + .266},
    };
    // Two-digit numbers take one more blank, so the values line up.
    const auto var = [&](int n, double value) { f(n < 100 ? "* var %d   %lf\n" : "* var %d  %lf\n", n, value); };
    for (const System& sys : systems) {
        f("* Interior System %s\t\tx  ,  y   ,  z\n", sys.name);
        // Each system takes three numbers in a row from its first, so 81 to 83 are followed by 84
        // to 86. System 7 ends at 73, just before the belt offsets at 74.
        var(sys.var, sys.x);
        var(sys.var + 1, sys.y);
        var(sys.var + 2, sys.z);
        f("* \n");
    }
    f("* Seatbelt lat. offsets\n");
    // The belt offsets are mirrored like the systems: with q = 0.025 and sign 1 the first is
    // 0.593.
    var(74, s * (.618 - q));
    var(75, s * (.558934 - q));
    var(76, s * (.22106 - q));
    var(77, s * (.1784 - q));
    f("* \n");
    f("* End of interior definitions\n");
    return f.Save(path);
}

bool WriteIncludeFiles(const MadymoRunValues& values)
{
    fw::ScopedWaitCursor wait;
    // The index must be checked before the next line, which writes into the car table.
    if (values.car < 0 || values.car >= kCarTableSize) return false;
    // The settings stay with the car even when the solver is then not found and no file is
    // written.
    g_Cars[values.car].m_Occupant = values.params;
    std::error_code ec;
    const fs::path solver(fw::ToUtf8(values.solverPath));
    // The solver file must exist before its inc folder is emptied, so a mistyped path ends here
    // before any file is deleted.
    if (values.solverPath.empty() || !fs::is_regular_file(solver, ec)) return false;
    const fs::path inc = MadymoSolverFolder(values) / "inc";
    DeleteFilesInFolder(inc, L"*.*");
    // A file that cannot be opened is left out; the others are still written.
    WriteSeatFile(inc / "seat_var.inc", values);
    // Must run before the motion functions: it starts var_info.inc afresh and would wipe out the
    // initial conditions they append.
    WriteGeneralVariables(inc / "var_info.inc", values);
    WriteMassProperties(inc / "mass_prop.inc", values);
    // Both motion files carry the same samples.
    const std::vector<MotionSample> samples = SampleMotion(values);
    const fs::path motion = inc / "mot_func.inc";
    // Calling with ready samples bypasses the overload that tests the file, so the test is made
    // here.
    if (CanWrite(motion)) WriteMotionFunctions(motion, inc / "var_info.inc", values, samples);
    WriteCogMotion(inc / "car_cog.inc", values, samples);
    WriteInteriorFile(inc / "int_var.inc", values);
    // True means that the solver was found and the writers were run; their own results do not
    // enter into it.
    return true;
}
