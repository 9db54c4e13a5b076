/*
 * Loads and saves the 3D display options in the profile, and converts between dialog entries and
 * the values behind them. Load and Save must agree on key names and defaults, since each option is
 * read and written by its own line. Numbers are checked on both ways, so text or values that are
 * not finite end up as defaults. ApplyAnimFrameSize also changes the program's global frame size,
 * while the other OGLOptions functions only calculate.
 */
#include "program/windows/frame/OpenGLOptions.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/Profile.h"
#include "platform/fw/CodePage.h"
#include "program/core/ProgramState.h"

#include <cmath>

namespace {

const wchar_t kSection[] = L"OPENGL";

// A double from the profile; text that is no finite number gives the default.
double ReadDouble(const fw::Profile& p, const wchar_t* key, double def)
{
    // A missing key is settled here, because the empty text read below for it could not stand for
    // the caller's default.
    if (!p.HasKey(kSection, key)) return def;
    const double v = KZVLib::LeadingDouble(p.GetString(kSection, key, L""));
    return std::isfinite(v) ? v : def;
}

void WriteDouble(fw::Profile& p, const wchar_t* key, double v)
{
    // The format keeps six decimals, so finer parts of a value are lost between saving and
    // loading.
    p.WriteString(kSection, key, fw::FromUtf8(KZVLib::FormatC("%lf", v)));
}

} // namespace

void COpenGLOptions::Load()
{
    const fw::Profile& p = fw::AppProfile();
    m_bSky = p.GetInt(kSection, L"OGLSKY", 1);
    m_bGround = p.GetInt(kSection, L"OGLGROUND", 1);
    m_bBitmaps = p.GetInt(kSection, L"OGLBMP", 1);
    m_bBitmapsOnSlopes = p.GetInt(kSection, L"OGLBMPSLOPES", 1);
    m_bFog = p.GetInt(kSection, L"OGLFOG", 0);
    m_bShadows = p.GetInt(kSection, L"OGLSHADOWS", 0);
    m_bGouraud = p.GetInt(kSection, L"GOURAUD", 1);
    m_bAntialias = p.GetInt(kSection, L"OGLANTIALIAS", 0);
    m_bDetailedWheels = p.GetInt(kSection, L"OGLDETWHEEL3D", 1);
    m_bSkidMarks = p.GetInt(kSection, L"OGLSKIDMARKS", 0);
    m_bTexts = p.GetInt(kSection, L"OGLTEXTS", 0);
    m_bWireFrame = p.GetInt(kSection, L"WIREFRAME", 0);
    m_bVehicleNumbers = p.GetInt(kSection, L"VEHICLENUMBERS", 1);
    m_bDrawCars = p.GetInt(kSection, L"DRAWCARS", 1);
    m_bLightSources = p.GetInt(kSection, L"OGLLIGHTSOURCES", 1);
    m_bDrawAnimDim = p.GetInt(kSection, L"DRAWANIMDIM", 0);
    m_bUseEnvMap = p.GetInt(kSection, L"USEENVMAP", 1);
    m_bDrawVelVector = p.GetInt(kSection, L"DRAWVELVECTOR", 1);
    m_bUse3DWndDimensions = p.GetInt(kSection, L"USE3DWNDDIMENSIONS", 0);
    // A fog distance beyond float range would become infinite.
    const double fog = ReadDouble(p, L"OGLFDIST", 100);
    // The limit is tested on the double, before the cast, and on the absolute value, so large
    // negative distances also fall back to 100.
    m_fFogDist = std::fabs(fog) < 1e30 ? static_cast<float>(fog) : 100.0f;
    const double shininess = KZVLib::LeadingDouble(p.GetString(kSection, L"OGLSHININESS", L"20"));
    // Limits the value to 0 to 128. The first test is negated so that NaN gives 0 instead of
    // slipping through both comparisons.
    m_fShininess = !(shininess > 0) ? 0.0f : !(shininess < 128) ? 128.0f : static_cast<float>(shininess);
    m_dAnimTMin = ReadDouble(p, L"ANIMTMIN", -1000);
    m_dAnimTMax = ReadDouble(p, L"ANIMTMAX", 1000);
    // From here on the values are fixed and not read from the profile; Save does not write them
    // either, so each Load puts them back to these numbers.
    m_GroundColor = 3254833;
    m_BackgroundColor = 16777215;
    m_FogColor = 13421772;
    m_bGroup388A = 0;
    m_bGroup388B = 1;
    m_nTransparency = 0;
}

