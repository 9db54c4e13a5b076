// The report variables: a name written in a template or asked by automation,
// answered from the model as text in the user's units.
#include "program/project/diagrams/ValuesWnd.h"

#include "program/model/collision/RurovList.h"
#include "program/project/diagrams/ValueReportVariableTable.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

using namespace report_variables;

namespace {

// Stands for an unknown name, while "?" means that the object behind a name is missing.
const wchar_t kNotFound[] = L"<<Value not found>>";

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}
bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Drops braces wherever they stand, not just at the ends, so "{DRI}VER" becomes "DRIVER".
std::wstring WithoutBraces(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        if (c != L'{' && c != L'}') out += c;
    return out;
}

// The families whose object is looked up before the name.
enum class Family { None, Start, End, Current, Body, Collision };

// Only the start of the name counts, so "MBCUR_V" is not taken for a CUR_ name and the order of
// the tests is free.
Family FamilyOf(std::wstring_view name)
{
    if (name.starts_with(L"START_")) return Family::Start;
    if (name.starts_with(L"END_")) return Family::End;
    if (name.starts_with(L"CUR_")) return Family::Current;
    if (name.starts_with(L"MBCUR_")) return Family::Body;
    if (name.starts_with(L"IMP_")) return Family::Collision;
    return Family::None;
}

Family FamilyOf(Source source)
{
    switch (source) {
    case Source::StartSet: return Family::Start;
    case Source::EndSet: return Family::End;
    case Source::CurrentSet: return Family::Current;
    case Source::Body: return Family::Body;
    case Source::Collision: return Family::Collision;
    case Source::Global:
    case Source::Vehicle:
    case Source::Pedestrian: break;
    }
    return Family::None;
}

// The vehicle's display time: its time offset and its current time.
double DisplayTime(const CCar& car)
{
    return car.m_dTimeOffset + car.GetLocalTime();
}

std::wstring Answer(const Variable& v, const Objects& o)
{
    using value_report::Format;
    // Must come first, because text entries have no value function to call.
    if (v.form == Form::Text) return v.text(o);
    const double x = value_report::ToUnit(v.unit, v.value(o));
    switch (v.form) {
    case Form::OneDecimal: return Format("%.1lf", x);
    case Form::TwoDecimals: return Format("%.2lf", x);
    case Form::ThreeDecimals: return Format("%.3lf", x);
    // The cast is needed since %d expects an int, and it cuts off any fraction.
    case Form::Integer: return Format("%d", static_cast<int>(x));
    case Form::Text: break;
    }
    return kNotFound;
}

} // namespace

// Splits a reference into number and name: "<2 driver>" becomes DRIVER with index 1.
std::wstring CValuesWnd::GetVariable(const std::wstring& reference) const
{
    std::wstring work = reference;
    for (wchar_t& c : work)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    // Short bare words ("NAME", "I1") and empty brackets stand for themselves.
    if (work.size() <= 4) return reference;

    std::wstring_view rest = work;
    while (!rest.empty() && (rest.front() == L'<' || IsBlank(rest.front()))) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == L'>' || IsBlank(rest.back()))) rest.remove_suffix(1);

    // Without a leading number the first vehicle is meant.
    if (rest.empty() || !IsDigit(rest.front())) return EvalVariable(WithoutBraces(rest), 0);

    // Read saturated at the 32-bit range, so no count of digits wraps round.
    int64_t number = 0;
    for (size_t i = 0; i < rest.size() && IsDigit(rest[i]); ++i)
        number = std::min<int64_t>(number * 10 + (rest[i] - L'0'), INT32_MAX);
    while (!rest.empty() && (IsDigit(rest.front()) || IsBlank(rest.front()))) rest.remove_prefix(1);
    const int64_t last = std::clamp<int64_t>(g_nCars, 0, kMaxCars) - 1;
    // Numbers count from one and are pulled into range: with three vehicles, 7 gives index 2 and 0
    // gives index 0. The inner max keeps the bounds in order when there are no vehicles and last
    // is -1.
    const int64_t index = std::clamp<int64_t>(number - 1, 0, std::max<int64_t>(0, last));
    return EvalVariable(WithoutBraces(rest), static_cast<int32_t>(index));
}

std::wstring CValuesWnd::EvalVariable(const std::wstring& upperName, int32_t index) const
{
    if (index < 0 || upperName.empty()) return L"?";
    std::wstring answer = kNotFound;
    std::wstring_view name = upperName;

    if (name.starts_with(L"TEMP")) {
        // "TEMP3" reads m_dTemp[3], while "TEMP12" is too long and counts as not found.
        if (name.size() == 5 && IsDigit(name[4])) return value_report::Format("%.2lf", m_dTemp[name[4] - L'0']);
        return answer;
    }
    if (name.front() == L'#') {
        while (!name.empty() && name.front() == L'#') name.remove_prefix(1);
        while (!name.empty() && name.back() == L'#') name.remove_suffix(1);
        // A name marked with number signs is still looked up, but if unknown it answers with
        // itself: "#ABC#" gives "ABC".
        answer = name;
    }
    if (name == L"+" || name == L"-") return std::wstring(name);

    Objects o;
    // Stays null beyond the vehicle table, which ends only those names that need a vehicle.
    if (index < kMaxCars) o.car = &g_Cars[index];
    const Family family = FamilyOf(name);
    // These three must live until Answer has run, because o only points at them.
    CDataSet interpolated;
    CMBBodyState state;
    CRurovData record;
    switch (family) {
    case Family::None: break;
    case Family::Start:
        if (!o.car || !(o.set = o.car->GetInitialPos())) return L"?";
        break;
    case Family::End:
        if (!o.car || !(o.set = o.car->GetLastPos())) return L"?";
        break;
    case Family::Current: {
        if (!o.car) return L"?";
        // A copy of the cursor: reading a value moves nothing.
        const CDataSet* hint = o.car->GetAnimCursor();
        if (!o.car->GetCarDataForTime(DisplayTime(*o.car), hint ? &hint : nullptr, interpolated)) return L"?";
        o.set = &interpolated;
        break;
    }
    // The index selects the body here, so the display time is taken from the first vehicle.
    case Family::Body: {
        if (!g_pMBSystem || static_cast<size_t>(index) >= g_pMBSystem->m_Bodies.size()) return L"?";
        const CMultiBodyElement* body = g_pMBSystem->m_Bodies[static_cast<size_t>(index)].get();
        if (!body) return L"?";
        // A body without a history answers with its current state.
        body->GetStateAtTime(DisplayTime(g_Cars[0]), state);
        o.body = &state;
        break;
    }
    case Family::Collision:
        if (!g_RurovList.GetRurov(index, &record)) return L"?";
        o.collision = &record;
        break;
    }

    const Variable* v = FindVariable(name);
    // The prefix decided which pointer was filled, so an entry of another family must not run, as
    // its getter would read a null pointer.
    if (!v || FamilyOf(v->source) != family) return family == Family::Body ? L"?" : answer;
    // The other sources were checked in the switch or need no object.
    if (v->source == Source::Vehicle && !o.car) return L"?";
    return Answer(*v, o);
}
