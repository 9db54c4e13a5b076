// The report's sections about the driving programmes, the phase table with
// the avoidance figures, and the trajectories.
#include "program/project/diagrams/ValuesWnd.h"

#include "platform/fw/Cursor.h"
#include "platform/tensa/Units.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/manoeuvres/SeqMenuTexts.h"
#include "program/project/ProjectSupport.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace value_report;

namespace {

using Tensa::kDegToRad;

// Loops over g_Cars take their bound from here, so the index stays below kMaxCars even if the
// global count does not.
int CarCount()
{
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

std::wstring HeadingLine(const CCar& car)
{
    return car.GetBoxName() + L" : " + car.m_strDriver;
}

// A format text with one "%s" and no other conversion gets the value in its
// place; any other text is written as it stands, then " \t" and the value.
std::wstring FillTextFormat(const std::wstring& text, const std::wstring& value)
{
    // The first pass looks for the single "%s" and gives up on anything else; the second builds
    // the result. "Side: %s (100%%)" with "left" becomes "Side: left (100%)". In the fallback the
    // text is left untouched, so a "%%" stays doubled there.
    size_t at = std::wstring::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') continue;
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            ++i;
            continue;
        }
        // A second conversion, a conversion other than "%s" or a lone "%" at the end leads to the
        // fallback.
        if (at != std::wstring::npos || i + 1 >= text.size() || text[i + 1] != L's') return text + L" \t" + value;
        // Remembers the position of the "%" and steps over the "s".
        at = i++;
    }
    if (at == std::wstring::npos) return text + L" \t" + value;
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == at) {
            out += value;
            ++i;
        } else if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] == L'%') {
            out += L'%';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The simulation values a mean deceleration is evaluated with come back as
// they were, on every way out.
class SimStateScope {
public:
    // Copies the state on construction and writes it back on destruction. It keeps a reference, so
    // the vehicle must outlive the scope. Copying is barred because a second object would write
    // the old state back once more at a later time.
    explicit SimStateScope(CCar& car) : m_car(car), m_saved(car.m_Sim) {}
    ~SimStateScope() { m_car.m_Sim = m_saved; }
    SimStateScope(const SimStateScope&) = delete;
    SimStateScope& operator=(const SimStateScope&) = delete;

private:
    CCar& m_car;
    const CarSimState m_saved;
};

// Phases that the phase table treats as a moment and not a stretch: when one comes first in a
// vehicle's list, no separate row for its beginning is written.
bool IsPointPhase(int type)
{
    switch (type) {
    case SeqType::EndOfMotion:
    case SeqType::DiagramZero:
    case SeqType::Synchronisation:
    case SeqType::StartPoint:
    case SeqType::WheelFriction:
    case SeqType::WetFriction:
    case SeqType::SpeedLimits:
    case SeqType::WheelGeometry:
    case SeqType::Event:
    case SeqType::Uncouple: return true;
    default: return false;
    }
}

// The lines of one vehicle's phases in the manoeuvre report.
class ManoeuvreLines {
public:
    // Appends to the caller's string and keeps references to it and to the menu texts, so both
    // must outlive this object.
    ManoeuvreLines(std::wstring& text, const SeqMenuTexts& menu) : t(text), m_menu(menu) {}

    void Phase(CCar& car, const CNewSeq50& stored);

private:
    void Value(uint32_t label, ReportUnit kind, double value)
    {
        // The label and the number must be given the same kind, or the printed unit would not
        // belong to the value.
        t += FillFormatText(Label(label, kind), {ToUnit(kind, value)}) + L"\r\n";
    }
    void Line(uint32_t label) { t += LoadAppString(label) + L"\r\n"; }
    void Heading(const std::wstring& text) { t += L"\r\n" + Capitals(text) + L"\r\n"; }
    void Name(int type) { Heading(m_menu.Text(SeqTypeCommand(type))); }
    // Per-wheel values in pairs, left then right, one pair an axle.
    void WheelPairs(const CNewSeq50& p, int axles)
    {
        // The ids are listed by axle. Axle a owns wheels 2a and 2a + 1, so the third axle reads
        // wheels 4 and 5. Five axles are the limit of these arrays.
        static const uint32_t kLeft[5] = {6213, 6214, 6215, 6226, 6227};
        static const uint32_t kRight[5] = {6216, 6217, 6218, 6228, 6229};
        for (int a = 0; a < 5; ++a) {
            // The first pair is written whatever the axle count says; with two axles the loop
            // stops at a = 2.
            if (a > 0 && axles <= a) break;
            Value(kLeft[a], ReportUnit::Raw, p.GetLocalWerte(2 * a));
            Value(kRight[a], ReportUnit::Raw, p.GetLocalWerte(2 * a + 1));
        }
    }
    void Drive(CCar& car, CNewSeq50& p);
    void LaneChange(const CNewSeq50& p);
    void SteeringAngles(const CCar& car, const CNewSeq50& p);
    void WetFriction(const CNewSeq50& p);

    std::wstring& t;
    const SeqMenuTexts& m_menu;
};

// Chooses the lines by phase type; a type without a case adds nothing. The stored phase is never
// changed, since the work is done on a copy.
void ManoeuvreLines::Phase(CCar& car, const CNewSeq50& stored)
{
    // A copy: reading the steering mode tidies the value it reads.
    CNewSeq50 p = stored;
    // Points into the copy, not into the stored phase, and is valid only while p exists.
    const double* v = p.values;
    switch (p.type) {
    case SeqType::Braking:
    case SeqType::Acceleration:
    case SeqType::DriveTrain: Drive(car, p); break;
    case SeqType::EndOfMotion:
    case SeqType::DiagramZero:
    case SeqType::WheelGeometry:
    case SeqType::Event:
    case SeqType::Uncouple: Name(p.type); break;
    case SeqType::Synchronisation:
        Name(p.type);
        t += L"\r\n";
        break;
    case SeqType::DeltaV:
        Name(p.type);
        Value(6209, ReportUnit::Speed, v[0] * Tensa::kKmhToMs); // kept in km/h
        break;
    case SeqType::StartPoint: {
        // The speed of the initial state, read from it: the vehicle stays where it is.
        const CDataSet* initial = car.GetInitialPos();
        // Without an initial data set the speed comes from the vehicle's present dynamic state.
        const double speed = initial ? initial->vel.Length() : car.GetDynParams().GetVel().Length();
        Heading(LoadAppString(2057));
        Value(1155, ReportUnit::Speed, speed);
        Value(6219, ReportUnit::Raw, g_dDefMue);
        if (g_FrictionPolygons.GetPolygonCount(false) > 0) Line(5230);
        break;
    }
    case SeqType::WheelFriction:
        Name(p.type);
        Line(1147);
        WheelPairs(p, car.m_AxleData.axles);
        break;
    case SeqType::Reaction:
        Name(p.type);
        // The sign tells the two meanings apart: 12 is printed as a distance of 12 m, -1.5 as a
        // duration of 1.5. A value of 0 goes to the duration.
        if (v[0] > 0)
            Value(6207, ReportUnit::Distance, v[0]);
        else
            Value(6208, ReportUnit::Raw, -v[0]);
        break;
    case SeqType::WetFriction: WetFriction(p); break;
    case SeqType::SpeedLimits:
        Name(p.type);
        Value(5221, ReportUnit::Speed, p.GetVMin());
        Value(5222, ReportUnit::Speed, p.GetVMax());
        break;
    default: break;
    }
}

// Writes the ramp first, then the main part, then the steering. The ramp and the main part have
// lengths of their own, so either may be missing.
void ManoeuvreLines::Drive(CCar& car, CNewSeq50& p)
{
    const bool braking = p.type == SeqType::Braking;
    const double* v = p.values;
    if (v[26] != 0) {
        Heading(LoadAppString(5137));
        Value(6206, ReportUnit::Raw, v[26]);
    }
    // With no main part the steering lines are dropped as well, even if a ramp was written.
    if (v[28] == 0) return;
    Name(p.type);
    // A length above 0 is a distance, below 0 a duration.
    if (v[28] > 0)
        Value(braking ? 1141 : 1148, ReportUnit::Distance, v[28]);
    else
        Value(braking ? 1142 : 6202, ReportUnit::Raw, -v[28]);
    // A drive-train phase keeps other quantities in the first values, not wheel levels, so it must
    // not reach the per-wheel branch. Its first value is a fraction: 0.6 prints as 60.
    if (p.type == SeqType::DriveTrain) {
        Value(2097, ReportUnit::Raw, v[0] * 100);
        Value(2098, ReportUnit::Raw, v[1]);
        Value(2099, ReportUnit::Raw, v[2]);
    } else {
        Line(braking ? 1143 : 6203);
        WheelPairs(p, car.m_AxleData.axles);
        double a = 0;
        {
            // The inner block ends the scope right after the calculation, so the vehicle has its
            // own simulation values back before the report goes on. The result is declared outside
            // to survive it.
            const SimStateScope keep(car);
            const int wheels = car.WheelCount();
            for (int j = 0; j < wheels; ++j) {
                // Levels are per cent and the simulation gets fractions. The stored sign is
                // dropped and set by the phase type: 80 becomes -0.8 when braking and 0.8 when
                // accelerating.
                const double level = std::fabs(p.GetBrakingLevel(j) * 0.01);
                car.m_Sim.level[j] = braking ? -level : level;
            }
            a = car.CalcMeanAcc();
        }
        Value(braking ? 1144 : 6204, ReportUnit::Acceleration, a);
    }
    // This call may alter p, which is why p is taken by non-const reference. A mode other than the
    // two below adds no steering lines.
    const int mode = p.GetSteeringLaneChange();
    if (mode == SteerMode::LaneChange)
        LaneChange(p);
    else if (mode == SteerMode::Angles)
        SteeringAngles(car, p);
}

void ManoeuvreLines::LaneChange(const CNewSeq50& p)
{
    const double* v = p.values;
    Heading(m_menu.Loaded() ? LoadAppString(40054) : std::wstring());
    Value(5225, ReportUnit::Distance, v[31]);
    Value(5217, ReportUnit::Acceleration, v[32]);
    Value(5218, ReportUnit::Raw, v[33]);
    Value(5219, ReportUnit::Raw, v[35]);
    // The value here is a text, so the label goes through FillTextFormat and not through the
    // numeric FillFormatText.
    t += FillTextFormat(LoadAppString(5220), LoadAppString(v[30] != 1 ? 5223 : 5224)) + L"\r\n";
}

void ManoeuvreLines::SteeringAngles(const CCar& car, const CNewSeq50& p)
{
    const double* v = p.values;
    const int axles = car.m_AxleData.axles;
    Heading(LoadAppString(5136));
    Value(1146, ReportUnit::Raw, v[33]);
    Line(1145);
    Value(6210, ReportUnit::Raw, v[30]);
    if (axles > 1) Value(6211, ReportUnit::Raw, v[31]);
    if (axles > 2) Value(6212, ReportUnit::Raw, v[32]);
    // A turning circle needs a front and a rear axle, so a single-axle vehicle ends here.
    if (axles < 2) return;
    double front, rear;
    // With two axles a negative angle is used as it stands, and otherwise the value four places on
    // replaces it: v[30] = -10 gives -10, while v[30] = 10 with v[34] = 12 gives 12.
    if (axles == 2) {
        front = v[30] < 0 ? v[30] : v[34];
        rear = v[31] < 0 ? v[31] : v[35];
    } else {
        front = v[30];
        // From three axles on, the second and third are treated as one rear axle at their mean
        // angle: 4 and 2 degrees give 3.
        rear = (v[31] + v[32]) / 2;
    }
    Value(6201, ReportUnit::Distance, car.CalcWendekreis(front * kDegToRad, rear * kDegToRad));
}

void ManoeuvreLines::WetFriction(const CNewSeq50& p)
{
    Name(p.type);
    // A stored 0 means not set, and the defaults here and in the next line apply.
    const double mu0 = p.values[1] != 0 ? p.values[1] : 11.9;
    const double e = p.values[2] != 0 ? p.values[2] : 2.24;
    // With the defaults the factor is 2 * 11.9 / 2.24 = 10.625, divided by v to the power 0.24.
    // That gives about 7.04 m/s² at the first speed below (20 km/h) and 5.05 at the second (80
    // km/h).
    auto decel = [&](double v) { return 2 * mu0 / (std::pow(v, std::fabs(2 - e)) * e); };
    for (const auto& [label, speed] : {std::pair{40076u, 5.555555555555555}, std::pair{40077u, 22.22222222222222}}) {
        std::wstring text = LoadAppString(label);
        // The unit is to stand before the colon, so a colon already in the loaded text is removed
        // and written again after the unit.
        if (!text.empty() && text.back() == L':') text.pop_back();
        text += Format(" [m/ss]: \t%.2lf", ToUnit(ReportUnit::Acceleration, decel(speed)));
        ReplaceUnitText(ReportUnit::Acceleration, text);
        t += text + L"\r\n";
    }
}

struct PhasePoint {
    double time = 0, way = 0, speed = 0;
};

// The leading tab leaves the first column empty, so that the figures stand beside the phase names
// and not under them. Way and speed are converted here; a PhasePoint holds unconverted values.
std::wstring PhaseRow(const PhasePoint& p)
{
    return Format("\t%.2lf \t%.2lf \t%.1lf\r\n", p.time, ToUnit(ReportUnit::Distance, p.way),
                  ToUnit(ReportUnit::Speed, p.speed));
}

} // namespace

