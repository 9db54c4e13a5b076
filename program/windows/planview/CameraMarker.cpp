/*
 * Draws the camera marker straight onto the plan view's device: the eye is mapped to pixels, the
 * wedge is computed from the pose, and then outline and picture are inverted onto the screen.
 * Since a repeat call with the same pose and mapping removes the marker, calls have to be paired.
 * The device's drawing mode, pen and brush are put back afterwards.
 */
#include "program/windows/planview/CameraMarker.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "program/windows/planview/ColvexView.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/document/PictureDib.h"

#include <cmath>
#include <filesystem>

void CameraMarkerWedge(const POINT& P, const CameraMarkerPose& pose, POINT out[3])
{
    // Half the opening angle. With the default pose it is atan(0.018 / 0.05), about 0.346 rad or
    // 19.8°, and for phiX = 0 the outer corners lie at P + (56, -20) and P + (56, 20) after
    // truncation.
    const float d = float(MyAtan2(pose.halfFilmWidth, pose.focalLength));
    const float b = float(pose.phiX * 3.14159265358979323846 / 180);
    out[0] = P;
    out[1] = {P.x + int32_t(60 * std::cos(b - d)), P.y + int32_t(60 * std::sin(b - d))};
    out[2] = {P.x + int32_t(60 * std::cos(b + d)), P.y + int32_t(60 * std::sin(b + d))};
}

void CColvexView::DrawCameraMarker(const CameraMarkerPose& pose)
{
    MyViewport& viewport = GetViewport();
    CDC* dc = viewport.GetDC();
    if (!dc) return;
    // Gives the device back on every way out of the function.
    struct Release {
        MyViewport& viewport;
        CDC* dc;
        ~Release() { viewport.ReleaseDC(dc); }
    } release{viewport, dc};

    // The mapping has to be current before the eye is converted to pixels.
    SetupViewMapping();
    POINT P{0, 0};
    GdiContext().MapPoint(Tensa::Vector2d(pose.eyeX, pose.eyeY), P);
    POINT wedge[3];
    CameraMarkerWedge(P, pose, wedge);
    const int32_t rop = dc->SetROP2(gdi::R2_NOT);
    const gdi::HGDIOBJ pen = dc->SelectStockObject(gdi::BLACK_PEN);
    // The null brush leaves the inside of the wedge untouched, so only its outline is inverted.
    const gdi::HGDIOBJ brush = dc->SelectStockObject(gdi::NULL_BRUSH);
    dc->Polygon(wedge, 3);
    dc->SelectObject(pen);
    dc->SelectObject(brush);

    const std::filesystem::path file =
        std::filesystem::path(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath())) / "cursors" / "KAMERA.png";
    // If the picture cannot be loaded, the wedge alone is the marker.
    if (HDIB dib = Zeichna::LoadPictureDib(file)) {
        const int32_t w = Zeichna::GetDibWidth(dib), h = Zeichna::GetDibHeight(dib);
        if (gdi::HBITMAP bitmap = Zeichna::DibToBitmap(dib)) {
            {
                // The bitmap can only be deleted once no device holds it.
                CDC memory;
                if (memory.CreateCompatibleDC(dc)) {
                    memory.SelectObject(bitmap);
                    // The offset puts pixel (17, 16) of the picture on the eye, and SRCINVERT
                    // combines it by exclusive or.
                    dc->BitBlt(P.x - 17, P.y - 16, w, h, &memory, 0, 0, gdi::SRCINVERT);
                }
            }
            gdi::DeleteObject(bitmap);
        }
        fw::GlobalFree(dib);
    }
    dc->SetROP2(rop);
}
