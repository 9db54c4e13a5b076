/*
 * Runs the forward impact calculation around the solver CalcRurov: it settles k, calculates, frees
 * the pair in the contact detector and writes the results into a map of item texts. OnCalcImpact
 * wraps Calculate with the undo step or, while g_EndSim is set, with saving and restoring the
 * vehicles' positions; the setters for k, separation speed and friction end there. Inputs and
 * results pass through shared globals, so call order counts: SeparationSpeed describes whichever
 * calculation ran last.
 */
#include "program/model/collision/RurovForwards.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <numbers>

CRurovForwardsDlg* g_pRurovForwardsDlg = nullptr;
int32_t g_bImpactDlgFromSim = 0;

namespace {

std::function<void()> g_opener;

// The separation speed at the impact point that the last calculation left [m/s].
double SeparationSpeed()
{
    double speed1 = 0, speed2 = 0;
    return CalcImpactPointVel(&speed1, &speed2, nullptr, 1, nullptr, nullptr);
}

double Clamp01(double k)
{
    return std::max(std::min(k, 1.0), 0.0);
}

// The direction of a velocity in degrees in [-180, 180), with two decimals.
std::wstring DirectionText(const double v[3])
{
    // A zero vector shows 0; atan2 alone would answer 180 degrees for x = -0.
    double a = v[0] == 0.0 && v[1] == 0.0 ? 0.0 : std::atan2(v[1], v[0]);
    const double pi = std::numbers::pi;
    // fmod keeps the sign of its first argument, hence the lift by one turn. Exactly +180 degrees
    // becomes 2 pi, then 0, and is shown as -180.00.
    a = std::fmod(a + pi, 2 * pi);
    if (a < 0) a += 2 * pi;
    a -= pi;
    const std::string s = KZVLib::FormatC("%.2f", a * 180.0 / pi);
    return std::wstring(s.begin(), s.end());
}

} // namespace

// Only the rebuilt spec reaches snprintf, never the text. With 12.34, "%5.1lf km/h" gives the spec
// "%5.1f" and the output " 12.3 km/h"; the length letter is dropped because a double needs none.
std::wstring PutNumbersAtConversions(const std::wstring& text, std::span<const double> values)
{
    std::wstring out;
    size_t placed = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        if (placed == values.size()) {
            out += text[i];
            continue;
        }
        // Flags, width, precision and a length letter, then the conversion.
        size_t j = i + 1;
        std::string spec = "%";
        while (j < text.size() && text[j] != 0 && std::wcschr(L"-+ #0", text[j])) spec += static_cast<char>(text[j++]);
        // Takes at most three digits of width and two of precision; one more fails the letter test
        // and the conversion stays as text.
        for (int n = 0; n < 3 && j < text.size() && std::iswdigit(text[j]); ++n) spec += static_cast<char>(text[j++]);
        if (j < text.size() && text[j] == L'.') {
            spec += '.';
            ++j;
            for (int n = 0; n < 2 && j < text.size() && std::iswdigit(text[j]); ++n)
                spec += static_cast<char>(text[j++]);
        }
        if (j < text.size() && (text[j] == L'l' || text[j] == L'L')) ++j;
        // Another letter, such as d or s, would make snprintf read an argument of the wrong type.
        // The value is not used up and waits for a later conversion.
        if (j >= text.size() || !std::wcschr(L"fFeEgG", text[j])) {
            // Not a conversion of one double: it stays as it is.
            out += text[i];
            continue;
        }
        spec += static_cast<char>(text[j]);
        char buffer[128];
        {
            KZVLib::ScopedCLocale c;
            std::snprintf(buffer, sizeof buffer, spec.c_str(), values[placed]);
        }
        for (const char* p = buffer; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        ++placed;
        i = j;
    }
    return out;
}

std::wstring PutNumberAtConversion(const std::wstring& text, double value)
{
    return PutNumbersAtConversions(text, std::span<const double>(&value, 1));
}

int IsRurovForwardsDlgVisible()
{
    return g_hwndRurovFwdDlg && g_pRurovForwardsDlg && g_pRurovForwardsDlg->IsVisible() ? 1 : 0;
}

