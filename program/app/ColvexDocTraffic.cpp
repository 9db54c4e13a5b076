#include "program/app/ColvexDoc.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/markup/Markup.h"
#include "platform/tensa/Units.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

// Recorded trajectories of an outside traffic environment become the
// vehicles' time histories, so that they can be played back and evaluated
// like a simulation.

namespace {

// A step shorter than this keeps the heading before it [m].
constexpr double kMinStep = 0.001;
// Records closer in time count as this far apart [s].
constexpr double kMinTimeStep = 1e-6;

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// One "%d" (at most `width` characters when width > 0) as the C run time
// scans it, clamped to 32 bits; false when no digit is there.
bool ScanInt(std::wstring_view text, size_t& at, size_t width, int32_t& out)
{
    while (at < text.size() && IsBlank(text[at])) ++at;
    const size_t end = width > 0 ? std::min(text.size(), at + width) : text.size();
    size_t i = at;
    bool negative = false;
    if (i < end && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    int64_t value = 0;
    const size_t digits = i;
    for (; i < end && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - L'0'), int64_t{1} << 32);
    if (i == digits) return false;
    value = negative ? -value : value;
    out = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    at = i;
    return true;
}

bool ScanChar(std::wstring_view text, size_t& at, wchar_t c)
{
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// Seconds of the time of day in a stamp "day hh:mm:ss.ms" (written with
// "%d %02d:%02d:%02d.%d"); the day is not used. What follows the point is a
// count of milliseconds. 0 unless all five fields are there.
double TimeOfDay(std::wstring_view stamp)
{
    size_t at = 0;
    int32_t day = 0, hours = 0, minutes = 0, seconds = 0, millis = 0;
    if (!ScanInt(stamp, at, 0, day)) return 0.0;
    while (at < stamp.size() && IsBlank(stamp[at])) ++at;
    if (!ScanInt(stamp, at, 2, hours) || !ScanChar(stamp, at, L':') || !ScanInt(stamp, at, 2, minutes) ||
        !ScanChar(stamp, at, L':') || !ScanInt(stamp, at, 2, seconds) || !ScanChar(stamp, at, L'.') ||
        !ScanInt(stamp, at, 0, millis))
        return 0.0;
    return hours * 3600.0 + minutes * 60.0 + seconds + millis / 1000.0;
}

// Rates from positions near the double range can run beyond it: 0.
double FiniteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

double Number(const CMarkup& xml, std::wstring_view name)
{
    return KZVLib::LeadingDouble(xml.GetAttrib(name));
}

// The first number of the file that is not finite, or becomes so with its
// offset, named for the message; empty when there is none. A point with such
// a number would stand at no place, and a file is read whole or not at all.
std::wstring FirstNumberNotFinite(CMarkup& xml)
{
    const auto name = [](const std::wstring& where, const wchar_t* attribute) {
        return where + attribute + L" is no finite number.";
    };
    double offX = 0.0, offY = 0.0;
    if (xml.FindElem() && xml.GetTagName() == L"offset") {
        offX = Number(xml, L"off_x");
        offY = Number(xml, L"off_y");
        if (!std::isfinite(offX)) return name(L"offset: ", L"off_x");
        if (!std::isfinite(offY)) return name(L"offset: ", L"off_y");
    }
    xml.ResetMainPos();
    while (xml.FindElem(L"trajectory")) {
        const int id = KZVLib::LeadingInt(xml.GetAttrib(L"id"));
        // The reading ends at the first index outside the table.
        if (!IsCarIndex(id)) break;
        xml.IntoElem();
        for (int n = 1; xml.FindElem(L"point"); ++n) {
            const std::wstring where = L"trajectory " + std::to_wstring(id) + L", point " + std::to_wstring(n) + L": ";
            if (!std::isfinite(Number(xml, L"x") + offX)) return name(where, L"x");
            if (!std::isfinite(Number(xml, L"y") + offY)) return name(where, L"y");
            if (!std::isfinite(Number(xml, L"v"))) return name(where, L"v");
            if (!std::isfinite(Number(xml, L"PhiZ"))) return name(where, L"PhiZ");
        }
        xml.OutOfElem();
    }
    xml.ResetMainPos();
    return {};
}

// Starts the vehicle's history with its present state at time t.
void StartHistory(CCar& car, double t)
{
    car.WriteDataSet(0, true);
    // A restart counts from 0; a recording that starts later keeps its own time.
    if (g_bKeepForwardResults || g_bKeepBackwardResults) return;
    car.m_dLocalTime = t;
    if (CDataSet* first = car.GetInitialPos()) first->time = t;
    car.HistoryChanged();
}

// Headings and velocities from the recorded positions: each record takes the
// step to the one after it; the last keeps what was read.
void DeriveMotionFromTrack(CCar& car)
{
    double heading = 0.0;
    car.HistoryChanged();
    for (CDataSet* set = car.GetFirstPos(); set && set->next; set = set->next) {
        const CDataSet& next = *set->next;
        const Tensa::Vector3d step(next.pos.x - set->pos.x, next.pos.y - set->pos.y, next.pos.z - set->pos.z);
        if (std::hypot(step.x, step.y) > kMinStep) heading = std::atan2(step.y, step.x);
        set->phi.z = heading;
        set->quatValid = 0;
        const double dt = std::max(next.time - set->time, kMinTimeStep);
        // Positions near the double range give steps or rates beyond it: 0.
        const auto rate = [dt](double d) { return FiniteOrZero(d / dt); };
        set->vel = Tensa::Vector3d(rate(step.x), rate(step.y), rate(step.z));
    }
}

} // namespace

bool CColvexDoc::ReadDynDataTrafficEnv(const std::string& path)
{
    CMarkup xml;
    if (!xml.Load(fw::FromUtf8(path)) || !xml.FindElem() || !xml.IntoElem()) return false;
    if (const std::wstring bad = FirstNumberNotFinite(xml); !bad.empty()) {
        fw::ShowMessage(L"Read SimData failed! " + bad);
        return false;
    }

    double offX = 0.0, offY = 0.0; // [m]
    double timeOffset = 0.0;       // [s]
    if (xml.FindElem() && xml.GetTagName() == L"offset") {
        offX = Number(xml, L"off_x");
        offY = Number(xml, L"off_y");
        timeOffset = -TimeOfDay(xml.GetAttrib(L"off_time"));
    }
    xml.ResetMainPos();

    double heading = 0.0; // the last one given, over the whole file [rad]
    while (xml.FindElem(L"trajectory")) {
        const int id = KZVLib::LeadingInt(xml.GetAttrib(L"id"));
        if (!IsCarIndex(id)) break;
        CCar& car = g_Cars[id];
        car.SetSimStatus(CCar::SwitchedOff);
        if (!car.GetInitialPos()) {
            fw::ShowMessage(L"Read SimData failed!");
            return false;
        }
        car.ReadDataSet(car.GetInitialPos());

        bool headingGiven = false;
        bool started = false;
        xml.IntoElem();
        while (xml.FindElem(L"point")) {
            const std::wstring phiZ = xml.GetAttrib(L"PhiZ");
            if (!phiZ.empty()) {
                heading = KZVLib::LeadingDouble(phiZ);
                headingGiven = true;
            }
            const double t = TimeOfDay(xml.GetAttrib(L"ts")) + timeOffset;
            DynParams& dyn = car.GetDynParams();
            car.m_dLocalTime = t;
            dyn.SetPhi(0.0, 0.0, heading);
            dyn.SetVel(Number(xml, L"v") / Tensa::kMsToKmh, 0.0, 0.0);
            dyn.SetPos(Number(xml, L"x") + offX, Number(xml, L"y") + offY, 0.0);
            if (started) {
                car.WriteDataSet(1, true);
            } else {
                StartHistory(car, t);
                started = true;
            }
        }
        xml.OutOfElem();
        // Without points the history before stays as it was.
        if (started && !headingGiven) DeriveMotionFromTrack(car);
    }
    return true;
}
