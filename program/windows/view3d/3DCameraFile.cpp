/*
 * Saves the 3D camera and the video export's frame settings as XML and reads them back. Eye point,
 * focal length and angles belong to the C3DCameraValues object, whereas frame size and rate are
 * globals and the two modes live in the program's camera, so reading a file changes all three
 * places. Each value is checked on its own, and one that is missing or refused leaves the present
 * setting alone. Writer and reader must name the elements in the same order, because the search
 * only goes forward.
 */
#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"
#include "platform/markup/Markup.h"
#include "kzvlib/CLocaleText.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/view3d/3DCameraParams.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

constexpr uint32_t kStrNoCameraInFile = 333;

// The video export's dialog ranges; anything else would make it allocate
// without bound or divide by zero.
constexpr int32_t kMinFrameSide = 100, kMaxFrameSide = 5000;
constexpr int32_t kMinFps = 1, kMaxFps = 1000;

std::wstring Float(float v)
{
    // Gives seven significant digits: 1.5 becomes 1.500000e+00.
    return fw::DecodeCodePage(KZVLib::FormatC("%e", double(v)));
}
std::wstring Int(int32_t v)
{
    return fw::DecodeCodePage(KZVLib::FormatC("%d", v));
}

// A value the file may hold; left out when missing or refused.
template <class T>
struct Found {
    // Stays at zero or may hold a refused number when found is false, so it should be taken
    // through Or or after a test of found.
    T value{};
    bool found = false;
    T Or(T kept) const { return found ? value : kept; }
};

// The ordered search: each element is looked for after the one found last.
class CameraElements {
public:
    explicit CameraElements(CMarkup& xml) : m_xml(xml) {}

    Found<float> Finite(const wchar_t* name)
    {
        Found<float> f;
        if (!m_xml.FindElem(name)) return f;
        // Beyond float range a value would become infinite.
        const double v = KZVLib::LeadingDouble(m_xml.GetData());
        // The test is made on the double, before the conversion: 1e39 is finite as a double but
        // exceeds the float limit of about 3.4e38, so it is refused.
        f.found = std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
        if (f.found) f.value = static_cast<float>(v);
        return f;
    }
    Found<int32_t> Integer(const wchar_t* name, int32_t lowest, int32_t highest)
    {
        Found<int32_t> f;
        if (!m_xml.FindElem(name)) return f;
        f.value = KZVLib::LeadingInt(m_xml.GetData());
        // Both limits are included. A frame rate of 0 falls below kMinFps, and Or then keeps the
        // present rate.
        f.found = f.value >= lowest && f.value <= highest;
        return f;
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
    // The document is converted from UTF-8 to the code page, the reverse of what ReadXml does.
    // Success is reported only after both the write and Commit have worked.
    if (!file.Write(fw::EncodeCodePage(fw::FromUtf8(xml.GetDoc())))) {
        file.Abandon();
        return 0;
    }
    return file.Commit() ? 1 : 0;
}

bool C3DCameraValues::ReadXml(const std::wstring& path)
{
    // Binary mode hands the bytes to the code-page decoder without line-end conversion.
    std::ifstream in(std::filesystem::path(fw::ToUtf8(path)), std::ios::binary);
    if (!in) return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return false;

    CMarkup xml;
    // Enters the first element whatever its name; only the camera element inside is checked by
    // name. A failure here shows a message, while a file that cannot be opened or read returns
    // false without one.
    if (!xml.SetDoc(fw::ToUtf8(fw::DecodeCodePage(bytes))) || !xml.FindElem() || !xml.IntoElem() ||
        !xml.FindElem(L"QVL3DCAMERA")) {
        InfoBox(nullptr, kStrNoCameraInFile);
        return false;
    }
    xml.IntoElem();

    CameraElements e(xml);
    // Keep the order of WriteXml: if EYE_Y stood before EYE_X in the file, the search would
    // already be past it and m_EyeY would keep its old value.
    const auto eyeX = e.Finite(L"EYE_X");
    const auto eyeY = e.Finite(L"EYE_Y");
    const auto eyeZ = e.Finite(L"EYE_Z");
    auto focal = e.Finite(L"FOCALLENGTH");
    // Zero and negative focal lengths count as not found, so the present one stays.
    focal.found = focal.found && focal.value > 0;
    const auto phiX = e.Finite(L"PHI_X");
    const auto phiY = e.Finite(L"PHI_Y");
    const auto width = e.Integer(L"CX_ANIM", kMinFrameSide, kMaxFrameSide);
    const auto height = e.Integer(L"CY_ANIM", kMinFrameSide, kMaxFrameSide);
    const auto fps = e.Integer(L"FPS_ANIM", kMinFps, kMaxFps);
    // Above the vehicles the relative object is the multibody system.
    const auto rel = e.Integer(L"RELMODE", 0, INT32_MAX);
    // The upper limit includes g_nCars itself: with two vehicles 0, 1 and 2 are accepted and 3 is
    // refused.
    const auto target = e.Integer(L"TARGETMODE", 0, g_nCars);

    m_EyeX = eyeX.Or(m_EyeX);
    m_EyeY = eyeY.Or(m_EyeY);
    m_EyeZ = eyeZ.Or(m_EyeZ);
    m_FocalLength = focal.Or(m_FocalLength);
    m_PhiX = phiX.Or(m_PhiX);
    m_PhiY = phiY.Or(m_PhiY);
    g_AnimWidth = width.Or(g_AnimWidth);
    g_AnimHeight = height.Or(g_AnimHeight);
    g_AnimFps = fps.Or(g_AnimFps);
    C3DCameraParams& camera = ProgramCamera3D();
    // The change flag is raised only for a mode that really differs, and it is never cleared here.
    if (rel.found && rel.value != camera.m_nRelMode) {
        camera.m_nRelMode = rel.value;
        camera.m_bChanged = true;
    }
    if (target.found && target.value != camera.m_nTargetMode) {
        camera.m_nTargetMode = target.value;
        camera.m_bChanged = true;
    }
    // Also reached when no single value was usable; true means that the camera element was found.
    return true;
}
