/*
 * Works out where a photo lies on the camera's film and how it is shown, in functions that keep no
 * state between calls. Film rectangles have y pointing up, so top is the larger value. Fitting,
 * zooming, dragging and moving produce or change such a rectangle in film units, and
 * PhotoCornersOnWindow takes it through the window mapping to pixels.
 */
#include "program/windows/view3d/PhotoPlacement.h"

#include "platform/tensa/Angle.h"
#include "platform/tensa/Units.h"
#include "program/windows/view3d/FramePattern.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>

namespace {

using Tensa::kDegToRad;
using Tensa::kRadToDeg;

} // namespace

Zeichna::fRect FitPhotoToFilm(const Zeichna::fRect& film, int32_t width, int32_t height)
{
    Zeichna::fRect rect = film;
    const double c = double(std::max(width, 1)) / double(std::max(height, 1));
    // The lower bound keeps the ratio below finite when the film rectangle is empty or inverted.
    const double fw = std::max(double(film.right) - film.left, 1e-6);
    const double fh = std::max(double(film.top) - film.bottom, 1e-6);
    // On a film 36 wide and 24 high (ratio 1.5), a 2000 x 1000 picture has c = 2, keeps left and
    // right and gets height 36 / 2 = 18 about the middle. A square picture takes the other branch
    // and becomes 24 wide.
    if (c > fw / fh) {
        rect.top = float((double(film.top) + film.bottom + fw / c) / 2);
        rect.bottom = float((double(film.top) + film.bottom - fw / c) / 2);
    } else {
        rect.right = float((double(film.left) + film.right + fh * c) / 2);
        rect.left = float((double(film.left) + film.right - fh * c) / 2);
    }
    return rect;
}

float ReadPhotoAngle(const std::wstring& text)
{
    std::wstring t = text;
    std::replace(t.begin(), t.end(), L',', L'.');
    float value = 0;
    // The scan accepts "inf" and "nan" as numbers, so a successful read still needs the finite
    // test.
    if (std::swscanf(t.c_str(), L"%f", &value) != 1 || !std::isfinite(value)) value = 0;
    return Tensa::AdjustAngle(float(value * kDegToRad));
}

std::wstring PhotoAngleText(float angle, bool loaded)
{
    if (!loaded) return {};
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.1f \u00b0", angle * kRadToDeg);
    return buffer;
}

void ZoomPhotoRect(Zeichna::fRect& rect, double factor)
{
    rect.right = float(rect.left + (double(rect.right) - rect.left) * factor);
    rect.bottom = float(rect.top - (double(rect.top) - rect.bottom) * factor);
}

Zeichna::fRect DraggedPhotoRect(const Zeichna::WVT& wvt, float x0, float y0, float x1, float y1)
{
    const float ax = wvt.DevToLogX(x0), ay = wvt.DevToLogY(y0);
    const float bx = wvt.DevToLogX(x1), by = wvt.DevToLogY(y1);
    return {std::min(ax, bx), std::max(ay, by), std::max(ax, bx), std::min(ay, by)};
}

void MovePhotoRect(Zeichna::fRect& rect, const Zeichna::WVT& wvt, float x0, float y0, float x1, float y1)
{
    const float dx = wvt.DevToLogDX(x1 - x0), dy = wvt.DevToLogDY(y1 - y0);
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

int BackgroundVideoFrame(double t)
{
    // Rounds to the nearest frame for times from 0 on: 0.03 s gives 0.75 + 0.5, cut to frame 1.
    return int(t * 25 + 0.5);
}

std::optional<std::wstring> BackgroundVideoFileName(const std::wstring& pattern, int frame)
{
    return FormatFrameName(pattern, frame);
}

uint32_t PhotoBrushColour(int transparency)
{
    // 30 % gives 76 in whole numbers, hence alpha 179. The clamp keeps a percentage outside 0 to
    // 100 from spilling past the alpha byte.
    const int a = std::clamp(transparency * 255 / 100, 0, 255);
    return uint32_t(255 - a) << 24 | 0xFFFFFFu;
}

PhotoCorners PhotoCornersOnWindow(const Zeichna::fRect& rect, const Zeichna::WVT& wvt, float angle)
{
    // The mapping comes before the turn, so the rotation is rigid in pixels even where x and y are
    // scaled differently.
    const float x0 = wvt.LogToDevX(rect.left), y0 = wvt.LogToDevY(rect.top);
    const float x1 = wvt.LogToDevX(rect.right), y1 = wvt.LogToDevY(rect.bottom);
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float c = std::cos(angle), s = std::sin(angle);
    const float px[4] = {x0, x1, x1, x0}, py[4] = {y0, y0, y1, y1};
    PhotoCorners corners{};
    for (int i = 0; i < 4; ++i) {
        const float dx = px[i] - cx, dy = py[i] - cy;
        // Floor after adding a half rounds negative pixels properly too: -2.7 becomes -3, where a
        // cast would give -2.
        corners.x[i] = std::floor(cx + dx * c - dy * s + 0.5f);
        corners.y[i] = std::floor(cy + dx * s + dy * c + 0.5f);
    }
    return corners;
}
