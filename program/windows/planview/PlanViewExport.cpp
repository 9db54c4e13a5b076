// The project's file routines write the plan view's scene as a picture and
// as a DXF file through these.
#include "platform/gdi/DC.h"
#include "platform/gdi/VectorDevice.h"
#include "program/windows/planview/ColvexView.h"
#include "program/project/ProjectLinks.h"
#include "zeichna/interchange/DxfWriter.h"

#include <algorithm>
#include <filesystem>

namespace {

// Pixels of the picture per inch; the world window is 3000 of them wide.
constexpr int32_t kPictureDpi = 96;
constexpr double kMmPerInch = 25.4;

bool ExportPlanViewDxf(const std::wstring& path)
{
    CColvexView* view = ThePlanView();
    if (!view || !view->Window()) return false;
    Zeichna::DxfWriter writer(1);
    view->SetupViewMapping(false);
    gdi::WindowSurface& surface = view->Window()->Surface();
    CDC* dc = surface.AcquireDC();
    if (!dc) return false;
    // The Direct3D context draws only inside a frame: the export goes through GDI.
    const int32_t direct3D = view->m_bDirectX;
    view->m_bDirectX = 0;
    DrawScene2D(*view, dc, &writer, 1000.0);
    view->m_bDirectX = direct3D;
    surface.ReleaseDC(dc);
    return writer.WriteDXF(path);
}

bool DrawScene2DToFile(const std::wstring& path)
{
    CColvexView* view = ThePlanView();
    if (!view || !view->Window()) return false;
    // The same world window whatever the window size: 3000 pixels wide.
    const POINT client = view->Window()->ClientSize();
    const double width = 3000, height = double(client.y) * 3000 / std::max<int32_t>(client.x, 1);
    auto device = gdi::VectorDevice::Create(gdi::VectorDevice::Format::Svg, std::filesystem::path(path),
                                            width / kPictureDpi * kMmPerInch,
                                            std::max(height, 1.0) / kPictureDpi * kMmPerInch, kPictureDpi);
    if (!device) return false;
    const int32_t direct3D = view->m_bDirectX;
    view->m_bDirectX = 0;
    view->SetupViewMapping(true);
    {
        CDC dc;
        dc.Attach(device.get());
        DrawScene2D(*view, &dc, nullptr, 1000.0);
        dc.Detach();
    }
    view->m_bDirectX = direct3D;
    view->SetupViewMapping(false);
    return device->Finish();
}

const bool g_sceneWritersSet = (SetPlanViewSceneWriters(&DrawScene2DToFile, &ExportPlanViewDxf), true);

} // namespace
