/*
 * Draws throw distance against speed in a world of metres and metres per second, whatever units
 * are displayed; the display factors only choose the world's size and scale the axis labels.
 * Drawing goes from back to front: white ground, grid, the three tolerance curves, the marked
 * speed, then the range of calculated collision speeds. The ground is placed in device pixels,
 * while the grid and curves need the mapping that is set after it.
 */
#include "program/model/kinematics/ThrowDiagram.h"

#include "kzvlib/CLocaleText.h"
#include "zeichna/render/DrawStyles.h"
#include "zeichna/render/WVT.h"
#include "zeichna/render/fRect.h"
#include "platform/tensa/Units.h"

#include <cmath>

namespace {

using Zeichna::BrushStyle;
using Zeichna::PenStyle;

// Red goes into the lowest byte and blue into the third, so Rgb(255, 0, 0) is 0x0000FF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

constexpr uint32_t kWhite = Rgb(255, 255, 255);
constexpr uint32_t kBlack = 0;
constexpr uint32_t kGrid = Rgb(192, 192, 192);
constexpr uint32_t kUpper = Rgb(0, 0, 255);
constexpr uint32_t kNominal = Rgb(0, 192, 0);
constexpr uint32_t kLower = Rgb(255, 0, 0);
constexpr uint32_t kDotted = 2;
constexpr uint32_t kNoLine = 5;

std::wstring Format(const wchar_t* format, double value)
{
    std::wstring out;
    KZVLib::FormatDoubles(format, {value}, out);
    return out;
}

double Finite(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

} // namespace

ThrowDiagramWorld ThrowWorld(double lengthFactor, double speedFactor)
{
    ThrowDiagramWorld w;
    // imperial lengths are feet, imperial speeds mph
    if (lengthFactor > 1.5) w.xMax = 150 / lengthFactor;
    // A factor of about 2.237 for mph gives 60 / 2.237 ≈ 26.8 m/s, while 3.6 for km/h keeps the
    // default. The test against zero protects the division.
    if (speedFactor > 0 && speedFactor < 3) w.yMax = 60 / speedFactor;
    return w;
}

std::vector<std::wstring> ThrowAxisLabelsX(const ThrowDiagramWorld& world, double lengthFactor)
{
    std::vector<std::wstring> labels;
    // World metres are scaled back to the display unit: with factor 1 and xMax = 50 the labels run
    // 0.0, 10.0 up to 50.0.
    for (int i = 0; i <= 5; ++i) labels.push_back(Format(L"%.1f", world.xMax * i / 5 * lengthFactor));
    return labels;
}

std::vector<std::wstring> ThrowAxisLabelsY(const ThrowDiagramWorld& world, double speedFactor,
                                           const std::wstring& speedUnit)
{
    std::vector<std::wstring> labels;
    // Starts at 1, so the y axis has no label at the origin. With yMax = 27.78 m/s and factor 3.6
    // the first value is 20.
    for (int i = 1; i <= 5; ++i) labels.push_back(Format(L"%.0f ", world.yMax * i / 5 * speedFactor) + speedUnit);
    return labels;
}

void DrawThrowDiagram(Zeichna::DrawContext& dc, const RECT& area, const ThrowDiagramWorld& world, const ThrowPage& page)
{
    const RECT inner{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    const float xMax = static_cast<float>(world.xMax), yMax = static_cast<float>(world.yMax);

    dc.SetPen(PenStyle{0, 1, kWhite});
    dc.SetBrush(BrushStyle{0, 0, kWhite});
    const POINT box[4] = {
        {inner.left, inner.top}, {inner.right, inner.top}, {inner.right, inner.bottom}, {inner.left, inner.bottom}};
    dc.DrawPolygonT(4, box);
    dc.Flush();

    // The world's top edge is yMax and its bottom edge 0, so that speed grows upwards on the
    // screen.
    dc.SetMapping(Zeichna::fRect(0, yMax, xMax, 0), inner, Zeichna::WVT::ScaleMode(0));

    dc.SetPen(PenStyle{kDotted, 0, kGrid});
    // Tenths of each axis, so every second line meets a label; the borders themselves get no line.
    for (int i = 1; i <= 9; ++i) {
        const float x = xMax * i / 10, y = yMax * i / 10;
        dc.DrawLine(Tensa::Vector2f{x, 0}, Tensa::Vector2f{x, yMax}, 0.0f);
        dc.DrawLine(Tensa::Vector2f{0, y}, Tensa::Vector2f{xMax, y}, 0.0f);
    }
    dc.Flush();

    const double aMin = page.values[ThrowAMin], aMax = page.values[ThrowAMax];
    const struct {
        double shift;
        uint32_t color;
    } curves[] = {
        {page.tolerance[1] * Tensa::kMsToKmh, kUpper}, {0, kNominal}, {page.tolerance[0] * Tensa::kMsToKmh, kLower}};
    for (const auto& c : curves) {
        dc.SetPen(PenStyle{0, 2, c.color});
        for (const ThrowSegment& s : ThrowDistanceCurve(page.braked, aMin, aMax, c.shift))
            dc.DrawLine(Tensa::Vector2f{s.x0, s.y0}, Tensa::Vector2f{s.x1, s.y1}, 0.0f);
        // each curve on top of the one before
        dc.Flush();
    }

    // The marker and the range bar share this distance; a value that is not finite is drawn at 0.
    const float sx = static_cast<float>(Finite(page.values[ThrowDistanceX]));
    dc.SetPen(PenStyle{kNoLine, 0, kBlack});
    dc.SetBrush(BrushStyle{0, 0, kBlack});
    const Tensa::Vector2f mark{sx, static_cast<float>(Finite(page.values[ThrowMarkSpeed]))};
    dc.DrawMarkers(1, &mark, 0.0f, 0, 4, Zeichna::DrawContext::MarkerFilled);
    dc.Flush();

    dc.SetPen(PenStyle{0, 1, kBlack});
    const Zeichna::WVT& wvt = dc.GetWVT();
    // Converts through the mapping set above, so that the end ticks can be given in pixels and
    // keep their size at any scale.
    auto pixel = [&](double v) {
        return POINT{Zeichna::RoundToDevice(wvt.LogToDevX(sx)),
                     Zeichna::RoundToDevice(wvt.LogToDevY(static_cast<float>(Finite(v))))};
    };
    const POINT lo = pixel(page.values[ThrowVkMin]), hi = pixel(page.values[ThrowVkMax]);
    for (const POINT& p : {lo, hi}) dc.DrawLineT(p.x - 3, p.y, p.x + 4, p.y);
    dc.DrawLineT(lo, hi);
    dc.Flush();
}
