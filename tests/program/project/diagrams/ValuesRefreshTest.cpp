/*
 * Runs the shared g_ValuesWnd without a real window: tests switch row groups or report modes on,
 * call Refresh, a command or a show, hide or resize handler, and compare what came out. Text goes
 * to a recording sink as groups with tab stops, while frame actions go to a recording view.
 * PlanReport is checked apart from the text, as the list of calls the section report would make
 * for given bits. The window object, the vehicle and collision lists, the last-calculated number
 * and the length unit are globals that outlive a test. The fixture therefore connects and presets
 * them in its constructor and undoes that in its destructor.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/Profile.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Splits at CR LF and adds whatever follows the last one, so the result is never empty and holds
// one entry more than there are line ends: "a\r\n" gives "a" and "". The next search starts two
// characters on, past both halves of the line end.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// The cells of a table line after its label.
std::vector<std::wstring> Cells(const std::wstring& line)
{
    // Each cell keeps its leading tab and any trailing space, so the line "S2902 6\t- \t1234.50
    // \t- " gives "\t- ", "\t1234.50 " and "\t- ". A line without a tab gives no cells.
    std::vector<std::wstring> cells;
    for (size_t tab = line.find(L'\t'); tab != std::wstring::npos;) {
        const size_t next = line.find(L'\t', tab + 1);
        // The cell runs up to the next tab, which then opens the following cell. The last one has
        // no next tab and takes the rest of the line; tab then becomes npos and ends the loop.
        cells.push_back(line.substr(tab, next == std::wstring::npos ? std::wstring::npos : next - tab));
        tab = next;
    }
    return cells;
}

std::vector<std::wstring> LinesStarting(const std::wstring& text, const std::wstring& head)
{
    // A backward search limited to position 0 can match nowhere but at the start, so this is a
    // prefix test. A head of "S2902" matches the rows of all wheels, "S2902 6" that of wheel 6.
    std::vector<std::wstring> found;
    for (const std::wstring& line : Lines(text))
        if (line.rfind(head, 0) == 0) found.push_back(line);
    return found;
}

// The window around the text, as the tests set it; clearing empties the sink.
class RecordingView : public CValuesWnd::RefreshView {
public:
    // Keeps a reference, so the sink has to outlive the view. The fixture ensures this by
    // declaring m_sink before m_view.
    explicit RecordingView(RecordingReportSink& sink) : m_sink(sink) {}
    bool IsVisible() const override { return visible; }
    bool IsMinimised() const override { return minimised; }
    void ShowText(bool show) override { textShown = show; }
    void ClearText() override { m_sink.groups.clear(); }
    void SetCaption(const std::wstring& text) override { caption = text; }
    void ApplyTextFont() override { ++fonts; }
    void GetRectangle(int rect[4]) const override
    {
        for (int i = 0; i < 4; ++i) rect[i] = rectangle[i];
    }
    void SavePlacement() override { ++saved; }
    void RestorePlacement() override { ++restored; }

    // Visible and not minimised by default, so a Refresh goes through unless a test changes these.
    bool visible = true, minimised = false, textShown = false;
    std::wstring caption;
    // Counters rather than flags, so that a test can tell one call from two.
    int fonts = 0, saved = 0, restored = 0;
    // Four different numbers, so a swapped or repeated corner would show in the stored text "10 20
    // 310 320".
    int rectangle[4] = {10, 20, 310, 320};

private:
    RecordingReportSink& m_sink;
};

// Text n reads "Sn"; the per-wheel labels carry the wheel number.
class ValuesRefreshTest : public CarTest {
protected:
    // Both initialisers use other members: m_profile needs the path of m_folder, m_view needs
    // m_sink. Members are built in the order of their declaration, so those two must stay declared
    // first.
    ValuesRefreshTest() : m_profile(m_folder.Path() / "KZV.ini"), m_view(m_sink)
    {
        // One text per line: number, tab, text. Texts 2902 and 2909 also take a number, which is
        // how rows such as "S2902 6" for wheel 6 come about.
        std::string lng = "143\tS143\n5109\tS5109\n";
        for (int id = 2900; id <= 2918; ++id)
            lng += std::to_string(id) + "\tS" + std::to_string(id) + (id == 2902 || id == 2909 ? " %d\n" : "\n");
        m_folder.Write("test.lng", lng);
        m_app.GetResourceHandler().SetLangDir(m_folder.Wide());
        // The file is written as test.lng but asked for as test.dll. A fatal assertion cannot be
        // used in a constructor, so the result is kept and SetUp stops the test if it is not 1.
        m_bLoaded = m_app.GetResourceHandler().SetLangFile(L"test.dll") == 1;
        fw::SetAppProfile(&m_profile);
        // At this height the tab unit is 1, so the stops reach the sink as plain numbers such as
        // 8.0 and 12.0.
        g_ValuesWnd.SetTextFontHeight(-11);
        g_ValuesWnd.SetSink(&m_sink);
        g_ValuesWnd.SetRefreshView(&m_view);
        // With -1 no collision counts as calculated, and the collision parts of a report stay
        // empty until a test sets a number.
        g_LastCalcRurovNo = g_LastRurovNo = -1;
    }
    ~ValuesRefreshTest() override
    {
        // g_ValuesWnd lives on after the fixture, while the sink and the view are its members and
        // the callbacks capture locals of a test by reference. They are all disconnected here,
        // before the members go.
        g_ValuesWnd.SetSink(nullptr);
        g_ValuesWnd.SetRefreshView(nullptr);
        g_ValuesWnd.SetBackwardDialogOpen(nullptr);
        g_ValuesWnd.SetTemplateReportWriter(nullptr);
        CValuesWnd& w = g_ValuesWnd;
        // A switch left on would add rows to the next test's table or send its Refresh into
        // another mode. A new switch used by these tests has to join this list.
        for (int* flag : {&w.m_bTimeRows, &w.m_bWheelRowsA, &w.m_bWheelRowsB, &w.m_bWheelRowsC, &w.m_bEnergyRows,
                          &w.m_bFrictionRows, &w.m_bSpeedRows, &w.m_bAccelRows, &w.m_bManoeuvreReport,
                          &w.m_bCollisionReport, &w.m_bPhaseReport, &w.m_bTrajectoryReport, &w.m_bSectionReport,
                          &w.m_bTemplateReport, &w.m_bRefreshPending, &w.m_bLocked})
            *flag = 0;
        // Set, not cleared: the placement is restored at the first showing only, and this makes
        // the next OnShown count as the first again.
        w.m_bPlacementPending = 1;
        fw::SetAppProfile(nullptr);
        g_RurovList.RemoveAll();
        g_LastCalcRurovNo = g_LastRurovNo = -1;
        // m_oldM2Ft took its value when the members were built, before a test body could change
        // the unit.
        g_m2Ft = m_oldM2Ft;
    }
    void SetUp() override { ASSERT_TRUE(m_bLoaded) << "the test language file did not load"; }

    static CCar& Add(int wheels, const wchar_t* box)
    {
        // Takes the next free slot, so the order of the Add calls gives the vehicle numbers 0, 1,
        // 2 used in the expected plans. MakeCar runs first; the wheel count and the name are then
        // set over its result. The name becomes the heading of the vehicle's column.
        CCar& car = g_Cars[g_nCars++];
        MakeCar(car);
        car.m_nWheels = static_cast<uint8_t>(wheels);
        car.m_strBoxName = box;
        return car;
    }
    static CDataSet* AddSet(CCar& car, double time)
    {
        // Sets are appended, so the order of the calls is their order in the vehicle. The returned
        // pointer lets a test name the exact set it expects in a plan.
        CDataSet* set = car.CreateDataSet();
        set->time = time;
        car.AddDataSetAtEnd(set);
        return set;
    }

    std::wstring Text() const { return m_sink.Text(); }

    // The declaration order matters: the profile lies inside m_folder and the view refers to
    // m_sink, so each is built after what it uses and destroyed before it.
    test_support::TempFolder m_folder;
    KZVLib::CKZVWinApp m_app;
    fw::Profile m_profile;
    RecordingReportSink m_sink;
    RecordingView m_view;
    bool m_bLoaded = false;
    double m_oldM2Ft = g_m2Ft;
};

TEST_F(ValuesRefreshTest, EmptyTableIsTheHeadingAndItsLength)
{
    // Without vehicles the table is "S5109" and a line end, 5 + 2 = 7 characters, and the closing
    // line reports that 7. A single group comes out, with the one stop at 8, since there are no
    // vehicle columns to add more.
    g_ValuesWnd.Refresh(0);
    ASSERT_EQ(m_sink.groups.size(), 1u);
    EXPECT_EQ(m_sink.groups[0].text, L"S5109\r\n\r\n\r\nS143 7");
    EXPECT_EQ(m_sink.groups[0].stops, (std::vector<double>{8.0}));
    EXPECT_FALSE(m_sink.groups[0].bold);
    EXPECT_EQ(m_view.caption, L"S2908");
    EXPECT_TRUE(m_view.textShown);
    EXPECT_EQ(m_view.fonts, 1);
    EXPECT_EQ(g_ValuesWnd.m_bRefreshPending, 0);
}

TEST_F(ValuesRefreshTest, WithoutASinkTheReportReplacesTheWindowsText)
{
    // With no sink the text lands in the window's own document. The view's ClearText empties just
    // the sink, so the old text can vanish only if the window itself replaces it. The second
    // Refresh shows that reports do not pile up.
    g_ValuesWnd.SetSink(nullptr);
    g_ValuesWnd.Text().Append(L"older text", RichCharFormat{});
    g_ValuesWnd.Refresh(0);
    g_ValuesWnd.Refresh(0);
    EXPECT_EQ(g_ValuesWnd.Text().PlainText(), L"S5109\r\n\r\n\r\nS143 7");
    // The same stop as 8.0 in the sink, now in twips: 8 x 283.46 = 2267.7, with the fraction
    // dropped.
    EXPECT_EQ(g_ValuesWnd.Text().Paragraphs()[0].tabs, (std::vector<int32_t>{2267}));
    // The document belongs to the global window, so the text would otherwise stay there for the
    // next test.
    g_ValuesWnd.Text().Clear();
}

TEST_F(ValuesRefreshTest, ShortVehicleShowsDashesInEveryWheelGroup)
{
    // Wheel counts of 2, 6 and 4 put the longest vehicle in the middle. The table has to take its
    // row count from the largest, 6, and not from the first or the last.
    Add(2, L"A");
    Add(6, L"B");
    Add(4, L"C");
    // Index 5 is wheel 6, which neither neighbour has, so its value must stand alone between two
    // dashes.
    g_Cars[1].m_WheelState[5].fz = 1234.5;
    g_Cars[1].m_Sim.mu[5] = 0.75;
    for (int* group : {&g_ValuesWnd.m_bWheelRowsA, &g_ValuesWnd.m_bWheelRowsB, &g_ValuesWnd.m_bWheelRowsC,
                       &g_ValuesWnd.m_bFrictionRows})
        *group = 1;
    g_ValuesWnd.Refresh(0);
    ASSERT_EQ(m_sink.groups.size(), 1u);
    // The label column ends at 8 and each vehicle adds 4: 12, 16 and 20 for three.
    EXPECT_EQ(m_sink.groups[0].stops, (std::vector<double>{8.0, 12.0, 16.0, 20.0}));
    const std::wstring text = Text();
    EXPECT_EQ(Lines(text)[0], L"S5109\tA\tB\tC");
    // The trailing space in "S2902 " and "S2909 " belongs to the text in front of the wheel
    // number; the other two labels carry none.
    for (const wchar_t* label : {L"S2902 ", L"S2903", L"S2904", L"S2909 "}) {
        SCOPED_TRACE(label);
        const std::vector<std::wstring> rows = LinesStarting(text, label);
        ASSERT_EQ(rows.size(), 6u);
        for (int w = 0; w < 6; ++w) {
            const std::vector<std::wstring> cells = Cells(rows[w]);
            ASSERT_EQ(cells.size(), 3u);
            // w counts from 0, so for A with two wheels the dashes begin at w = 2, wheel 3, and
            // for C with four at w = 4, wheel 5. The comparison works both ways: a dash too early
            // fails as much as a missing one.
            EXPECT_EQ(cells[0] == L"\t- ", w >= 2) << "wheel " << w + 1;
            EXPECT_NE(cells[1], L"\t- ");
            EXPECT_EQ(cells[2] == L"\t- ", w >= 4) << "wheel " << w + 1;
        }
    }
    EXPECT_EQ(LinesStarting(text, L"S2902 6")[0], L"S2902 6\t- \t1234.50 \t- ");
    EXPECT_EQ(Cells(LinesStarting(text, L"S2909 6")[0])[1], L"\t0.75 ");
    // The closing line counts the table before it, line ends as two.
    const size_t closing = text.rfind(L"\r\n\r\nS143 ");
    // The closing text up to its number is 9 characters long: two line ends of 2 each, then "S143
    // " with 5. What follows must equal the position where it began, which is the length of the
    // table.
    EXPECT_EQ(text.substr(closing + 9), std::to_wstring(closing));
}

TEST_F(ValuesRefreshTest, TimeAndWayRowsUseOffsetsAndLengthUnit)
{
    CCar& car = Add(4, L"A");
    // The time row shows 1.25 + 0.25 = 1.500. The way row adds the offset before converting: (10 +
    // 2) x 3.28084 = 39.37. Converting just one of the two parts would give another number.
    car.m_dTimeOffset = 0.5 - 0.25; // offset and time shift share the field
    car.m_dLocalTime = 1.25;
    car.m_dWayOffset = 2.0;
    car.m_dLocalWay = 10.0;
    g_m2Ft = 3.280839895;
    g_ValuesWnd.m_bTimeRows = 1;
    g_ValuesWnd.Refresh(0);
    const std::wstring text = Text();
    ASSERT_EQ(LinesStarting(text, L"S2900").size(), 1u);
    EXPECT_EQ(Cells(LinesStarting(text, L"S2900")[0]), (std::vector<std::wstring>{L"\t1.500 "}));
    ASSERT_EQ(LinesStarting(text, L"S2901").size(), 1u);
    EXPECT_EQ(Cells(LinesStarting(text, L"S2901")[0]), (std::vector<std::wstring>{L"\t39.37 "}));
}

TEST_F(ValuesRefreshTest, EveryRowGroupWritesItsRows)
{
    CCar& car = Add(2, L"A");
    // The speed is the length of the vector (3, 4, 0), which is 5, shown times 3.6 as 18.00.
    car.GetDynParams().GetVel() = Tensa::Vector3d(3, 4, 0);
    CValuesWnd& w = g_ValuesWnd;
    for (int* group : {&w.m_bTimeRows, &w.m_bWheelRowsA, &w.m_bWheelRowsB, &w.m_bWheelRowsC, &w.m_bEnergyRows,
                       &w.m_bFrictionRows, &w.m_bSpeedRows, &w.m_bAccelRows})
        *group = 1;
    w.Refresh(0);
    const std::wstring text = Text();
    // The per-wheel labels give two rows because the vehicle has two wheels; the others give one
    // per table. Rows are counted by label alone, so the list says nothing about their order in
    // the text.
    const struct {
        const wchar_t* label;
        size_t rows;
    } expected[] = {{L"S2900", 1}, {L"S2901", 1}, {L"S2902", 2}, {L"S2903", 2}, {L"S2904", 2}, {L"S2905", 1},
                    {L"S2909", 2}, {L"S2910", 1}, {L"S2906", 1}, {L"S2917", 1}, {L"S2918", 1}, {L"S2907", 1}};
    for (const auto& e : expected) EXPECT_EQ(LinesStarting(text, e.label).size(), e.rows) << e.label;
    EXPECT_EQ(Cells(LinesStarting(text, L"S2910")[0]), (std::vector<std::wstring>{L"\t18.00 "}));
}

TEST_F(ValuesRefreshTest, FirstSetModeRunsInItsOrder)
{
    int templates = 0;
    // The writer replaces the real template report and counts its runs, so a zero proves that
    // another mode was chosen first.
    g_ValuesWnd.SetTemplateReportWriter([&] {
        ++templates;
        return true;
    });
    // With no bits set the section report consists of its header alone, which keeps the expected
    // groups down to two.
    m_profile.WriteInt(L"PARAMETERS", L"PROTSETTINGS", 0);

    // The section report comes before the template report.
    g_ValuesWnd.m_bSectionReport = g_ValuesWnd.m_bTemplateReport = 1;
    g_ValuesWnd.Refresh(0);
    EXPECT_EQ(templates, 0);
    ASSERT_EQ(m_sink.groups.size(), 2u); // the header, then the closing line
    // Characters as the text control holds them: a line end is one.
    const std::wstring& header = m_sink.groups[0].text;
    // Lines returns one entry more than there are line ends, so this is the number of line ends.
    // Taking it from the size turns each CR LF from two characters into one. The table's closing
    // line counts the same line end as two, so the two counts must not be mixed.
    const size_t ends = Lines(header).size() - 1;
    EXPECT_EQ(m_sink.groups[1].text, L"\r\n\r\nS143 " + std::to_wstring(header.size() - ends));

    // The collision report before the section report; nothing calculated writes nothing.
    g_ValuesWnd.m_bCollisionReport = 1;
    // Now all three modes are on and the collision report wins. As the last calculated number is
    // -1, it adds no text and the closing line counts 0.
    g_ValuesWnd.Refresh(0);
    ASSERT_EQ(m_sink.groups.size(), 1u);
    EXPECT_EQ(m_sink.groups[0].text, L"\r\n\r\nS143 0");
    EXPECT_EQ(m_sink.groups[0].stops, (std::vector<double>{8.0}));

    // The template report alone has no closing line.
    g_ValuesWnd.m_bCollisionReport = g_ValuesWnd.m_bSectionReport = 0;
    g_ValuesWnd.Refresh(0);
    EXPECT_EQ(templates, 1);
    // The writer adds nothing to the sink, so empty groups also show that the section header from
    // earlier was cleared.
    EXPECT_TRUE(m_sink.groups.empty());
    EXPECT_TRUE(m_view.textShown);
}

TEST_F(ValuesRefreshTest, SectionReportPlanFollowsTheBits)
{
    using C = CValuesWnd::ReportCall;
    CCar& a = Add(4, L"A");
    CCar& b = Add(4, L"B");
    CCar& c = Add(4, L"C");
    // A and C have two sets each and B has one, which covers a pair of unequal length and a
    // vehicle without a partner.
    const CDataSet* a0 = AddSet(a, 0);
    const CDataSet* a1 = AddSet(a, 1);
    const CDataSet* b0 = AddSet(b, 0);
    const CDataSet* c0 = AddSet(c, 0);
    const CDataSet* c1 = AddSet(c, 1);

    // 31 sets the five lowest bits. Vehicles go in pairs, 0 with 1, and the odd one stands with -1
    // and no second set. 56 goes with a vehicle's first set and 57 with its last; B has one set,
    // so b0 appears in both. The collision bit 0x04 is set too but adds nothing, because no
    // collision is calculated yet.
    const std::vector<C> all = g_ValuesWnd.PlanReport(31);
    const std::vector<C> expected = {
        {C::Header},
        {C::DatabaseRecord, 0, 1},
        {C::StateValues, 0, 1, a0, b0, 56},
        {C::StateValues, 0, 1, a1, b0, 57},
        {C::DatabaseRecord, 2, -1},
        {C::StateValues, 2, -1, c0, nullptr, 56},
        {C::StateValues, 2, -1, c1, nullptr, 57},
        {C::Manoeuvres},
        {C::VehicleData, 0, 1},
        {C::VehicleData, 2, -1},
        {C::MBSystemData},
    };
    EXPECT_EQ(all, expected);
    // The end positions alone still name each pair.
    EXPECT_EQ(g_ValuesWnd.PlanReport(0x02), (std::vector<C>{{C::Header},
                                                            {C::DatabaseRecord, 0, 1},
                                                            {C::StateValues, 0, 1, a1, b0, 57},
                                                            {C::DatabaseRecord, 2, -1},
                                                            {C::StateValues, 2, -1, c1, nullptr, 57}}));

    // Collisions up to the last calculated one, each with both data sets.
    for (int n = 0; n < 3; ++n) {
        CRurovData r;
        r.car1 = 0;
        r.car2 = 2;
        // The plan compares pointers to const sets while the collision record wants plain ones,
        // hence the casts.
        r.dataSet1 = const_cast<CDataSet*>(a0);
        // Collision 1 lacks its second set, so the walks below must pass over it and still go on
        // to collision 2.
        r.dataSet2 = n == 1 ? nullptr : const_cast<CDataSet*>(c1);
        g_RurovList.SetRurov(n, &r, 0);
    }
    // The number is the index of the last collision included: 0 stops after the first although
    // three are stored. The call with 60 takes the stored sets; the one with 61 takes a1, which
    // follows a0, while c1 is the last set of its vehicle and stays.
    const struct {
        int lastCalc;
        std::vector<C> calls;
    } walks[] = {
        {-1, {{C::Header}}},
        {0, {{C::Header}, {C::Collision, 0}, {C::StateValues, 0, 2, a0, c1, 60}, {C::StateValues, 0, 2, a1, c1, 61}}},
        {2,
         {{C::Header},
          {C::Collision, 0},
          {C::StateValues, 0, 2, a0, c1, 60},
          {C::StateValues, 0, 2, a1, c1, 61},
          {C::Collision, 2},
          {C::StateValues, 0, 2, a0, c1, 60},
          {C::StateValues, 0, 2, a1, c1, 61}}},
    };
    for (const auto& w : walks) {
        g_LastCalcRurovNo = static_cast<int16_t>(w.lastCalc);
        EXPECT_EQ(g_ValuesWnd.PlanReport(0x04), w.calls) << "last calculated " << w.lastCalc;
    }

    // Both bits travel together in one PhaseTable call as 0xC0. Collision 1 is listed here
    // although it lacks a set, unlike in the walks. The last walk left the last-calculated number
    // at 2.
    EXPECT_EQ(g_ValuesWnd.PlanReport(0x40 | 0x80),
              (std::vector<C>{
                  {C::Header}, {C::PhaseTable, 0xC0}, {C::Rurov3Data, 0}, {C::Rurov3Data, 1}, {C::Rurov3Data, 2}}));
}

TEST_F(ValuesRefreshTest, OpenBackwardDialogAddsTheCurrentImpact)
{
    using C = CValuesWnd::ReportCall;
    CCar& a = Add(4, L"A");
    CCar& b = Add(4, L"B");
    const CDataSet* before = AddSet(a, 0);
    CDataSet* start = AddSet(a, 1);
    // The initial position is the second set on purpose, so that there is a set before it. The
    // plan then names start with 61 and before with 60, in that order.
    a.SetInitialPos(start);
    const CDataSet* b0 = AddSet(b, 0);
    // The vehicles are given in reverse, 1 and then 0. The plan must keep this order and put b0 in
    // front, in both calls because B has no other set.
    g_RurovCar1 = 1;
    g_RurovCar2 = 0;
    bool open = false;
    // The callback reads the local by reference, so changing open is enough to open or close the
    // dialog. PlanReport has to ask again at each call.
    g_ValuesWnd.SetBackwardDialogOpen([&] { return open; });
    EXPECT_EQ(g_ValuesWnd.PlanReport(0), (std::vector<C>{{C::Header}}));
    open = true;
    EXPECT_EQ(g_ValuesWnd.PlanReport(0), (std::vector<C>{{C::Header},
                                                         {C::CurrentImpact, 1, 0},
                                                         {C::StateValues, 1, 0, b0, start, 61},
                                                         {C::StateValues, 1, 0, b0, before, 60}}));
    // The fixture does not restore these two, so the test does it itself.
    g_RurovCar1 = g_RurovCar2 = -1;
}

TEST_F(ValuesRefreshTest, SectionReportReadsTheProfileEachTime)
{
    Add(4, L"A");
    g_ValuesWnd.m_bSectionReport = 1;
    m_profile.WriteInt(L"PARAMETERS", L"PROTSETTINGS", 0);
    g_ValuesWnd.Refresh(0);
    // The count for a report of header and closing line. With bit 0x10 set in the profile the
    // second run must give more, so a value remembered from the first run would fail.
    const size_t headerOnly = m_sink.groups.size();
    m_profile.WriteInt(L"PARAMETERS", L"PROTSETTINGS", 0x10);
    g_ValuesWnd.Refresh(0);
    EXPECT_GT(m_sink.groups.size(), headerOnly);
}

TEST_F(ValuesRefreshTest, SkippedRefreshRunsWhenTheWindowComesBack)
{
    Add(4, L"A");
    g_ValuesWnd.Refresh(0);
    const std::wstring before = Text();
    // The new name serves as a marker: it appears in the heading once a refresh has really run.
    g_Cars[0].m_strBoxName = L"Renamed";

    m_view.minimised = true;
    // A minimised window keeps its text and just notes the request in m_bRefreshPending. OnResized
    // then carries it out and clears the flag.
    g_ValuesWnd.Refresh(1);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(g_ValuesWnd.m_bRefreshPending, 1);
    m_view.minimised = false;
    g_ValuesWnd.OnResized();
    EXPECT_NE(Text().find(L"Renamed"), std::wstring::npos);
    EXPECT_EQ(g_ValuesWnd.m_bRefreshPending, 0);

    g_Cars[0].m_strBoxName = L"Locked";
    // The lock holds a refresh back even though the window is visible. It is a plain flag, so
    // clearing it redraws nothing, and the new name is still absent at the next check.
    g_ValuesWnd.m_bLocked = 1;
    g_ValuesWnd.Refresh(0);
    EXPECT_EQ(Text().find(L"Locked"), std::wstring::npos);
    g_ValuesWnd.m_bLocked = 0;

    m_view.visible = false;
    g_ValuesWnd.Refresh(1);
    EXPECT_EQ(Text().find(L"Locked"), std::wstring::npos);
    m_view.visible = true;
    // Showing the window makes up for the refresh missed while it was hidden and, the first time,
    // restores its placement.
    g_ValuesWnd.OnShown();
    EXPECT_NE(Text().find(L"Locked"), std::wstring::npos);
    EXPECT_EQ(m_view.restored, 1);
    g_ValuesWnd.OnShown();
    EXPECT_EQ(m_view.restored, 1); // only the first showing
}

TEST_F(ValuesRefreshTest, ModeCommandsClearTheOtherModes)
{
    Add(4, L"A");
    g_ValuesWnd.m_bSectionReport = g_ValuesWnd.m_bTemplateReport = 1;
    // A true result means the command was one of the window's own. The command switches its mode
    // on, clears the other modes and refreshes at once, so the text can be checked without calling
    // Refresh.
    EXPECT_TRUE(g_ValuesWnd.OnReportCommand(1035));
    EXPECT_EQ(g_ValuesWnd.m_bCollisionReport, 1);
    EXPECT_EQ(g_ValuesWnd.m_bSectionReport, 0);
    EXPECT_EQ(g_ValuesWnd.m_bTemplateReport, 0);
    const std::wstring report = Text();
    EXPECT_EQ(report, L"\r\n\r\nS143 0");

    // A row group waits until the mode goes off.
    EXPECT_TRUE(g_ValuesWnd.OnReportCommand(1032));
    EXPECT_EQ(Text(), report);
    EXPECT_TRUE(g_ValuesWnd.OnReportCommand(1035));
    EXPECT_EQ(g_ValuesWnd.m_bCollisionReport, 0);
    EXPECT_EQ(LinesStarting(Text(), L"S2910").size(), 1u);

    EXPECT_TRUE(g_ValuesWnd.OnReportCommand(32810));
    EXPECT_EQ(g_ValuesWnd.m_bSectionReport, 1);
    // An unknown number is refused, which leaves it to the caller.
    EXPECT_FALSE(g_ValuesWnd.OnReportCommand(12345));
}

TEST_F(ValuesRefreshTest, EnergyRowsRestartTheBookkeeping)
{
    for (int i = 0; i < 2; ++i) {
        CCar& car = Add(4, i ? L"B" : L"A");
        // The two vehicles get different energies, so a start value copied from the wrong one
        // would show.
        car.m_dCurEnergy = 1000.0 + i;
        car.m_dInitEnergy = 5.0;
        car.m_dDissEnergy = 7.0;
    }
    // Switching the rows on makes the current energy the new start value, 5 becoming 1000 for the
    // first vehicle, and sets the dissipated energy from 7 to 0, for both vehicles.
    g_ValuesWnd.OnReportCommand(993);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(g_Cars[i].m_dInitEnergy, 1000.0 + i);
        EXPECT_EQ(g_Cars[i].m_dDissEnergy, 0.0);
    }
    // Switching off keeps the counts.
    g_Cars[0].m_dDissEnergy = 3.0;
    // The same command again switches the rows off. The 3.0 put in by hand must survive, as the
    // restart belongs to switching on.
    g_ValuesWnd.OnReportCommand(993);
    EXPECT_EQ(g_Cars[0].m_dDissEnergy, 3.0);
}

TEST_F(ValuesRefreshTest, HidingStoresTheRectangleUnlessMinimised)
{
    // Hiding while minimised writes neither the key nor the placement. The profile lies in a new
    // folder, so a missing key proves that nothing was written.
    m_view.minimised = true;
    g_ValuesWnd.OnHidden();
    EXPECT_FALSE(m_profile.HasKey(L"PARAMETERS", L"VALUESWND"));
    EXPECT_EQ(m_view.saved, 0);
    m_view.minimised = false;
    g_ValuesWnd.OnHidden();
    EXPECT_EQ(m_profile.GetString(L"PARAMETERS", L"VALUESWND", L""), L"10 20 310 320");
    EXPECT_EQ(m_view.saved, 1);
}

} // namespace
