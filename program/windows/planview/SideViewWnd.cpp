/*
 * Keeps the state of a horizontal side view: a world rectangle in metres, an azimuth and a depth
 * offset, plus the measuring line and the display settings. The camera drives the horizontal
 * placement: FollowCamera centres the rectangle on the eye, and horizontal scrolling moves the
 * camera, so that shift reaches the rectangle only through the next FollowCamera. Vertical
 * scrolling changes the rectangle directly. Status texts and the clipboard picture are both
 * derived from the current rectangle. The primary view also registers itself in program-wide links
 * on construction and withdraws from them on destruction.
 */
#include "program/windows/planview/SideViewWnd.h"

#include "program/app/ProgramLinks.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/windows/planview/PlanViewLinks.h"
#include "platform/fw/DeviceMetrics.h"
#include "platform/fw/TempFolder.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/VectorDevice.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/WVT.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

CSideViewWnd* g_pSideViewWnd = nullptr;

namespace {

using CameraLink = PlanViewLinkSlot<PlanViewCameraLink>;

bool Inside(const RECT& r, int32_t x, int32_t y)
{
    // Half-open test: with left 0 and right 100, x = 99 is inside and x = 100 is not, so an empty
    // rectangle contains no point.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A device point in metres of the view plane, as the painting maps it.
Tensa::Vector2d ToPlane(POINT pt, const RECT& area, const Zeichna::fRect& world)
{
    const Zeichna::WVT wvt(world, area, 1);
    return {wvt.DevToLogX(float(pt.x)), wvt.DevToLogY(float(pt.y))};
}

} // namespace

SideViewCamera& OwnSideViewCamera()
{
    // One camera shared by all side views, so scrolling one of them without a 3D camera moves the
    // eye the others follow too.
    static SideViewCamera camera;
    return camera;
}

CSideViewWnd::CSideViewWnd(int secondary)
    : m_nSecondary(secondary), m_pOwnDC(std::make_unique<Zeichna::DrawContextGDI>()), m_pDC(m_pOwnDC.get())
{
    // Secondary views stop here and leave the global pointer, the range link and the reset hook to
    // the primary one.
    if (secondary != 0) return;
    g_pSideViewWnd = this;
    // The rectangle the project kept becomes the window's.
    const SideViewValues kept = GetSideViewValues();
    SetRange(kept.range);
    SetSideViewRangeLink(this);
    // The hook captures this, so it must not outlive the object; the destructor clears it.
    ProgramLinks().sideViewReset = [this](double lengthFactor) { ResetDisplay(lengthFactor); };
}

CSideViewWnd::~CSideViewWnd()
{
    if (m_nSecondary != 0) return;
    // Withdraws only if this object is still the registered one, so a link that has since been
    // replaced stays in place.
    if (GetSideViewRangeLink() == this) SetSideViewRangeLink(nullptr);
    ProgramLinks().sideViewReset = nullptr;
    if (g_pSideViewWnd == this) g_pSideViewWnd = nullptr;
}

void CSideViewWnd::SetDrawContext(Zeichna::DrawContext* dc)
{
    // A lent context is only borrowed and must stay alive until another call replaces it.
    m_pDC = dc ? dc : m_pOwnDC.get();
}

void CSideViewWnd::GetRange(double range[4]) const
{
    range[0] = m_ViewRect.left;
    range[1] = m_ViewRect.right;
    range[2] = m_ViewRect.top;
    range[3] = m_ViewRect.bottom;
}

void CSideViewWnd::SetRange(const double range[4])
{
    // The array runs left, right, top, bottom, while the rectangle takes left, top, right, bottom;
    // hence the swapped middle indices. GetRange uses the same array order.
    m_ViewRect = Zeichna::fRect(float(range[0]), float(range[2]), float(range[1]), float(range[3]));
}

void CSideViewWnd::FollowCamera()
{
    PlanViewCameraLink* link = CameraLink::Installed();
    double heading = OwnSideViewCamera().heading, x = OwnSideViewCamera().eyeX, y = OwnSideViewCamera().eyeY;
    if (link && link->HasCamera()) {
        heading = link->GetHeading();
        const Tensa::Vector3d eye = link->GetEyePosition();
        x = eye.x;
        y = eye.y;
    }
    // The angle points along the view's u axis, to the right of the camera. At heading 0 it is -90
    // degrees, so an eye at (3, 5) gives u0 = -5 and a depth offset of 3; a 40 m wide rectangle
    // then spans -25 to 15.
    const double a = -heading * std::numbers::pi / 180.0 - std::numbers::pi / 2;
    m_dAzimuth = a;
    const double u0 = x * std::cos(a) + y * std::sin(a);
    // Keeps the width and replaces only the centre; top and bottom are untouched.
    const double half = (double(m_ViewRect.right) - m_ViewRect.left) / 2;
    m_ViewRect.left = float(u0 - half);
    m_ViewRect.right = float(u0 + half);
    m_dDepthOffset = y * std::cos(a) - x * std::sin(a);
}

void CSideViewWnd::OnMouseWheel(int delta)
{
    // One notch of 120 gives the factor 0.95, and -120 gives 1.05.
    Zoom(1.0 - (delta / 120.0) * 0.05);
}

bool CSideViewWnd::OnVScroll(int code, int pos)
{
    // Percent of the view height, indexed by the scroll codes 0 to 3, so the order must match that
    // enum.
    static constexpr std::array<int, 4> kSteps = {-5, 5, -50, 50};
    int o = 0;
    if (code >= kScrollLineUp && code <= kScrollPageDown)
        o = kSteps[size_t(code)];
    else if (code == kScrollThumbPosition && pos != 0)
        o = pos;
    else
        return false;
    // Line up on a view from 0 to 10 m gives o = -5 and a shift of +0.5, so it then shows 0.5 to
    // 10.5.
    const double shift = (double(m_ViewRect.top) - m_ViewRect.bottom) * (-o / 100.0);
    m_ViewRect.top = float(m_ViewRect.top + shift);
    m_ViewRect.bottom = float(m_ViewRect.bottom + shift);
    return true;
}

bool CSideViewWnd::OnHScroll(int code, int pos)
{
    static constexpr std::array<int, 4> kSteps = {-1, 1, -10, 10};
    int o = 0;
    if (code >= kScrollLineUp && code <= kScrollPageDown)
        o = kSteps[size_t(code)];
    else if (code == kScrollThumbPosition && pos != 0)
        o = pos;
    else
        return false;
    // Percent of the view width: line down on a 40 m wide view moves the camera 0.4 m to the
    // right.
    const double distance = (double(m_ViewRect.right) - m_ViewRect.left) * o / 100.0;
    PlanViewCameraLink* link = CameraLink::Installed();
    if (link && link->HasCamera()) {
        link->MoveCameraSideways(distance);
    } else {
        // Our own camera moves along its right-hand direction, the view's u axis.
        SideViewCamera& camera = OwnSideViewCamera();
        // Must stay the same angle as in FollowCamera, or the camera would drift in depth while
        // scrolling sideways.
        const double a = -camera.heading * std::numbers::pi / 180.0 - std::numbers::pi / 2;
        camera.eyeX += distance * std::cos(a);
        camera.eyeY += distance * std::sin(a);
    }
    return true;
}

void CSideViewWnd::BeginMeasure(POINT pt)
{
    m_ptStart = m_ptEnd = pt;
    m_bMeasuring = 1;
}

void CSideViewWnd::MoveMeasure(POINT pt)
{
    if (m_bMeasuring) m_ptEnd = pt;
}

void CSideViewWnd::EndMeasure()
{
    m_bMeasuring = 0;
}

std::wstring CSideViewWnd::StatusText(POINT pt, const RECT& area) const
{
    const Tensa::Vector2d p = ToPlane(pt, area, m_ViewRect) * g_m2Ft;
    std::wstring text;
    if (m_bMeasuring) {
        // The start is kept in device points and converted with the current rectangle, so it stays
        // fixed in the window, not in the world, if the view moves while measuring.
        const Tensa::Vector2d s = ToPlane(m_ptStart, area, m_ViewRect) * g_m2Ft;
        const double du = p.x - s.x, dz = p.y - s.y;
        // Pointer position, differences, length and angle: du = 3 and dz = 4 give 5 and about
        // 53.13 degrees.
        const double values[6] = {
            p.x, p.y, du, dz, std::sqrt(du * du + dz * dz), std::atan2(dz, du) * 180.0 / std::numbers::pi};
        text = LoadAppString(kStrSideMeasure);
        ReplaceWayUnitString(text);
        return PutNumbersAtConversions(text, values);
    }
    const double values[2] = {p.x, p.y};
    text = LoadAppString(kStrSidePointer);
    ReplaceWayUnitString(text);
    return PutNumbersAtConversions(text, values);
}

RECT CSideViewWnd::FirstPlacement(const std::wstring& stored, const RECT& planClient)
{
    RECT r{0, 0, 0, 0};
    int32_t v[4] = {};
    const std::string narrow(stored.begin(), stored.end());
    if (std::sscanf(narrow.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) == 4) r = RECT{v[0], v[1], v[2], v[3]};
    if (Inside(planClient, r.left, r.top) || Inside(planClient, r.right, r.bottom)) return r;
    const int32_t top = std::abs(planClient.bottom - planClient.top) / 2;
    return RECT{planClient.left, top, planClient.right, planClient.bottom};
}

std::wstring CSideViewWnd::FormatPlacement(const RECT& r)
{
    // Four 32-bit numbers of at most 11 characters, three spaces and the terminator need 48 bytes.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d %d %d %d", r.left, r.top, r.right, r.bottom);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

void CSideViewWnd::ResetDisplay(double lengthFactor)
{
    m_dGridSpacing = lengthFactor;
    m_dScaleNumber = 100.0;
    m_bGrid = 0;
}

std::string CSideViewWnd::RenderClipboardSvg(const RECT& client)
{
    const int32_t w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return {};
    const fw::DeviceCaps screen = fw::DeviceMetrics().Screen();
    if (screen.horzRes <= 0 || screen.horzSize <= 0 || screen.vertRes <= 0 || screen.vertSize <= 0) return {};
    // A 960 pixel wide client on a screen of 1920 pixels and 480 mm becomes 240 mm, and the
    // resolution rounds from 101.6 to 102 dpi.
    const double widthMm = double(w) * screen.horzSize / screen.horzRes;
    const double heightMm = double(h) * screen.vertSize / screen.vertRes;
    const int32_t dpi = int32_t(std::lround(screen.horzRes * 25.4 / screen.horzSize));
    const std::optional<std::filesystem::path> folder = fw::PrivateTempDir();
    if (!folder) return {};
    static std::atomic<int> counter{0};
    const std::filesystem::path file =
        *folder / ("sideview-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".svg");
    std::string bytes;
    {
        std::unique_ptr<gdi::VectorDevice> device =
            gdi::VectorDevice::Create(gdi::VectorDevice::Format::Svg, file, widthMm, heightMm, dpi);
        if (!device) return {};
        // The device context takes ownership of the device, so this plain pointer is kept for
        // Finish and is valid only while dc lives.
        gdi::VectorDevice* svg = device.get();
        CDC dc(std::move(device));
        DrawSideView(&dc, RECT{0, 0, w, h}, m_ViewRect);
        // The file is read only after Finish succeeds; otherwise bytes stays empty and the caller
        // gets no picture.
        if (svg->Finish()) {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    std::error_code ignored;
    // Runs after the block has destroyed the device context; a failed removal does not affect the
    // result.
    std::filesystem::remove(file, ignored);
    return bytes;
}
