#include "fuzzy/ExpertSystem.h"
#include "fuzzy/FuzzyText.h"

#include <algorithm>
#include <cmath>

using fuzzy_text::Format;

namespace {

const uint32_t kRed = DiagramRGB(255, 0, 0);
const uint32_t kGrey = DiagramRGB(128, 128, 128);
const uint32_t kBlack = DiagramRGB(0, 0, 0);
constexpr int kTick = 3;

void TermRange(const MembershipFkt& fkt, double& lo, double& hi)
{
    lo = 1e38;
    hi = -1e38;
    for (const auto& t : fkt.terms) {
        lo = std::min(lo, t->x[0]);
        hi = std::max(hi, t->x[3]);
    }
}

} // namespace

void MSTerm::Draw(DiagramCanvas& canvas) const
{
    canvas.SetPen(kRed);
    for (int i = 0; i < 3; ++i) canvas.DrawLine(x[i], y[i], x[i + 1], y[i + 1], 0);
    canvas.SetBrush(kGrey);
    DiagramPoint area[4];
    for (int i = 0; i < 4; ++i)
        area[i] = {static_cast<float>(x[i]), static_cast<float>(activation * y[i])};
    canvas.DrawPolygon(4, area, 0);
    canvas.SetTextCentred(true);
    canvas.SetTextHeight(0.15f);
    canvas.DrawText(static_cast<float>(centroid), 0.5f, 0, name);
}

void MembershipFkt::Draw(DiagramCanvas& canvas, int left, int top, int right, int bottom) const
{
    double lo, hi;
    TermRange(*this, lo, hi);
    const double d = 0.2 * (hi - lo);
    canvas.SetIdentity();
    canvas.SetMapping(static_cast<float>(lo - d), 1.2f, static_cast<float>(hi + d), -0.2f,
                      {left, top, right, bottom});
    for (const auto& t : terms) t->Draw(canvas);
    DrawAxes(canvas, lo, hi);
}

void MembershipFkt::DrawAxes(DiagramCanvas& canvas, double lo, double hi) const
{
    canvas.SetPen(kBlack);
    canvas.DrawLine(0, 0, 0, 1, 0);
    canvas.DrawLine(lo, 0, hi, 0, 0);
    canvas.DrawLine(value, 0, value, 1, 0);
    canvas.SetTextHeight(0.15f);
    canvas.DrawText(0, 1.2f, 0, name);

    canvas.SetTextHeight(0.1f);
    for (float y = 0; y <= 1; y += 0.2f) {
        int px, py;
        canvas.MapPoint({0, y}, px, py);
        canvas.DrawLineT(px - kTick, py, px + kTick, py);
        if (y > 1e-6) canvas.DrawText(0, y + 0.05f, 0, Format(" %.1f", y));
    }

    // Ticks only over a finite range: an infinite one would never end.
    if (std::isfinite(lo) && std::isfinite(hi)) {
        const double s = NiceTickStep(hi - lo, 5);
        canvas.SetTextCentred(true);
        auto tick = [&](double x) {
            int px, py;
            canvas.MapPoint({static_cast<float>(x), 0}, px, py);
            canvas.DrawLineT(px, py - kTick, px, py + kTick);
            canvas.DrawText(static_cast<float>(x), -0.025f, 0, Format(" %.1f", x));
        };
        if (hi >= 0)
            for (double x = 0; x <= hi; x += s) tick(x);
        if (lo <= 0)
            for (double x = 0; x >= lo; x -= s) tick(x);
    }
    canvas.SetTextCentred(false);
}

void ExpertSystem::Visualize(DiagramCanvas& canvas, DiagramRect rect, int16_t first) const
{
    const int n = static_cast<int>(m_variables.size());
    const int rows = std::clamp(n - first, 1, 3);
    const int16_t h = static_cast<int16_t>(static_cast<int16_t>(rect.bottom - rect.top) / rows);
    int top = rect.top;
    for (int i = 0; i < n; ++i) {
        if (i < first) continue;
        m_variables[static_cast<std::size_t>(i)]->Draw(canvas, rect.left, top, rect.right, top + h);
        top += h;
    }
}
