// The target in the plan view: a cross, the direction stroke and the label.
#include "zeichna/entities/OptTireMarkInfo.h"

#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <cmath>
#include <cstdio>

namespace Zeichna {

namespace {

constexpr float kArm = 0.25f;
// At twice the arm length the stroke still shows 0.25 beyond the cross when the mark runs along
// one of its arms.
constexpr float kStroke = 0.5f;
constexpr uint8_t kVariablePitch = 2;

// The two arms of the cross and the stroke towards the tip, as segments.
void Segments(const Tensa::Vector3f& p, double direction, Tensa::Vector2f out[6])
{
    const float tx = p.x + static_cast<float>(std::cos(direction)) * kStroke;
    const float ty = p.y + static_cast<float>(std::sin(direction)) * kStroke;
    out[0] = {p.x - kArm, p.y};
    out[1] = {p.x + kArm, p.y};
    out[2] = {p.x, p.y - kArm};
    out[3] = {p.x, p.y + kArm};
    out[4] = {p.x, p.y};
    out[5] = {tx, ty};
}

} // namespace

std::wstring COptTireMarkInfo::GetLabel() const
{
    static const wchar_t* const kWheels[4] = {L"LF", L"RF", L"LR", L"RR"};
    const wchar_t* wheel = m_nWheelIndex >= 0 && m_nWheelIndex < 4 ? kWheels[m_nWheelIndex] : L"XX";
    // The vehicle is shown counted from 1: vehicle index 0 with wheel index 1 gives 1-RF. Adding
    // in unsigned arithmetic keeps the largest index from overflowing a signed integer.
    return std::to_wstring(static_cast<int32_t>(static_cast<uint32_t>(m_nVehicleIndex) + 1u)) + L"-" + wheel;
}

void COptTireMarkInfo::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    // Cross and stroke take the context's colour, while the label below takes the entity's own
    // with the alpha bits forced on.
    dc.SetPen(PenStyle{0, 0, ctx.m_crColor});
    dc.SetBrush(BrushStyle{0, 0, ctx.m_crColor});
    Tensa::Vector2f segments[6];
    Segments(m_Position, m_dDirection, segments);
    dc.DrawLines(3, segments, 0.0f);
    // No label in feedback: text does not erase itself under XOR.
    if (GetRasterOp(dc) != kRopCopyPen) return;
    FontStyle font;
    font.pitchAndFamily = kVariablePitch;
    dc.SetFont(font);
    dc.SetTextColor(GetColor() | 0xFF000000u);
    dc.DrawTextW(m_Position, GetLabel());
}

bool COptTireMarkInfo::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    // Tests the same three segments that Draw2D draws, so the label cannot be picked.
    Tensa::Vector2f segments[6];
    Segments(m_Position, m_dDirection, segments);
    if (!dc.ClipLines(3, segments, 0.0f, sizeof(Tensa::Vector2f))) return false;
    // Without a pick point the distance stays at 1e30, and that value goes into the pick record.
    float d = 1e30f;
    if (ctx.m_pPickPoint) GetLineListDist(3, segments, *ctx.m_pPickPoint, d);
    if (ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return true;
}

// MoveGrip relies on these indices: 0 is the position, 1 the tip of the stroke. The segments are
// flat, so the tip borrows the position's z.
size_t COptTireMarkInfo::GetGrips(util::PodVector<Grip>& grips)
{
    Tensa::Vector2f segments[6];
    Segments(m_Position, m_dDirection, segments);
    Grip grip;
    grip.entity = this;
    grip.position = m_Position;
    grip.index = 0;
    grips.PushBack(grip);
    grip.position = Tensa::Vector3f(segments[5].x, segments[5].y, m_Position.z);
    grip.index = 1;
    grips.PushBack(grip);
    return 2;
}

void COptTireMarkInfo::MoveGrip(int index, const Tensa::Vector3f&, const Tensa::Vector3f& moved, const fRect&, uint16_t)
{
    if (index == 0) {
        SetPosition(moved);
    } else if (index == 1) {
        // Only the angle of the dragged tip counts, not its distance. With the position at (2, 3),
        // dragging to (2, 5) gives a quarter turn, and the tip is then drawn at (2, 3.5).
        const float direction = std::atan2(moved.y - m_Position.y, moved.x - m_Position.x);
        if (double(direction) != m_dDirection) {
            m_dDirection = direction;
            PropertyChanged(PropDirection, 0);
        }
    }
}

void COptTireMarkInfo::Translate(const Tensa::Vector3f& offset)
{
    // Written directly, not through SetPosition, so the bounds have to be invalidated here.
    m_Position = m_Position + offset;
    BoundsChanged();
}

void COptTireMarkInfo::Transform3D(const Tensa::AffineTransformation3d& transform, int)
{
    m_Position = Tensa::Vector3f(transform.Transform(Tensa::Vector3d(m_Position)));
    BoundsChanged();
}

} // namespace Zeichna