void ValidateImpactPoint(const double point[2])
{
    Tensa::Vector2f copy(static_cast<float>(point[0]), static_cast<float>(point[1]));
    if (!SnapImpactPointToOverlap(&copy, 1, 0))
        fw::ShowMessage(LoadAppString(kStrImpactPointOutside), fw::MB_OK | fw::MB_ICONEXCLAMATION);
}

void SetRurovForwardsOpener(std::function<void()> opener)
{
    g_opener = std::move(opener);
}

void OpenRurovForwardsDlg()
{
    if (g_opener) g_opener();
}

CRurovForwardsDlg::CRurovForwardsDlg()
{
    g_pRurovForwardsDlg = this;
}

CRurovForwardsDlg::~CRurovForwardsDlg()
{
    // Hiding clears g_hwndRurovFwdDlg if it points here, so neither global keeps a destroyed
    // object. A different controller registered since is left alone.
    Show(false);
    if (g_pRurovForwardsDlg == this) g_pRurovForwardsDlg = nullptr;
}

void CRurovForwardsDlg::Show(bool visible)
{
    m_bVisible = visible;
    if (visible)
        g_hwndRurovFwdDlg = this;
    else if (g_hwndRurovFwdDlg == this)
        g_hwndRurovFwdDlg = nullptr;
}

std::wstring CRurovForwardsDlg::GetItemText(int id) const
{
    const auto it = m_Items.find(id);
    return it == m_Items.end() ? std::wstring() : it->second;
}

void CRurovForwardsDlg::SetItemText(int id, const std::wstring& text)
{
    m_Items[id] = text;
}

bool RestitutionForSeparationSpeed(double sepSpeed)
{
    // Put back after the probes, so that the calculation with the estimated k starts from the same
    // inputs as the first probe.
    const double ees1 = g_EESInput1, ees2 = g_EESInput2;
    // Probes with k = 0 and k = 1.
    g_CoeffRest = 0.0;
    CalcRurov(0);
    const double s0 = SeparationSpeed();
    g_CoeffRest = 1.0;
    CalcRurov(0);
    const double s1 = SeparationSpeed();
    g_CoeffRest = 1.0;
    g_EESInput1 = ees1;
    g_EESInput2 = ees2;

    const double d = s1 - s0;
    // The slope must be large enough to divide by, and the separation at k = 0 nearly nil, because
    // the line runs through the origin. The negated form also rejects NaN.
    if (!(std::fabs(d) > 1e-5 && std::fabs(s0) < 0.1)) return false;
    // One secant step from the line through (0, 0) and (1, d), corrected once with the same slope.
    double k = Clamp01(sepSpeed / d);
    // With d = 5 and a target of 1.1 m/s, k starts at 0.22; if that yields 1.0 m/s, the correction
    // adds 0.1 / 5 and k becomes 0.24.
    g_CoeffRest = k;
    CalcRurov(0);
    k = Clamp01(k + (sepSpeed - SeparationSpeed()) / d);
    // The corrected k is only set: the results in the globals belong to the first estimate until
    // the caller calculates again.
    g_CoeffRest = k;
    return true;
}

void CRurovForwardsDlg::DeriveRestitution()
{
    // A failed search leaves k at 1, so the earlier value is kept for Calculate to go on with.
    // Input mode 1 stops the next recalculation from searching again.
    const double kBefore = g_CoeffRest;
    if (RestitutionForSeparationSpeed(m_dTargetSepSpeed)) return;
    fw::ShowMessage(LoadAppString(kStrSepSpeedUnreachable), fw::MB_OK);
    m_nInputMode = 1;
    ShowFields();
    UpdateControls();
    g_CoeffRest = kBefore;
}

void CRurovForwardsDlg::ShowResults()
{
    SetItemText(kFieldPostAngle1, DirectionText(g_PostImpactVel1));
    SetItemText(kFieldPostAngle2, DirectionText(g_PostImpactVel2));
    std::wstring text = PutNumberAtConversion(LoadAppString(kStrSepSpeedResult), SeparationSpeed() * g_Mps2Vel);
    ReplaceVelUnitStringBr(text);
    SetItemText(kFieldSepSpeed, text);
}