void COpenGLOptions::Save()
{
    fw::Profile& p = fw::AppProfile();
    p.WriteInt(kSection, L"OGLSKY", m_bSky);
    p.WriteInt(kSection, L"OGLGROUND", m_bGround);
    p.WriteInt(kSection, L"OGLBMP", m_bBitmaps);
    p.WriteInt(kSection, L"OGLBMPSLOPES", m_bBitmapsOnSlopes);
    p.WriteInt(kSection, L"OGLFOG", m_bFog);
    // A distance that is not finite is saved as 100, the same default that Load uses.
    WriteDouble(p, L"OGLFDIST", std::isfinite(m_fFogDist) ? m_fFogDist : 100.0);
    p.WriteInt(kSection, L"OGLSHADOWS", m_bShadows);
    p.WriteInt(kSection, L"GOURAUD", m_bGouraud);
    p.WriteInt(kSection, L"OGLANTIALIAS", m_bAntialias);
    p.WriteInt(kSection, L"OGLDETWHEEL3D", m_bDetailedWheels);
    p.WriteInt(kSection, L"OGLSKIDMARKS", m_bSkidMarks);
    p.WriteInt(kSection, L"OGLTEXTS", m_bTexts);
    p.WriteInt(kSection, L"VEHICLENUMBERS", m_bVehicleNumbers);
    p.WriteInt(kSection, L"WIREFRAME", m_bWireFrame);
    p.WriteInt(kSection, L"OGLLIGHTSOURCES", m_bLightSources);
    p.WriteInt(kSection, L"DRAWANIMDIM", m_bDrawAnimDim);
    p.WriteInt(kSection, L"USEENVMAP", m_bUseEnvMap);
    p.WriteInt(kSection, L"DRAWVELVECTOR", m_bDrawVelVector);
    p.WriteInt(kSection, L"USE3DWNDDIMENSIONS", m_bUse3DWndDimensions);
    // The grid edits these three as well; unsaved they would fall back at the next start.
    p.WriteInt(kSection, L"DRAWCARS", m_bDrawCars);
    WriteDouble(p, L"ANIMTMIN", std::isfinite(m_dAnimTMin) ? m_dAnimTMin : -1000.0);
    WriteDouble(p, L"ANIMTMAX", std::isfinite(m_dAnimTMax) ? m_dAnimTMax : 1000.0);
}

namespace OGLOptions {

double SpeedFactorFromRatio(int ratio)
{
    // Ratios below 2, zero and negative ones included, mean full speed, which also keeps the
    // division from meeting zero. A ratio of 4 gives 0.25.
    return ratio < 2 ? 1.0 : 1.0 / ratio;
}

int RatioFromSpeedFactor(double speed)
{
    // The lower limit holds the ratio to at most 1000 and keeps zero or negative speeds out of the
    // division.
    if (!(speed >= 0.001)) speed = 0.001; // NaN too
    // Rounded, not cut off, so that a ratio comes back unchanged: 1 / (1.0 / 49) may land just
    // under 49. Speeds above 2 round to 0.
    return static_cast<int>(std::lround(1 / speed));
}

int FilmEntryFromHalfHeight(double h)
{
    // The order is that of the entries and must match HalfHeightFromFilmEntry. The closest two
    // heights differ by 0.0002, far more than the tolerance, so at most one can match.
    const double heights[] = {0.012, 0.0135, 0.0122};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(h - heights[i]) < 1e-6) return i;
    // No entry fits, as with a half height set elsewhere; HalfHeightFromFilmEntry would turn this
    // -1 into 0.012.
    return -1;
}

double HalfHeightFromFilmEntry(int entry)
{
    switch (entry) {
    case 1: return 0.0135;
    case 2: return 0.0122;
    default: return 0.012;
    }
}

void AnimFrameSize(int entry, int32_t& width, int32_t& height)
{
    switch (entry) {
    case 1:
        width = 720;
        height = 540;
        break;
    case 2:
        width = 608;
        height = 456;
        break;
    // Entry 0 and any unknown number, such as -1 for no selection, get the smallest frame.
    default:
        width = 450;
        height = 300;
        break;
    }
}

void ApplyAnimFrameSize(int entry)
{
    // Fills the globals through the reference parameters first; the profile lines below then save
    // those same values.
    AnimFrameSize(entry, g_AnimWidth, g_AnimHeight);
    fw::Profile& p = fw::AppProfile();
    p.WriteInt(L"3DANIMAT", L"CXANIM", g_AnimWidth);
    p.WriteInt(L"3DANIMAT", L"CYANIM", g_AnimHeight);
}

int CameraEntryCount(int cars)
{
    // One entry for the free camera and one for the multibody system are added to the vehicles: 3
    // cars give 5 entries, numbered 0 to 4. A negative count is taken as none.
    return (cars > 0 ? cars : 0) + 2;
}

} // namespace OGLOptions