// Collects the phases of all vehicles in one string and appends it once. The line writer refers to
// that string, so t has to be declared before it.
void CValuesWnd::WriteManoeuvres()
{
    AppendPair(L"\r\n\r\n" + Capitals(LoadAppString(5138)), true);
    const SeqMenuTexts menu;
    std::wstring t;
    ManoeuvreLines lines(t, menu);
    for (int i = 0; i < CarCount(); ++i) {
        CCar& car = g_Cars[i];
        t += L"\r\n \r\n \r\n" + HeadingLine(car) + L"\r\n";
        // The phases come out in the order of the vehicle's linked list.
        for (const SeqList* n = car.GetSeqs(); n; n = n->next) lines.Phase(car, n->seq);
    }
    t += L"\r\n";
    AppendPair(t, false);
}

// The settings bits choose the parts: 0x20 the phase rows, 0x40 the avoidance figures. A vehicle's
// heading is written even when neither is set.
void CValuesWnd::WritePhaseTable(uint32_t settings)
{
    AppendPair(L"\r\n" + Capitals(LoadAppString(5145)) + L"\r\n", false);
    const double u = TabUnit();
    const double stops[3] = {6 * u, 11 * u, 16 * u};
    const double avoidStops[2] = {14 * u, 19 * u};
    const SeqMenuTexts menu;
    for (int i = 0; i < CarCount(); ++i) {
        const CCar& car = g_Cars[i];
        AppendParagraph(3, stops, L"\r\n\r\n" + HeadingLine(car) + L"\r\n", false);

        if (settings & 0x20) {
            // Label deals with the distance unit only; the speed unit in the same text is replaced
            // separately.
            std::wstring t = Label(5146, ReportUnit::Distance);
            ReplaceUnitText(ReportUnit::Speed, t);
            t += L"\r\n\r\n";
            bool first = true;
            for (const SeqList* n = car.GetSeqs(); n; n = n->next, first = false) {
                const CNewSeq50& p = n->seq;
                PhasePoint from{p.tBegin, p.wayBegin, p.velBegin.Length()};
                PhasePoint to{p.tLast, p.wayLast, p.velLast.Length()};
                // A phase before the start point ran backwards: it began where it was recorded last.
                if (p.isPreStart) std::swap(from, to);
                // Later phases show only their end, because the row above already stands for their
                // beginning. With three phases that makes one starting row and three end rows,
                // plus any ramp rows.
                if (first && !IsPointPhase(p.type)) t += PhaseRow(from);
                // The ramp precedes the phase itself, so its end row comes before the phase's
                // name.
                if (p.hasRamp)
                    t += LoadAppString(5137) + L"\r\n" + PhaseRow({p.rampEndTime, p.rampEndWay, p.velRampEnd.Length()});
                t +=
                    (p.type == SeqType::StartPoint ? LoadAppString(2645) : menu.Text(SeqTypeCommand(p.type))) + L"\r\n";
                t += PhaseRow(to);
            }
            AppendParagraph(3, stops, t, false);
        }

        double o[11];
        // The bit is tested first, so the figures are not computed unless asked for. The array is
        // uninitialised and may be read only after GetAvoidance has returned true.
        if ((settings & 0x40) && car.GetAvoidance(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10])) {
            std::wstring t = L"\r\n" + Capitals(LoadAppString(40216)) + L"\r\n\r\n";
            auto value = [&t](uint32_t label, ReportUnit kind, double v) {
                t += FillFormatText(Label(label, kind), {ToUnit(kind, v)}) + L"\r\n";
            };
            // o1 ... o11 in the order of the arguments.
            const double vp = car.m_dPermissibleSpeed;
            value(600, ReportUnit::Acceleration, o[1]);
            value(602, ReportUnit::Speed, o[3]);
            value(604, ReportUnit::Distance, o[4]);
            value(603, ReportUnit::Raw, o[2]);
            value(607, ReportUnit::Speed, vp);
            value(606, ReportUnit::Speed, o[10]);
            // The second group appears when its deceleration is clearly the weaker one, compared
            // before unit conversion: 7.5 against 7.0 m/s² shows it, 7.5 against 7.3 does not. It
            // uses mostly the same labels as the first group.
            if (std::fabs(o[1]) - std::fabs(o[5]) > 0.3) {
                t += L"\r\n";
                value(601, ReportUnit::Acceleration, o[5]);
                value(602, ReportUnit::Speed, o[7]);
                value(604, ReportUnit::Distance, o[8]);
                value(603, ReportUnit::Raw, o[6]);
                value(607, ReportUnit::Speed, vp);
                value(606, ReportUnit::Speed, o[9]);
            }
            t += L"\r\n";
            value(605, ReportUnit::Acceleration, o[0]);
            AppendParagraph(2, avoidStops, t, false);
        }
    }
}