void CRurovForwardsDlg::Calculate()
{
    ScopedRurovToolActive impactWork;
    // k must be settled before CalcRurov(1) applies the impact. The post-impact run starts from
    // that applied state, and the pair is freed after it.
    if (m_nInputMode == 0) DeriveRestitution();
    CalcRurov(1);
    if (g_EndSim) RunForwardSimulation(1, 0);

    FreeCurrentImpactPair();
    ShowResults();
}

void CRurovForwardsDlg::OnCalcImpact()
{
    if (!g_EndSim) SaveImpactUndoStep();
    if (g_bClipCol) FindOverlappingPair(g_RurovCar1, g_RurovCar2);
    const int16_t rurovNo = g_CurRurovNo;
    // Held in a local so that the restore matches the save even if the flag changes during the
    // run.
    const bool endSim = g_EndSim != 0;
    if (endSim) SaveAllCurrPos(1);
    Calculate();
    if (endSim) {
        // The automatic run may have counted further collisions.
        g_CurRurovNo = rurovNo;
        RestoreAllCurrPos(1);
        if (!g_Optimizer.g_bNoScreenUpdate) InvalidateMainFrame();
    }
}

void CRurovForwardsDlg::SetRestitution(int kGiven, double k, double sepSpeed)
{
    if (!IsVisible() || !ReadFields()) return;
    // The mode is switched first, so that the recalculation already uses the value passed.
    if (kGiven) {
        g_CoeffRest = k;
        ShowFields();
        if (ReadFields()) {
            m_nInputMode = 1;
            OnCalcImpact();
        }
    } else {
        m_dTargetSepSpeed = sepSpeed;
        ShowFields();
        m_nInputMode = 0;
        OnCalcImpact();
        fw::AppProfile().WriteString(L"PARAMETERS", L"DEFVSEP", [&] {
            const std::string s = KZVLib::FormatC("%lf", m_dTargetSepSpeed);
            return std::wstring(s.begin(), s.end());
        }());
    }
    // Shows the derived k or, after a failed search, the one put back.
    ShowFields();
}

void CRurovForwardsDlg::SetContactFriction(double mu)
{
    // Takes over pending edits before mu is set; read afterwards, the field could bring the old
    // value back. The second read decides whether to calculate.
    ReadFields();
    g_CoeffFriction = mu;
    ShowFields();
    if (ReadFields()) OnCalcImpact();
}

void FreeCurrentImpactPair()
{
    // The detector is given the lower index first: vehicles 3 and 1 are freed as pair (1, 3).
    const int lo = std::min(g_RurovCar1, g_RurovCar2), hi = std::max(g_RurovCar1, g_RurovCar2);
    g_CollDetector.FreePair(lo, hi);
    g_CollDetector.RemovePair(lo, hi);
}

void StartNextRurov()
{
    ClearAllPostImpactStates();
    ++g_CurRurovNo;
    g_LastRurovNo = g_CurRurovNo;
}

void CRurovForwardsDlg::NewRurov()
{
    StartNextRurov();
    const std::string s = KZVLib::FormatC("%d", g_CurRurovNo + 1);
    SetItemText(kFieldRurovNo, std::wstring(s.begin(), s.end()));
}

double CRurovForwardsDlg::LoadCarStates()
{
    ShowToolStates();
    // An index that names no vehicle leaves its globals unchanged and yields null, on which the
    // choice of return value rests. Speed is in display units, the yaw rate in rad/s.
    auto load = [](int index, double avel[3], double& speed) -> const CCar* {
        if (!IsCarIndex(index)) return nullptr;
        const CCar& car = g_Cars[index];
        avel[0] = avel[1] = 0.0;
        speed = car.m_AxleData.startVel.Length() * g_Mps2Vel;
        avel[2] = car.m_AxleData.startAVel.z;
        return &car;
    };
    const CCar* car1 = load(g_RurovCar1, g_PostImpactAVel1, g_PostImpactSpeed1);
    const CCar* car2 = load(g_RurovCar2, g_PostImpactAVel2, g_PostImpactSpeed2);
    if (car2) return car2->m_AxleData.startAVel.z;
    if (car1) return car1->m_AxleData.startAVel.z;
    return 0.0;
}
