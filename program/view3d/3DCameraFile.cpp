/*
 * Saves the 3D camera, the video frame settings and the camera's two reference modes as a small
 * XML file, and reads them back. Writing goes through a replacer that is committed only after the
 * whole text was accepted. Reading is tolerant: every value is fetched and checked first, and one
 * that is missing or out of range leaves the current setting alone. The elements are searched in
 * one forward pass, so the reader must ask for them in the order the writer adds them.
 */
#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"
#include "platform/markup/Markup.h"
#include "kzvlib/CLocaleText.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/vehicle/Car.h"
#include "program/view3d/3DCameraParams.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

constexpr uint32_t kStrNoCameraInFile = 333;

// The video export's dialog ranges; anything else would make it allocate
// without bound or divide by zero.
constexpr int32_t kMinFrameSide = 100, kMaxFrameSide = 5000;
constexpr int32_t kMinFps = 1, kMaxFps = 1000;

// The exponent form keeps seven significant digits at any size: 0.035 is written as 3.500000e-02,
// where a fixed form with six decimals would lose small values.
std::wstring Float(float v) { return fw::DecodeCodePage(KZVLib::FormatC("%e", double(v))); }
std::wstring Int(int32_t v) { return fw::DecodeCodePage(KZVLib::FormatC("%d", v)); }

// The ordered search: each element is looked for after the one found last.
class CameraElements {
public:
    explicit CameraElements(CMarkup& xml) : m_xml(xml) {}

    std::optional<float> Finite(const wchar_t* name)
    {
        if (!m_xml.FindElem(name)) return std::nullopt;
        const double v = KZVLib::LeadingDouble(m_xml.GetData());
        // The test is made on the float, since a number such as 1e39 is finite as a double but too
        // large for the member it ends up in.
        if (!std::isfinite(float(v))) return std::nullopt;
        return float(v);
    }
    std::optional<int32_t> Integer(const wchar_t* name, int32_t lowest, int32_t highest)
    {
        if (!m_xml.FindElem(name)) return std::nullopt;
        const int32_t v = KZVLib::LeadingInt(m_xml.GetData());
        // Out-of-range numbers are refused, not clamped: a width of 99 or 5001 counts as absent,
        // and the caller keeps its own.
        if (v < lowest || v > highest) return std::nullopt;
        return v;
    }

private:
    CMarkup& m_xml;
};

} // namespace

int C3DCameraValues::WriteXml(const std::wstring& path) const
{
    const C3DCameraParams& camera = ProgramCamera3D();
    CMarkup xml;
    xml.AddElem(L"COLVEX");
    xml.IntoElem();
    xml.AddElem(L"QVL3DCAMERA");
    xml.IntoElem();
    xml.AddElem(L"EYE_X", Float(m_EyeX));
    xml.AddElem(L"EYE_Y", Float(m_EyeY));
    xml.AddElem(L"EYE_Z", Float(m_EyeZ));
    xml.AddElem(L"FOCALLENGTH", Float(m_FocalLength));
    xml.AddElem(L"PHI_X", Float(m_PhiX));
    xml.AddElem(L"PHI_Y", Float(m_PhiY));
    xml.AddElem(L"CX_ANIM", Int(g_AnimWidth));
    xml.AddElem(L"CY_ANIM", Int(g_AnimHeight));
    xml.AddElem(L"FPS_ANIM", Int(g_AnimFps));
    xml.AddElem(L"RELMODE", Int(camera.m_nRelMode));
    xml.AddElem(L"TARGETMODE", Int(camera.m_nTargetMode));

    fw::FileReplacer file{std::filesystem::path(fw::ToUtf8(path))};
    if (!file.IsOpen()) return 0;
    // The document is UTF-8 in memory and code page text on disk, so it passes through wide text;
    // ReadXml makes the same trip backwards.
    if (!file.Write(fw::EncodeCodePage(fw::FromUtf8(xml.GetDoc())))) {
        file.Abandon();
        return 0;
    }
    return file.Commit() ? 1 : 0;
}

bool C3DCameraValues::ReadXml(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(fw::ToUtf8(path)), std::ios::binary);
    // An unreadable file fails without a message; the box further down is for a file that was read
    // but holds no camera.
    if (!in) return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;

    CMarkup xml;
    // The root element is entered whatever its name; only the camera element inside it is required
    // by name.
    if (!xml.SetDoc(fw::ToUtf8(fw::DecodeCodePage(bytes))) || !xml.FindElem() || !xml.IntoElem() ||
        !xml.FindElem(L"QVL3DCAMERA")) {
        InfoBox(nullptr, kStrNoCameraInFile);
        return false;
    }
    xml.IntoElem();

    CameraElements e(xml);
    const auto eyeX = e.Finite(L"EYE_X");
    const auto eyeY = e.Finite(L"EYE_Y");
    const auto eyeZ = e.Finite(L"EYE_Z");
    auto focal = e.Finite(L"FOCALLENGTH");
    // Zero and negative focal lengths are dropped like a missing element, so the camera keeps a
    // usable one.
    if (focal && !(*focal > 0)) focal.reset();
    const auto phiX = e.Finite(L"PHI_X");
    const auto phiY = e.Finite(L"PHI_Y");
    const auto width = e.Integer(L"CX_ANIM", kMinFrameSide, kMaxFrameSide);
    const auto height = e.Integer(L"CY_ANIM", kMinFrameSide, kMaxFrameSide);
    const auto fps = e.Integer(L"FPS_ANIM", kMinFps, kMaxFps);
    // Above the vehicles the relative object is the multibody system.
    const auto rel = e.Integer(L"RELMODE", 0, INT32_MAX);
    const auto target = e.Integer(L"TARGETMODE", 0, g_nCars);

    // Nothing was assigned until here, so a file without a camera element leaves all settings
    // untouched.
    m_EyeX = eyeX.value_or(m_EyeX);
    m_EyeY = eyeY.value_or(m_EyeY);
    m_EyeZ = eyeZ.value_or(m_EyeZ);
    m_FocalLength = focal.value_or(m_FocalLength);
    m_PhiX = phiX.value_or(m_PhiX);
    m_PhiY = phiY.value_or(m_PhiY);
    g_AnimWidth = width.value_or(g_AnimWidth);
    g_AnimHeight = height.value_or(g_AnimHeight);
    g_AnimFps = fps.value_or(g_AnimFps);
    C3DCameraParams& camera = ProgramCamera3D();
    // The change flag is raised only for a value that really differs; reading the same file twice
    // does not raise it again.
    if (rel && *rel != camera.m_nRelMode) {
        camera.m_nRelMode = *rel;
        camera.m_bChanged = true;
    }
    if (target && *target != camera.m_nTargetMode) {
        camera.m_nTargetMode = *target;
        camera.m_bChanged = true;
    }
    return true;
}
