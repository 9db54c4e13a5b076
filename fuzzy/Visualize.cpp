/*
 * Draws variables as diagrams stacked in rows: term curves in red, their activated areas in grey,
 * and black axes with ticks and a line at the current value. ExpertSystem::Visualize shares out
 * the height, MembershipFkt::Draw maps one row to world coordinates, and the terms and axes then
 * draw in these. The base itself is not changed; the pictures show the activations and values it
 * holds at the time.
 */
#include "fuzzy/ExpertSystem.h"
#include "fuzzy/FuzzyText.h"
#include "platform/gdi/Gdi.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawContextGDI.h"

#include <algorithm>
#include <cmath>

using fuzzy_text::Format;
using Zeichna::DrawContext;

namespace {

constexpr uint32_t kRed = gdi::RGB(255, 0, 0);
constexpr uint32_t kGrey = gdi::RGB(128, 128, 128);
constexpr uint32_t kBlack = gdi::RGB(0, 0, 0);
// Added to points already mapped to the device, so tick marks keep their length at any scale.
constexpr int kTick = 3;
constexpr double kMaxHiddenTicks = 1000;

void TermRange(const MembershipFkt& fkt, double& lo, double& hi)
{
    // Takes the points themselves, as UpdateRange narrows its limits a little. Without terms lo
    // stays above 0 and hi below it, which makes DrawAxes skip both runs of ticks.
    lo = 1e38;
    hi = -1e38;
    for (const auto& t : fkt.terms) {
        lo = std::min(lo, t->x[0]);
        hi = std::max(hi, t->x[3]);
    }
}

// Text height in world units, measured along y so the text stands upright.
void SetTextHeight(DrawContext& dc, float height)
{
    dc.SetFont(Zeichna::FontStyle().Height(dc, height, Tensa::Vector3f::UNIT_Y));
}

void DrawLine(DrawContext& dc, double x1, double y1, double x2, double y2)
{
    dc.DrawLine(Tensa::Vector2d(x1, y1), Tensa::Vector2d(x2, y2), 0.0);
}

void DrawText(DrawContext& dc, float x, float y, const std::wstring& text)
{
    dc.DrawTextW(Tensa::Vector3f(x, y, 0), text);
}

} // namespace

void MSTerm::Draw(DrawContext& dc) const
{
    dc.SetPen({0, 0, kRed});
    for (int i = 0; i < 3; ++i) DrawLine(dc, x[i], y[i], x[i + 1], y[i + 1]);
    dc.SetBrush({0, 0, kGrey});
    Tensa::Vector2f area[4];
    // The area is the curve scaled by the activation, not cut off at it: at 0.5 a peak of height 1
    // is drawn at 0.5 and the slopes flatten.
    for (int i = 0; i < 4; ++i) area[i] = {static_cast<float>(x[i]), static_cast<float>(activation * y[i])};
    dc.DrawPolygon(4, area, 0.0f);
    dc.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
    SetTextHeight(dc, 0.15f);
    DrawText(dc, static_cast<float>(centroid), 0.5f, name);
}

void MembershipFkt::Draw(DrawContext& dc, int left, int top, int right, int bottom) const
{
    double lo, hi;
    TermRange(*this, lo, hi);
    const double d = 0.2 * (hi - lo);
    dc.SetIdentity();
    // Leaves a fifth of the range free on either side: terms from 0 to 10 show -2 to 12. The upper
    // edge is 1.2 and the lower -0.2, so y grows upwards.
    dc.SetMapping(Zeichna::fRect(static_cast<float>(lo - d), 1.2f, static_cast<float>(hi + d), -0.2f),
                  RECT{left, top, right, bottom}, 0);
    // Axes come after the terms, or the filled areas would cover them.
    for (const auto& t : terms) t->Draw(dc);
    DrawAxes(dc, lo, hi);
}

void MembershipFkt::DrawAxes(DrawContext& dc, double lo, double hi) const
{
    dc.SetPen({0, 0, kBlack});
    DrawLine(dc, 0, 0, 0, 1);
    DrawLine(dc, lo, 0, hi, 0);
    DrawLine(dc, value, 0, value, 1);
    SetTextHeight(dc, 0.15f);
    DrawText(dc, 0, 1.2f, name);

    SetTextHeight(dc, 0.1f);
    for (float y = 0; y <= 1; y += 0.2f) {
        POINT p;
        dc.MapPoint(Tensa::Vector2f(0, y), p);
        dc.DrawLineT(p.x - kTick, p.y, p.x + kTick, p.y);
        if (y > 1e-6) DrawText(dc, 0, y + 0.05f, Format(" %.1f", y));
    }

    // Ticks only over a finite range: an infinite one would never end.
    if (std::isfinite(hi - lo)) {
        // A range of 10 gives a step of 2.
        const double s = NiceTickStep(hi - lo, 5);
        dc.SetTextAlign(gdi::TA_CENTER | gdi::TA_TOP);
        auto tick = [&](double x) {
            POINT p;
            dc.MapPoint(Tensa::Vector2f(static_cast<float>(x), 0), p);
            dc.DrawLineT(p.x, p.y - kTick, p.x, p.y + kTick);
            DrawText(dc, static_cast<float>(x), -0.025f, Format(" %.1f", x));
        };
        // The runs start at 0, so terms far from 0 on a small range would
        // give endless ticks outside the row: past a thousand of them a run
        // starts at the first tick in view, and it ends where a step no
        // longer moves it.
        const double d = 0.2 * (hi - lo);
        // Terms from 100 to 110 have 49 steps below the view, so the run starts at 0. From 1000000
        // to 1000010 there are 499999, and it starts at 999998 instead. A negative edge gives 0.
        auto hidden = [s](double edge) {
            const double k = std::floor(edge / s);
            return k > kMaxHiddenTicks ? k * s : 0.0;
        };
        if (hi >= 0)
            for (double x = hidden(lo - d); x <= hi; x += s) {
                tick(x);
                if (x + s == x) break;
            }
        // Mirrors the run above for the negative side; a range across 0 uses both, each starting
        // at 0 when few ticks are hidden.
        if (lo <= 0)
            for (double x = 0.0 - hidden(-(hi + d)); x >= lo; x -= s) {
                tick(x);
                if (x - s == x) break;
            }
    }
    dc.SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
}

void ExpertSystem::Visualize(DrawContext& dc, RECT rect, int16_t first) const
{
    const int n = static_cast<int>(m_variables.size());
    // With 5 variables and first = 3 there are two rows of half the height each. The lower limit
    // of 1 avoids a division by zero when first lies past the last variable.
    const int rows = std::clamp(n - first, 1, 3);
    const int16_t h = static_cast<int16_t>(static_cast<int16_t>(rect.bottom - rect.top) / rows);
    int top = rect.top;
    for (int i = 0; i < n; ++i) {
        if (i < first) continue;
        m_variables[static_cast<std::size_t>(i)]->Draw(dc, rect.left, top, rect.right, top + h);
        top += h;
    }
}

void ExpertSystem::Visualize(CDC* dc, RECT rect, int16_t first) const
{
    if (!dc) return;
    Zeichna::DrawContextGDI context;
    context.BeginDraw(dc);
    Visualize(context, rect, first);
    context.EndDraw();
}
