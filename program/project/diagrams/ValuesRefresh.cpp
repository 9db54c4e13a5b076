// Rebuilding the values window's text: the vehicle table, the report modes
// and the section report the report options choose.
#include "program/project/diagrams/ValuesWnd.h"

#include "platform/fw/Profile.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DataSet.h"

#include <algorithm>
#include <functional>

using namespace value_report;

namespace {

// Numbers for LoadAppString. The texts used for wheel rows may hold a "%d" that WheelLabel fills
// in.
enum : uint32_t {
    kStrLength = 143,
    kStrTime = 2900,
    kStrWay = 2901,
    kStrVerticalForce = 2902,
    kStrLateralForce = 2903,
    kStrLongitudinalForce = 2904,
    kStrEnergy = 2905,
    kStrAcceleration = 2906,
    kStrAccelZ = 2907,
    kStrCaption = 2908,
    kStrFriction = 2909,
    kStrSpeed = 2910,
    kStrAccelX = 2917,
    kStrAccelY = 2918,
    kStrVehicles = 5109,
};

// 31 sets the five lowest bits: initial states, last states, collisions, manoeuvres and vehicle
// data. The phase tables (0x60) and the Rurov3 data (0x80) stay off until chosen.
constexpr int32_t kDefaultSections = 31;

// Passes the groups on and counts the characters the text then holds, a
// line end as one, as the text control counts them.
class CountingSink : public ReportSink {
public:
    using Own = std::function<void(const std::vector<double>&, const std::wstring&, bool)>;
    // Without an inner sink the groups go to the window's own text.
    CountingSink(ReportSink* inner, Own own) : m_pInner(inner), m_own(std::move(own)) {}
    // Counts first and then forwards the group unchanged, so the count never affects what is
    // shown.
    void AppendGroup(const std::vector<double>& stops, const std::wstring& text, bool bold) override
    {
        // Only a return directly followed by a line feed is skipped: "A\r\nB" counts as three. The
        // look-ahead ends with the group, so a pair split over two groups would count twice.
        for (size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')) ++m_nChars;
        // The inner sink, if given, receives the text instead of the window, never both.
        if (m_pInner)
            m_pInner->AppendGroup(stops, text, bold);
        else
            m_own(stops, text, bold);
    }
    long Characters() const { return m_nChars; }

private:
    // Borrowed and possibly null; it has to stay valid as long as the counter is in use.
    ReportSink* m_pInner;
    Own m_own;
    long m_nChars = 0;
};

// Limits the global count to the array size, so loops up to this value stay within g_Cars.
int CarsInUse()
{
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

bool IsCar(int i)
{
    return i >= 0 && i < CarsInUse();
}

// A row label with its wheel number in place of "%d".
std::wstring WheelLabel(uint32_t number, int wheel, void (*units)(std::wstring&))
{
    // The unit is replaced first and then only the first "%d": a text "F %d" for wheel 3 becomes
    // "F 3". Rows without a unit pass null for units.
    std::wstring text = LoadAppString(number);
    if (units) units(text);
    const size_t at = text.find(L"%d");
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(wheel));
    return text;
}

// The vehicle's time as the diagrams show it.
double DisplayTime(const CCar& car)
{
    return car.m_dTimeOffset + car.GetLocalTime();
}

// One row per wheel number; "\t- " where a vehicle has no such wheel.
template <class Value>
void WheelRows(std::wstring& t, int wheels, uint32_t label, void (*units)(std::wstring&), Value value)
{
    // Rows count wheels from 1 but value gets an index from 0. It is called only for wheels the
    // vehicle has, so the callbacks index their arrays without a check of their own.
    t += L"\r\n";
    for (int w = 1; w <= wheels; ++w) {
        t += L"\r\n" + WheelLabel(label, w, units);
        for (int i = 0; i < CarsInUse(); ++i) {
            const CCar& car = g_Cars[i];
            t += w <= car.WheelCount() ? Format("\t%.2f ", value(car, w - 1)) : std::wstring(L"\t- ");
        }
    }
}

} // namespace

// Builds one column per vehicle, with the row blocks chosen by the flags that OnReportCommand
// toggles. Everything is collected in one string and appended once, because the tab stops apply to
// the whole table.
void CValuesWnd::WriteVehicleTable()
{
    const int cars = CarsInUse();
    int wheels = 0;
    // The vehicle with the most wheels sets the number of wheel rows; the others show dashes in
    // the rows they lack.
    for (int i = 0; i < cars; ++i) wheels = std::max(wheels, g_Cars[i].WheelCount());

    std::wstring t = LoadAppString(kStrVehicles);
    // Each cell starts with a tab, here and in all rows below, so the nth vehicle always lands on
    // the nth stop.
    for (int i = 0; i < cars; ++i) t += L"\t" + g_Cars[i].GetBoxName();
    t += L"\r\n";

    if (m_bTimeRows) {
        t += L"\r\n" + LoadAppString(kStrTime);
        for (int i = 0; i < cars; ++i) t += Format("\t%.3f ", DisplayTime(g_Cars[i]));
        t += L"\r\n" + Label(kStrWay, ReportUnit::Distance);
        for (int i = 0; i < cars; ++i) t += Format("\t%.2f ", g_Cars[i].GetDistance() * g_m2Ft);
    }
    // The force factor and the unit replacement in the label belong together; changing one alone
    // would print numbers under the wrong unit.
    if (m_bWheelRowsA)
        WheelRows(t, wheels, kStrVerticalForce, ReplaceMassUnitString2,
                  [](const CCar& c, int w) { return c.m_WheelState[w].fz * g_N2Lbf; });
    if (m_bWheelRowsB)
        WheelRows(t, wheels, kStrLateralForce, ReplaceMassUnitString2,
                  [](const CCar& c, int w) { return c.m_WheelState[w].fy * g_N2Lbf; });
    if (m_bWheelRowsC)
        WheelRows(t, wheels, kStrLongitudinalForce, ReplaceMassUnitString2,
                  [](const CCar& c, int w) { return c.m_WheelState[w].fx * g_N2Lbf; });
    if (m_bEnergyRows) {
        t += L"\r\n\r\n" + Label(kStrEnergy, ReportUnit::Energy);
        for (int i = 0; i < cars; ++i) t += Format("\t%.2f ", ToUnit(ReportUnit::Energy, g_Cars[i].GetCurrentEnergy()));
    }
    // Friction has no unit, hence the null in place of a replacement function.
    if (m_bFrictionRows)
        WheelRows(t, wheels, kStrFriction, nullptr, [](const CCar& c, int w) { return c.m_Sim.mu[w]; });
    if (m_bSpeedRows) {
        t += L"\r\n\r\n" + Label(kStrSpeed, ReportUnit::Speed);
        for (int i = 0; i < cars; ++i) t += Format("\t%.2f ", g_Cars[i].GetDynParams().GetVel().Length() * g_Mps2Vel);
        t += L"\r\n";
    }
    if (m_bAccelRows) {
        t += L"\r\n\r\n" + Label(kStrAcceleration, ReportUnit::Acceleration);
        // The first row is the length of the acceleration vector; the three after it split the
        // acceleration into the vehicle's local axes.
        for (int i = 0; i < cars; ++i)
            t += Format("\t%.2f ", ToUnit(ReportUnit::Acceleration, g_Cars[i].GetDynParams().GetAcc().Length()));
        const uint32_t axes[3] = {kStrAccelX, kStrAccelY, kStrAccelZ};
        for (int a = 0; a < 3; ++a) {
            t += L"\r\n" + Label(axes[a], ReportUnit::Acceleration);
            for (int i = 0; i < cars; ++i) {
                Tensa::Vector3d local;
                g_Cars[i].GetDynParams().GetLocAcc(local);
                const double v = a == 0 ? local.x : a == 1 ? local.y : local.z;
                t += Format("\t%.2f ", ToUnit(ReportUnit::Acceleration, v));
            }
        }
    }
    // The length is taken before this closing line is added. It is the raw string size, so a line
    // end counts as two characters here.
    t += L"\r\n\r\n" + LoadAppString(kStrLength) + Format(" %d", static_cast<int>(t.size()));

    const double u = TabUnit();
    // One stop more than there are vehicles, at most 256. A negative vehicle count is treated as
    // zero and still gives one stop.
    const int count = std::min(std::max(static_cast<int>(g_nCars), 0) + 1, 256);
    std::vector<double> stops(static_cast<size_t>(count));
    // The first stop is at 8 units and the others follow every 4: two vehicles give 8, 12 and 16.
    for (int i = 0; i < count; ++i) stops[static_cast<size_t>(i)] = u * 4 * i + u * 8;
    AppendParagraph(count, stops.data(), t, false);
}

// Rebuilds the whole text, either from the first active report mode or, with none active, as the
// vehicle table. A non-zero argument skips the work while the view is hidden or minimised; zero
// ignores both, but not the lock.
void CValuesWnd::Refresh(int onlyWhenShown)
{
    // Set before the early returns on purpose: a skipped refresh leaves the mark standing, and
    // OnShown or OnResized makes up for it later.
    m_bRefreshPending = 1;
    RefreshView* view = m_pRefreshView;
    if (onlyWhenShown && view && !view->IsVisible()) return;
    if (m_bLocked) return;
    if (onlyWhenShown && view && view->IsMinimised()) return;

    if (view) {
        // The text stays hidden while it is cleared and refilled, and is shown again at the end.
        view->ShowText(false);
        view->ClearText();
        view->SetCaption(LoadAppString(kStrCaption));
    }
    // With a sink set the output goes there, so the window's own text is left as it is.
    if (!m_pSink) m_Text.Clear();
    // Counted from the cleared text on, for the closing line.
    CountingSink counter(m_pSink, [this](const std::vector<double>& stops, const std::wstring& text, bool bold) {
        AppendToText(stops, text, bold);
    });
    // The previous sink, possibly null, is remembered before the counter takes its place. The
    // counter was built with that same pointer, so the groups still reach their destination.
    ReportSink* const sink = m_pSink;
    m_pSink = &counter;

    const bool anyMode = m_bManoeuvreReport || m_bPhaseReport || m_bCollisionReport || m_bTrajectoryReport ||
                         m_bSectionReport || m_bTemplateReport;
    if (anyMode) {
        // Only a project file sets several at once; the first one wins.
        bool closingLine = true;
        if (m_bManoeuvreReport) {
            WriteManoeuvres();
            WritePathSummary();
        } else if (m_bPhaseReport) {
            // Both phase bits are passed, so this mode does not depend on the stored report
            // options.
            WritePhaseTable(0x60);
        } else if (m_bCollisionReport) {
            // Without a calculated collision only the closing line is written. Otherwise the
            // higher of the two numbers counts, both ends included: 2 writes collisions 0, 1 and
            // 2.
            if (g_LastCalcRurovNo >= 0) {
                const int last = std::max<int>(g_LastCalcRurovNo, g_LastRurovNo);
                for (int n = 0; n <= last; ++n) WriteCollision(n);
                WriteTotalEES();
            }
        } else if (m_bTrajectoryReport) {
            WriteTrajectories();
        } else if (m_bSectionReport) {
            WriteReport();
        } else {
            // The template report comes from a callback that may be unset. It gets neither the
            // closing line nor the text font.
            closingLine = false;
            if (m_TemplateReport) m_TemplateReport();
        }
        if (closingLine) {
            const double stop = TabUnit() * 8;
            // The count is read before this paragraph is appended, so the closing line is not part
            // of its own number.
            AppendParagraph(1, &stop, L"\r\n\r\n" + LoadAppString(kStrLength) + Format(" %ld", counter.Characters()),
                            false);
            if (view) view->ApplyTextFont();
        }
    } else {
        WriteVehicleTable();
        if (view) view->ApplyTextFont();
    }
    // The counter is a local object, so m_pSink must be put back before returning or it would
    // point to a destroyed one.
    m_pSink = sink;
    if (view) view->ShowText(true);
    // Cleared only after a complete rebuild.
    m_bRefreshPending = 0;
}

// Only decides which sections follow in which order and writes nothing; WriteReport carries out
// the list. The data set pointers in it are borrowed, so the list should be used up before the
// positions change.
std::vector<CValuesWnd::ReportCall> CValuesWnd::PlanReport(uint32_t bits) const
{
    using C = ReportCall;
    std::vector<C> calls;
    const int cars = CarsInUse();
    // Gives the partner in a pair, or -1 for an odd last vehicle: with three vehicles 0 gets 1,
    // and 2 gets -1.
    const auto second = [cars](int i) { return i + 1 < cars ? i + 1 : -1; };
    // A missing partner yields null, and WriteStateValues then leaves out the second column.
    const auto setOf = [](int car, CDataSet* (CCar::*get)() const) -> const CDataSet* {
        return car >= 0 ? (g_Cars[car].*get)() : nullptr;
    };

    calls.push_back({C::Header});
    // Either bit brings in the database record, but only once per pair, ahead of the states that
    // belong to it.
    if (bits & 0x03) {
        for (int i = 0; i < cars; i += 2) {
            const int j = second(i);
            calls.push_back({C::DatabaseRecord, i, j});
            if (bits & 0x01)
                calls.push_back(
                    {C::StateValues, i, j, setOf(i, &CCar::GetInitialPos), setOf(j, &CCar::GetInitialPos), 56});
            if (bits & 0x02)
                calls.push_back({C::StateValues, i, j, setOf(i, &CCar::GetLastPos), setOf(j, &CCar::GetLastPos), 57});
        }
    }
    // This block depends on the open dialog and not on the option bits. Both vehicle numbers are
    // checked because they index g_Cars directly.
    if (m_BackwardDialogOpen && m_BackwardDialogOpen() && IsCar(g_RurovCar1) && IsCar(g_RurovCar2)) {
        const int a = g_RurovCar1, b = g_RurovCar2;
        const CDataSet* sa = g_Cars[a].GetInitialPos();
        const CDataSet* sb = g_Cars[b].GetInitialPos();
        calls.push_back({C::CurrentImpact, a, b});
        calls.push_back({C::StateValues, a, b, sa, sb, 61});
        // Here the sets are read through, so both must exist; the call above may pass null, since
        // WriteStateValues checks for it. Without a previous position the current one is used
        // again.
        if (sa && sb) calls.push_back({C::StateValues, a, b, sa->prev ? sa->prev : sa, sb->prev ? sb->prev : sb, 60});
    }
    if (bits & 0x04) {
        // Entries without both data sets are skipped but still counted, so the number given to
        // WriteCollision remains the place in the list. With g_LastCalcRurovNo at -1 the loop does
        // not run.
        int position = 0;
        for (const CRurovData* r = g_RurovList.GetFirst(); r && position <= g_LastCalcRurovNo;
             r = r->next, ++position) {
            const CDataSet* s1 = r->dataSet1;
            const CDataSet* s2 = r->dataSet2;
            if (!s1 || !s2) continue;
            calls.push_back({C::Collision, position});
            calls.push_back({C::StateValues, r->car1, r->car2, s1, s2, 60});
            // The state after the collision is the next position; if there is none, the same
            // position is repeated under the other heading.
            calls.push_back({C::StateValues, r->car1, r->car2, s1->next ? s1->next : s1, s2->next ? s2->next : s2, 61});
        }
    }
    if (bits & 0x08) calls.push_back({C::Manoeuvres});
    if (bits & 0x10) {
        for (int i = 0; i < cars; i += 2) calls.push_back({C::VehicleData, i, second(i)});
        calls.push_back({C::MBSystemData});
    }
    // All option bits travel in the field that otherwise holds a vehicle number, and WriteReport
    // turns them back into bits.
    if (bits & 0x60) calls.push_back({C::PhaseTable, static_cast<int>(bits)});
    if (bits & 0x80)
        for (int i = 0; i < cars; ++i) calls.push_back({C::Rurov3Data, i});
    return calls;
}

void CValuesWnd::WriteReport()
{
    // Read at every report: the options dialog may have changed it.
    const int32_t bits = fw::AppProfile().GetInt(L"PARAMETERS", L"PROTSETTINGS", kDefaultSections);
    // The plan is complete before the first section is written, so output follows exactly the
    // order of the list.
    for (const ReportCall& c : PlanReport(static_cast<uint32_t>(bits))) {
        switch (c.kind) {
        case ReportCall::Header: WriteHeader(); break;
        case ReportCall::DatabaseRecord: WriteDatabaseRecord(c.first, c.second); break;
        case ReportCall::StateValues: WriteStateValues(c.first, c.second, c.firstSet, c.secondSet, c.stateKind); break;
        case ReportCall::CurrentImpact: WriteCurrentImpact(c.first, c.second); break;
        case ReportCall::Collision: WriteCollision(c.first); break;
        case ReportCall::Manoeuvres: WriteManoeuvres(); break;
        case ReportCall::VehicleData: WriteVehicleData(c.first, c.second); break;
        case ReportCall::MBSystemData: WriteMBSystemData(); break;
        case ReportCall::PhaseTable: WritePhaseTable(static_cast<uint32_t>(c.first)); break;
        case ReportCall::Rurov3Data: WriteRurov3Data(c.first); break;
        }
    }
}

// Returns true for the commands handled here and false for any other. The row switches are
// independent of each other and affect only the vehicle table, so they have no visible effect
// while a report mode is active.
bool CValuesWnd::OnReportCommand(int id)
{
    int* const modes[6] = {&m_bManoeuvreReport,  &m_bCollisionReport, &m_bPhaseReport,
                           &m_bTrajectoryReport, &m_bSectionReport,   &m_bTemplateReport};
    // Choosing the active mode again switches it off. As the others are cleared too, no mode is
    // left and Refresh falls back to the vehicle table.
    const auto toggleMode = [&](int* mode) {
        *mode = !*mode;
        for (int* other : modes)
            if (other != mode) *other = 0;
    };
    switch (id) {
    case 989: m_bTimeRows = !m_bTimeRows; break;
    case 990: m_bWheelRowsA = !m_bWheelRowsA; break;
    case 991: m_bWheelRowsB = !m_bWheelRowsB; break;
    case 992: m_bWheelRowsC = !m_bWheelRowsC; break;
    case 993:
        m_bEnergyRows = !m_bEnergyRows;
        // The reference is reset only when the rows are switched on; switching them off leaves the
        // energies alone.
        if (m_bEnergyRows) {
            // The rows show energy from now on, not since the run began.
            for (int i = 0; i < CarsInUse(); ++i) {
                g_Cars[i].m_dInitEnergy = g_Cars[i].m_dCurEnergy;
                g_Cars[i].m_dDissEnergy = 0.0;
            }
        }
        break;
    case 1031: m_bFrictionRows = !m_bFrictionRows; break;
    case 1032: m_bSpeedRows = !m_bSpeedRows; break;
    case 1033: m_bAccelRows = !m_bAccelRows; break;
    case 1034: toggleMode(&m_bManoeuvreReport); break;
    case 1035: toggleMode(&m_bCollisionReport); break;
    case 1039: toggleMode(&m_bPhaseReport); break;
    case 40001: toggleMode(&m_bTrajectoryReport); break;
    // This report is rebuilt even if the view is hidden, unlike the other modes, which wait until
    // it is shown.
    case 32810:
        toggleMode(&m_bSectionReport);
        Refresh(0);
        return true;
    // Template handling, including any refresh, is left to OnTemplateCommand.
    case 7063: OnTemplateCommand(); return true;
    default: return false;
    }
    Refresh(1);
    return true;
}

// Makes up for a refresh skipped while hidden. The saved placement is restored only once, and the
// text is then rebuilt after the font has been applied.
void CValuesWnd::OnShown()
{
    if (m_bRefreshPending) Refresh(0);
    if (m_bPlacementPending) {
        if (m_pRefreshView) m_pRefreshView->RestorePlacement();
        m_bPlacementPending = 0;
        if (m_pRefreshView) m_pRefreshView->ApplyTextFont();
        Refresh(0);
    }
}

void CValuesWnd::OnHidden()
{
    // A minimised window is not stored, so the last normal rectangle stays in the profile.
    if (!m_pRefreshView || m_pRefreshView->IsMinimised()) return;
    int r[4] = {};
    m_pRefreshView->GetRectangle(r);
    // The four numbers are written in the order GetRectangle delivers them, for example "10 20 410
    // 320".
    fw::AppProfile().WriteString(L"PARAMETERS", L"VALUESWND", Format("%d %d %d %d", r[0], r[1], r[2], r[3]));
    m_pRefreshView->SavePlacement();
}

void CValuesWnd::OnResized()
{
    // Acts only if an earlier refresh was skipped, for instance while minimised. An ordinary
    // resize does not rebuild the text.
    if (m_bRefreshPending) Refresh(1);
}
