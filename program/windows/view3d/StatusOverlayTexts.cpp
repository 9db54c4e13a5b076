/*
 * Reads the replay settings from the profile and turns times, result kinds and value ranges into
 * display texts, keeping no state between calls.
 */
#include "program/windows/view3d/StatusOverlayTexts.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"

#include <cmath>

Kin3Settings ReadKin3Profile()
{
    const fw::Profile& p = fw::AppProfile();
    Kin3Settings s;
    s.m_bNoVehicles = p.GetInt(L"MADYMO", L"NOVEL", 0);
    const int32_t factor = p.GetInt(L"MADYMO", L"TIMEFACT", 1);
    // Below 1 the time would grow or change its sign.
    s.m_nTimeFactor = factor > 1 ? factor : 1;
    return s;
}

std::wstring StatusTimeText(double t, const Kin3Settings& settings)
{
    // With a factor of 4, 1 s is shown as t=0.250 s.
    if (settings.m_nTimeFactor > 1) t /= settings.m_nTimeFactor;
    return fw::FromUtf8(KZVLib::FormatC("t=%.3lf s", t));
}

std::wstring GetColorBarTitle(const std::wstring& kindName, intptr_t kind)
{
    if (kind >= 0 && kind <= 3) return kindName + L" - mm";
    if (kind >= 4 && kind <= 10) return kindName + L" - GPa";
    return kindName;
}

std::vector<ColorBarValue> ColorBarValues(double minimum, double maximum)
{
    const double step = (maximum - minimum) * 0.1;
    double v = maximum;
    std::vector<ColorBarValue> values;
    for (int k = 0; k < 11; ++k) {
        std::string text;
        const double a = std::fabs(v);
        if (a < 1e-10) {
            // Ten subtractions of the step can leave a tiny remainder where 0 is meant; cutting it
            // to 0 also keeps a remainder below 0 from counting as negative.
            v = 0;
            text = "0";
        } else if (a < 1e-4 || a >= 1e5) {
            text = KZVLib::FormatC("%#.5E", v);
        } else if (a >= 1) {
            // The # keeps trailing zeros: 2.5 becomes 2.500000000.
            text = KZVLib::FormatC("%#.10G", v);
        } else {
            text = KZVLib::FormatC("%.9f", v);
        }
        values.push_back({fw::FromUtf8(text), v < 0});
        v -= step;
    }
    return values;
}
