/*
 * Fills the video export's global settings from the profile: frame size, rate and film from one
 * section, the compression choice from another. The two loaders don't depend on each other. Until
 * they run, the film and the file name hold built-in values and the compression options are zero.
 * FitWVTToRect reads no setting and works only from its arguments.
 */
#include "program/windows/view3d/VideoSettings.h"

#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

Zeichna::fRect g_FilmRect(-0.018f, 0.012f, 0.018f, -0.012f);
Zeichna::WVT g_FilmWVT;
std::wstring g_VideoFileName = L"test.avi";
VideoCompressOptions g_VideoCompressOptions;

namespace {

// A value outside low..high gives the default, not the nearer bound: a CXANIM of 6000 becomes 320,
// not 5000.
int32_t ReadInRange(const fw::Profile& profile, const wchar_t* key, int32_t def, int32_t low, int32_t high)
{
    const int32_t value = profile.GetInt(L"3DANIMAT", key, def);
    return value >= low && value <= high ? value : def;
}

// As the run time reads it: leading blanks, a number in the C locale, 0 for none.
double ReadNumber(const std::wstring& text)
{
    // Made once and kept. Under a locale with a decimal comma, "0.036" would stop at the point and
    // read as 0.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return wcstod_l(text.c_str(), nullptr, c);
}

} // namespace

void LoadVideoSettings(Zeichna::fRect& film)
{
    fw::Profile& profile = fw::AppProfile();
    g_AnimWidth = ReadInRange(profile, L"CXANIM", 320, 100, 5000);
    g_AnimHeight = ReadInRange(profile, L"CYANIM", 200, 100, 5000);
    g_AnimFps = ReadInRange(profile, L"FPSANIM", 5, 1, 1000);
    const std::wstring width = profile.GetString(L"3DANIMAT", L"FILM_WIDTH", L"0.036");
    const std::wstring height = profile.GetString(L"3DANIMAT", L"FILM_HEIGHT", L"0.024");
    profile.WriteString(L"3DANIMAT", L"FILM_WIDTH", width);
    profile.WriteString(L"3DANIMAT", L"FILM_HEIGHT", height);
    const float w = float(ReadNumber(width)), h = float(ReadNumber(height));
    // Left, top, right, bottom with y up: 0.036 by 0.024 gives -0.018, 0.012, 0.018, -0.012.
    film = Zeichna::fRect(-w / 2, h / 2, w / 2, -h / 2);
    g_FilmRect = film;
    g_VideoFileName = L"test.avi";
}

void LoadVideoCompressOptions()
{
    const fw::Profile& profile = fw::AppProfile();
    VideoCompressOptions o;
    o.fccType = uint32_t(profile.GetInt(L"AVICOMPOPT", L"FCCTYPE", 0x73646976));
    o.fccHandler = uint32_t(profile.GetInt(L"AVICOMPOPT", L"FCCHANDLER", 0x4356534D));
    o.dwQuality = uint32_t(profile.GetInt(L"AVICOMPOPT", L"DWQUALITY", 10000));
    o.dwKeyFrameEvery = uint32_t(profile.GetInt(L"AVICOMPOPT", L"KEYFRAMES", 7));
    o.dwBytesPerSecond = uint32_t(profile.GetInt(L"AVICOMPOPT", L"BPS", 614400));
    o.dwFlags = uint32_t(profile.GetInt(L"AVICOMPOPT", L"DWFLAGS", 0));
    // Replaces the whole record, so blocks left from an earlier choice are emptied too.
    g_VideoCompressOptions = std::move(o);
}

void FitWVTToRect(const Zeichna::fRect& world, int32_t width, int32_t height, Zeichna::WVT& wvt)
{
    const float w = float(width), h = float(height);
    const float worldWidth = world.right - world.left, worldHeight = world.top - world.bottom;
    // The mode that picks the scale of the height: the larger for a wide rectangle, the smaller for a tall one.
    const bool wide = h > 0 && worldHeight != 0 && worldWidth / worldHeight > w / h;
    // The negative height turns y up. A 0.036 by 0.024 film (1.5) takes mode 1 on 320 x 200 (1.6)
    // and mode 2 on 200 x 200 (1.0).
    wvt.Setup(w, -h, w / 2, h / 2, worldWidth, worldHeight, world.CenterX(), world.CenterY(), wide ? 2 : 1);
}
