/*
 * Works out the corners of a flat arrow from its tail, tip and side direction, fills the shaft and
 * the head as two polygons in one colour, and then writes the label if there is one. Nothing is
 * drawn when the direction from tail to tip cannot be normalised.
 */
#include "zeichna/entities/DxfArrow.h"

#include "platform/gdi/DC.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

namespace Zeichna {

namespace {

using V3f = Tensa::Vector3f;

constexpr float kSqrt3 = 1.732f;
constexpr uint32_t kCentreBottom = 14; // centred horizontally, bottom edge
constexpr uint32_t kCentreTop = 6;     // centred horizontally, top edge

} // namespace

void CDxfArrow::Draw2D(CDC* device, DrawContext& dc) const
{
    V3f d = m_tip - m_tail;
    if (!d.Normalize()) return;
    const V3f h = m_side * (m_fWidth * 0.5f / m_side.Length());
    // With m_side square to the arrow the head is nearly equilateral: width 0.1 and factor 2 give
    // a length of 0.05 * 1.732 * 2 = 0.173 and a head 0.2 wide.
    const float length = h.Length() * kSqrt3 * m_fHeadFactor;
    const V3f base = m_tip - d * length;

    dc.SetPen(PenStyle{0, 0, m_crColor});
    dc.SetBrush(BrushStyle{0, 0, m_crColor});
    const V3f shaft[4] = {m_tail - h, base - h, base + h, m_tail + h};
    dc.DrawPolygon(4, shaft, 0);
    const V3f head[3] = {m_tip, base - h * m_fHeadFactor, base + h * m_fHeadFactor};
    dc.DrawPolygon(3, head, 0);

    if (m_strText.empty()) return;
    // The label stands above a tail that is higher than the tip, and hangs below it otherwise.
    const uint32_t oldAlign = device ? device->SetTextAlign(m_tail.z > m_tip.z ? kCentreBottom : kCentreTop) : 0;
    const V3f at = m_tail + Direction3D(m_tip, m_tail, 0.2f * m_fTextHeight);
    dc.SetTextColor(m_crColor | 0xFF000000u);
    FontStyle font;
    font.Height(dc, m_fTextHeight, V3f(0.0f, 0.0f, 1.0f));
    font.Angle(dc, 0.0f, m_side);
    dc.SetFont(font);
    dc.DrawTextW(at, m_strText);
    if (device) device->SetTextAlign(oldAlign);
}

} // namespace Zeichna