// Returns ascending times that begin at start and finish with end exactly. From 0 to 1 with a step
// of 0.4 they are 0, 0.4, 0.8 and 1; without a usable step they are just start and end.
std::vector<double> CValuesWnd::TrajectoryRowTimes(double start, double end, double step)
{
    std::vector<double> rows;
    // Written as a negation so that a NaN limit also ends here with no rows.
    if (!(end > start)) return rows;
    // Each time from a whole number of steps, so that no error adds up.
    if (std::isfinite(step) && step > 0) {
        for (double k = 0;; k += 1) {
            const double t = start + k * step;
            // The tolerance keeps a step that lands on the end from doubling the last row: 0 to 1
            // by 0.5 stops at k = 2, and the 1 is added once below.
            if (t >= end - 1e-9) break;
            rows.push_back(t);
        }
    } else {
        rows.push_back(start);
    }
    rows.push_back(end);
    return rows;
}

// Writes one table per vehicle, all with the same times, into a single paragraph. The format
// string's columns must keep the order of the header and fit the ten tab stops set at the end.
void CValuesWnd::WriteTrajectories()
{
    const fw::ScopedWaitCursor wait;
    double start = 0, end = 0;
    GetResultTimeRange(start, end);
    // Without refresh parameters the step is 0, which leaves only the first and last time.
    const std::vector<double> rows =
        TrajectoryRowTimes(start, end, g_pRefreshParams ? g_pRefreshParams->m_dTIncr : 0.0);

    std::wstring header =
        L"t[s] \tx [m] \ty [m] \tz [m] \tphi1[deg] \tphi2[deg] \tphi3[deg] \tvx[km/h] \tvy[km/h] \tvz[km/h]";
    ReplaceUnitText(ReportUnit::Distance, header);
    ReplaceUnitText(ReportUnit::Speed, header);
    auto degrees = [](double radians) { return dNormalizeArc(radians, 1) * Tensa::kRadToDeg; };

    std::wstring t;
    for (int i = 0; i < CarCount(); ++i) {
        const CCar& car = g_Cars[i];
        t += HeadingLine(car) + L"\r\n\r\n" + header + L"\r\n\r\n";
        // Each row searches on from where the one before it stopped.
        const CDataSet* at = car.GetFirstPos();
        CDataSet s;
        // The search position moves along with the rows, so this relies on the times ascending. It
        // is set anew for each vehicle.
        for (const double time : rows) {
            if (!car.GetCarDataForTime(time, &at, s)) {
                // A time without data still gets its row, so the tables of all vehicles have the
                // same number of rows.
                t += Format("%.3lf  \r\n", time);
                continue;
            }
            t += Format("%.3lf  \t%.2lf\t%.2lf\t%.2lf\t%.2lf\t%.2lf\t%.2lf\t%.2lf\t%.2lf\t%.2lf\r\n", time,
                        ToUnit(ReportUnit::Distance, s.pos.x), ToUnit(ReportUnit::Distance, s.pos.y),
                        ToUnit(ReportUnit::Distance, s.pos.z), degrees(s.phi.x), degrees(s.phi.y), degrees(s.phi.z),
                        ToUnit(ReportUnit::Speed, s.vel.x), ToUnit(ReportUnit::Speed, s.vel.y),
                        ToUnit(ReportUnit::Speed, s.vel.z));
        }
        t += L"\r\n \r\n \r\n";
    }
    const double u = TabUnit();
    double stops[10];
    // The stops lie at 0, 3, 6 and so on up to 27 tab units.
    for (int i = 0; i < 10; ++i) stops[i] = 3 * i * u;
    AppendParagraph(10, stops, t, false);
}
