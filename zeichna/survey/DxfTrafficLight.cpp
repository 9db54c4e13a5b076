/*
 * Draws, picks, edits and stores a signal head whose lamps follow a plan from a shared table.
 * Draw2D refreshes the cached cycle limits when they are dirty and draws the head twice through
 * DrawTrafficLight, which gets the time from GetPlanTime and the state from IsLightOn. GetCorners
 * describes the head in its own frame, and GetWorldCorners places it for picking, bounds and
 * grips. The table and the time offset are static, so a change to either affects all lights, while
 * each light caches its own cycle limits.
 */
#include "zeichna/survey/DxfTrafficLight.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/Angle.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <algorithm>
#include <cmath>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CDxfTrafficLight, CDxfObject, fw::VERSIONABLE_SCHEMA | 1)

std::vector<CTrafficLightUnit> CDxfTrafficLight::m_AllTrafficLights;
float CDxfTrafficLight::m_fT0 = 0.0f;

void ResetGlobTrafficLightDefinition()
{
    CDxfTrafficLight::ResetGlobTrafficLightDefinition();
}

// Each light caches limits taken from the whole plan table, so a change to any plan makes the
// limits of all lights stale.
void CDxfDraw::SetTrafficLightTMinMaxDirty(bool dirty)
{
    EntityIterator it(GetEntities(), CDxfTrafficLight::GetThisClass(), false);
    for (it.First(); !it.IsDone(); it.Next()) static_cast<CDxfTrafficLight*>(it.CurrentItem())->SetTMinMaxDirty(dirty);
}

namespace {

constexpr float kLampLift = 0.04f;
constexpr float kUprightHeight = 3.0f;
constexpr float kLampStep = 2.5f;
// Bytes run blue, green, red from high to low, so 0x0000FF is red. Column 0 is the lit colour,
// column 1 the dark one.
constexpr uint32_t kRgb[3][2] = {
    {0x0000FF, 0x000080}, // red lit, dark
    {0x00FFFF, 0x008080}, // yellow
    {0x00FF00, 0x008000}, // green
};

util::PodVector<CTrafficLightDef> Phases(std::initializer_list<CTrafficLightDef> list)
{
    util::PodVector<CTrafficLightDef> phases;
    for (const CTrafficLightDef& d : list) phases.PushBack(d);
    return phases;
}

// Whether lamp 0 (red), 1 (yellow) or 2 (green) is lit in the state at plan time t.
bool LampLit(int lamp, int state, float t)
{
    // A flashing lamp is dark in the first half of every second, lit in the second.
    const double k = std::trunc(double(t) * 2.0);
    // Counts half seconds, of which the odd ones are lit: t = 3.2 gives 6, dark, and t = 3.7 gives
    // 7, lit. The checks before the cast keep out NaN and values too large for int64_t.
    const bool flashOn = std::isfinite(k) && std::fabs(k) < 1e18 && (static_cast<int64_t>(k) & 1) != 0;
    switch (lamp) {
    case 0: return state == CDxfTrafficLight::Red || state == CDxfTrafficLight::RedYellow;
    case 1:
        return state == CDxfTrafficLight::Yellow || state == CDxfTrafficLight::RedYellow ||
               (state == CDxfTrafficLight::FlashingYellow && flashOn);
    default: return state == CDxfTrafficLight::Green || (state == CDxfTrafficLight::FlashingGreen && flashOn);
    }
}

} // namespace

// Called by the default and the position constructor, so the first light built after a reset fills
// the table again. Both plans cover 0 to 20 s without a gap and their green phases do not overlap:
// at 5 s the first is red and the second green, at 15 s the first is green and the second red.
void CDxfTrafficLight::CreateDefaultTrafficLights()
{
    if (!m_AllTrafficLights.empty()) return;
    CTrafficLightUnit first;
    first.m_strName = L"Nr 1";
    first.m_Phases = Phases({{0, 11, Red}, {11, 12, RedYellow}, {12, 19, Green}, {19, 20, Yellow}});
    CTrafficLightUnit second;
    second.m_strName = L"Nr 2";
    second.m_Phases = Phases({{0, 1, Red}, {1, 2, RedYellow}, {2, 9, Green}, {9, 10, Yellow}, {10, 20, Red}});
    m_AllTrafficLights.push_back(std::move(first));
    m_AllTrafficLights.push_back(std::move(second));
}

CDxfTrafficLight::CDxfTrafficLight()
{
    CreateDefaultTrafficLights();
}

CDxfTrafficLight::CDxfTrafficLight(const Tensa::Vector3f& position, float pointSize)
    : m_Position(position), m_fPointSize(pointSize)
{
    CreateDefaultTrafficLights();
}

// Members are listed by hand here and in operator=, so a new member must be added to both or
// copies lose it.
CDxfTrafficLight::CDxfTrafficLight(const CDxfTrafficLight& other)
    : CDxfObject(other), m_Position(other.m_Position), m_fPointSize(other.m_fPointSize), m_fTMin(other.m_fTMin),
      m_fTMax(other.m_fTMax), m_fDirection(other.m_fDirection), m_nTLIndex(other.m_nTLIndex),
      m_nDrawMode(other.m_nDrawMode), m_bTMinMaxDirty(other.m_bTMinMaxDirty)
{}

CDxfTrafficLight& CDxfTrafficLight::operator=(const CDxfTrafficLight& other)
{
    CDxfObject::operator=(other);
    m_Position = other.m_Position;
    m_fPointSize = other.m_fPointSize;
    m_fTMin = other.m_fTMin;
    m_fTMax = other.m_fTMax;
    m_fDirection = other.m_fDirection;
    m_nTLIndex = other.m_nTLIndex;
    m_nDrawMode = other.m_nDrawMode;
    m_bTMinMaxDirty = other.m_bTMinMaxDirty;
    return *this;
}

void CDxfTrafficLight::SetPosition(const Tensa::Vector3f& position)
{
    if (position.x == m_Position.x && position.y == m_Position.y && position.z == m_Position.z) return;
    m_Position = position;
    PropertyChanged(PropPosition, 0);
}

void CDxfTrafficLight::SetDirection(float direction)
{
    if (direction == m_fDirection) return;
    m_fDirection = direction;
    PropertyChanged(PropDirection, 0);
}

void CDxfTrafficLight::SetPointSize(float size)
{
    if (size == m_fPointSize) return;
    m_fPointSize = size;
    PropertyChanged(PropPointSize, 0);
}

// The offset is static, so this shifts the plan time of all lights, though the notification comes
// from this one.
void CDxfTrafficLight::SetTimeOffset(float offset)
{
    if (offset == m_fT0) return;
    m_fT0 = offset;
    PropertyChanged(PropTimeOffset, 0);
}

void CDxfTrafficLight::PropertyChanged(int id, uint64_t index)
{
    // The time offset affects lamp colours but not the outline, so it leaves the bounds alone.
    // They are invalidated before the base call, so anything that call triggers finds them already
    // marked.
    if (id == PropPosition || id == PropDirection || id == PropPointSize) BoundsChanged();
    CDxfObject::PropertyChanged(id, index);
}

void CDxfTrafficLight::UpdateTMinMax()
{
    // The limits start reversed so that the first phase replaces both; the default plans give 0
    // and 20.
    m_fTMin = 1000.0f;
    m_fTMax = -1000.0f;
    // With an index outside the table the dirty flag stays as it was, so a dirty light tries again
    // at the next Draw2D.
    if (m_nTLIndex < 0 || static_cast<size_t>(m_nTLIndex) >= m_AllTrafficLights.size()) return;
    m_bTMinMaxDirty = false;
    for (const CTrafficLightUnit& plan : m_AllTrafficLights)
        for (const CTrafficLightDef& phase : plan.m_Phases) {
            m_fTMin = std::min(m_fTMin, phase.m_fStart);
            m_fTMax = std::max(m_fTMax, phase.m_fEnd);
        }
}

bool CDxfTrafficLight::IsLightOn(const util::PodVector<CTrafficLightDef>& phases, float t, int& state) const
{
    for (const CTrafficLightDef& phase : phases)
        if (phase.m_fStart <= t && t <= phase.m_fEnd) {
            state = phase.m_nState;
            return true;
        }
    return false;
}

float CDxfTrafficLight::StackLength() const
{
    // Lamps are counted from the mode bits and n lamps span n - 1 steps, so three give 2 * 2.5 =
    // 5. One lamp or none gives 0.
    const int lamps =
        (m_nDrawMode & LampRed ? 1 : 0) + (m_nDrawMode & LampYellow ? 1 : 0) + (m_nDrawMode & LampGreen ? 1 : 0);
    return lamps == 2 ? kLampStep : lamps == 3 ? 2 * kLampStep : 0.0f;
}

void CDxfTrafficLight::GetCorners(Tensa::Vector3f corners[4]) const
{
    // The origin is the centre of the top lamp, and the corners run anticlockwise from the top
    // right. With size 0.2 and three lamps the half width is 0.24 and the bottom lies at -(5 +
    // 1.2) * 0.2 = -1.24. MoveGrip relies on this order.
    const float s = m_fPointSize;
    const float bottom = -(StackLength() + TLIGHT_FRAME) * s;
    corners[0] = Tensa::Vector3f(TLIGHT_FRAME * s, TLIGHT_FRAME * s, 0);
    corners[1] = Tensa::Vector3f(-TLIGHT_FRAME * s, TLIGHT_FRAME * s, 0);
    corners[2] = Tensa::Vector3f(-TLIGHT_FRAME * s, bottom, 0);
    corners[3] = Tensa::Vector3f(TLIGHT_FRAME * s, bottom, 0);
}

void CDxfTrafficLight::GetWorldCorners(Tensa::Vector3f corners[4]) const
{
    GetCorners(corners);
    const double c = std::cos(double(m_fDirection)), s = std::sin(double(m_fDirection));
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i].x, y = corners[i].y;
        corners[i] =
            Tensa::Vector3f(float(m_Position.x + (c * x - s * y)), float(m_Position.y + (s * x + c * y)), m_Position.z);
    }
}

float CDxfTrafficLight::GetPlanTime() const
{
    float t = m_fT0 + g_LibSettings.m_fActTime;
    // Folds the time into the cycle: with limits 0 and 20, a sum of 50 s becomes 10 s. The test
    // avoids a period of zero, as before the first UpdateTMinMax, when both limits are 0 and the
    // time passes through unfolded.
    if (std::fabs(m_fTMax - m_fTMin) > 0.001f)
        t = float(Tensa::AdjustPeriodic(double(t) - m_fTMin, double(m_fTMax) - m_fTMin) + m_fTMin);
    return t;
}

void CDxfTrafficLight::DrawTrafficLight(DrawContext& dc, bool filled)
{
    Tensa::Vector3f corners[4];
    GetCorners(corners);
    dc.DrawPolygon(4, corners, 0);
    const float t = GetPlanTime();
    // Raises the lamps off the plane of the frame. The shift stays in the matrix, so a caller must
    // push before and pop after this call.
    dc.TranslateZLocal(kLampLift);
    // Without a valid plan the head is a bare frame with no lamps.
    if (m_nTLIndex < 0 || static_cast<size_t>(m_nTLIndex) >= m_AllTrafficLights.size()) return;
    int state = -1;
    // A time that falls in a gap between phases leaves -1, which shows every lamp in its dark
    // colour.
    if (!IsLightOn(m_AllTrafficLights[static_cast<size_t>(m_nTLIndex)].m_Phases, t, state)) state = -1;
    const bool copy = GetRasterOp(dc) == kRopCopyPen;
    float y = 0.0f;
    for (int lamp = 0; lamp < 3; ++lamp) {
        if (!(m_nDrawMode & (1 << lamp))) continue;
        // In other raster modes the lamps keep the pen and brush already in force.
        if (copy) {
            const uint32_t colour = kRgb[lamp][state >= 0 && LampLit(lamp, state, t) ? 0 : 1];
            if (filled)
                dc.SetBrush(BrushStyle{0, 0, colour});
            else
                dc.SetPen(PenStyle{0, 0, colour});
        }
        DrawLogicCircle(dc, Tensa::Vector3f(0, y, 0), m_fPointSize, filled);
        // Reached only for lamps that are present, so the others close up: with red and green
        // alone, green sits one step below red.
        y -= kLampStep * m_fPointSize;
    }
}

void CDxfTrafficLight::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState&)
{
    m_nFillStyle = 0;
    // Must come before drawing, because GetPlanTime reads the limits.
    if (m_bTMinMaxDirty) UpdateTMinMax();
    bool filled = PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0);
    dc.PushMatrix();
    dc.TranslateLocal(m_Position);
    dc.RotateZLocal(m_fDirection);
    DrawTrafficLight(dc, filled);
    dc.PopMatrix();

    // Set up again because drawing the first head may have left a lamp's colour in the pen or
    // brush.
    filled = PreDraw(dc, ctx.m_crColor, ctx.m_crFillColor, 0);
    dc.PushMatrix();
    dc.TranslateLocal(m_Position);
    // The upright head stands over the top edge of the flat one, and the quarter turn about x
    // makes its y axis point up. Its top lamp is centred 3 units above the position; with size 0.2
    // and three lamps the head spans 1.76 to 3.24.
    dc.TranslateZLocal(kUprightHeight);
    dc.RotateZLocal(m_fDirection);
    dc.TranslateYLocal(TLIGHT_FRAME * m_fPointSize);
    dc.RotateXLocal(1.5707964f);
    DrawTrafficLight(dc, filled);
    dc.PopMatrix();
}

bool CDxfTrafficLight::Pick(DrawContext& dc, const TravContext& ctx, const TravState&) const
{
    float d = 1e30f;
    bool hit = false;
    // Either the position point or the outline of the flat head is enough for a hit.
    if (dc.ClipPoints(1, &m_Position, sizeof(Tensa::Vector3f)) >= 0) {
        hit = true;
        if (ctx.m_pPickPoint) GetPointDist(m_Position, *ctx.m_pPickPoint, d);
    }
    Tensa::Vector3f outline[5];
    GetWorldCorners(outline);
    // The first corner is repeated to close the outline.
    outline[4] = outline[0];
    if (dc.ClipPolyline(5, outline, sizeof(Tensa::Vector3f))) {
        hit = true;
        if (ctx.m_pPickPoint) GetPolylineDist(5, outline, *ctx.m_pPickPoint, d);
    }
    if (hit && ctx.m_pPicks) AddPickInfo(*ctx.m_pPicks, d);
    return hit;
}

void CDxfTrafficLight::UpdateBounds() const
{
    Tensa::Vector3f corners[4];
    GetWorldCorners(corners);
    // Starts from a fresh box, since extending the old one would keep areas the light has left.
    m_bounds = Tensa::AxisAlignedBox3f();
    for (const auto& c : corners) m_bounds.Extend(c);
    m_nFlags |= FlagBoundsValid;
}

size_t CDxfTrafficLight::GetGrips(util::PodVector<Grip>& grips)
{
    Tensa::Vector3f corners[4];
    GetWorldCorners(corners);
    for (int i = 0; i < 4; ++i) {
        Grip grip;
        grip.position = corners[i];
        grip.entity = this;
        grip.index = i;
        grips.PushBack(grip);
    }
    const double c = std::cos(double(m_fDirection)), s = std::sin(double(m_fDirection));
    // Grip 4 lies one lamp step below the position, the middle lamp of a full head, whichever
    // lamps are present. MoveGrip treats this index as a move of the whole light.
    const double y = -kLampStep * m_fPointSize;
    Grip lamp;
    lamp.position = Tensa::Vector3f(float(m_Position.x - s * y), float(m_Position.y + c * y), m_Position.z);
    lamp.entity = this;
    lamp.index = 4;
    grips.PushBack(lamp);
    return 5;
}

void CDxfTrafficLight::MoveGrip(int index, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect&,
                                uint16_t)
{
    // Corner grips resize the light about its position, which stays fixed; indices other than 0 to
    // 4 do nothing.
    const Tensa::Vector3f d = moved - current;
    if (index == 4) {
        Translate(d);
        return;
    }
    if (index < 0 || index > 3) return;
    Tensa::Vector3f corners[4];
    GetCorners(corners);
    const double c = std::cos(double(m_fDirection)), s = std::sin(double(m_fDirection));
    // Turns the drag back by the light's direction, so the new corner can be compared with the
    // unrotated frame.
    const float nx = corners[index].x + float(c * d.x + s * d.y);
    const float ny = corners[index].y + float(-s * d.x + c * d.y);
    const float size = m_fPointSize;
    auto ratio = [](float v, float divisor) { return std::fabs(divisor) > 0.001f ? v / divisor : 1.0f; };
    float sx = 1.0f, sy = 1.0f;
    // The sign tells which edge the corner is now measured against, which also keeps the ratio
    // positive when it crosses the centre. Values within 0.001 of zero leave the ratio at 1.
    if (nx > 0.001f)
        sx = ratio(nx, TLIGHT_FRAME * size);
    else if (nx < -0.001f)
        sx = ratio(nx, -TLIGHT_FRAME * size);
    if (ny > 0.001f)
        sy = ratio(ny, TLIGHT_FRAME * size);
    else if (ny < -0.001f)
        sy = ratio(ny, -(StackLength() + TLIGHT_FRAME) * size);
    // The larger ratio wins and the proportions stay. With size 0.2, moving corner 0 from (0.24,
    // 0.24) to (0.36, 0.24) gives ratios 1.5 and 1, so the size becomes 0.3.
    m_fPointSize = size * std::max(sx, sy);
    BoundsChanged();
}

void CDxfTrafficLight::GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const
{
    if (mode == SnapInsertion) points.PushBack(m_Position);
}

void CDxfTrafficLight::Translate(const Tensa::Vector3f& offset)
{
    m_Position = m_Position + offset;
    BoundsChanged();
}

void CDxfTrafficLight::Transform3D(const Tensa::AffineTransformation3d& transform, int)
{
    const Tensa::Matrix3d& m = transform.matrix;
    // The matrix's first column is the image of the x axis, and its angle is the turn about z: a
    // quarter turn has 0 and 1 there and adds pi/2. The point size is not scaled.
    m_fDirection += float(MyAtan2(double(float(m(1, 0))), double(float(m(0, 0)))));
    m_Position = Tensa::Vector3f(transform.Transform(Tensa::Vector3d(m_Position)));
    BoundsChanged();
}

// The data after the base class's part is a run of one-byte tags, each followed by its value, and
// tag 0 ends it. Reading accepts the tags in any order, and a member whose tag is absent keeps its
// current value.
void CDxfTrafficLight::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << uint8_t(1);
        fw::operator<<(ar, m_Position);
        // A size of 0.2 is left out and comes back from the member's initial value, so changing
        // that default would change the size of stored lights.
        if (m_fPointSize != 0.2f) ar << uint8_t(2) << m_fPointSize;
        // The shared offset is written with each light; on loading, the last one read applies to
        // all.
        ar << uint8_t(7) << m_fT0;
        ar << uint8_t(8) << m_fDirection;
        ar << uint8_t(9) << m_nTLIndex;
        ar << uint8_t(10) << m_nDrawMode;
        ar << uint8_t(0);
        return;
    }
    const uint32_t schema = ar.GetObjectSchema();
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        switch (tag) {
        case 0:
            // The cycle limits are not stored, so they are rebuilt once the plan index has been
            // read.
            UpdateTMinMax();
            BoundsChanged();
            return;
        case 1: fw::operator>>(ar, m_Position); break;
        case 2: ar >> m_fPointSize; break;
        case 3: {
            uint32_t skipped = 0;
            ar >> skipped;
            break;
        }
        case 4:
        case 5:
        case 6: {
            // Lists of an earlier form of the light, read and dropped.
            uint32_t n = 0;
            ar >> n;
            // Entries take 8 or 12 bytes depending on the schema and are skipped as 4-byte words:
            // three entries of 12 bytes make 9 words. The 64-bit product cannot wrap, and the
            // length is checked before the loop starts.
            const uint64_t record = schema == 0 ? 8 : 12;
            if (!ar.CanRead(uint64_t(n) * record)) ar.Fail(fw::ArchiveException::endOfFile);
            for (uint64_t i = 0; i < uint64_t(n) * record / 4; ++i) {
                uint32_t word = 0;
                ar >> word;
            }
            break;
        }
        case 7: ar >> m_fT0; break;
        case 8: ar >> m_fDirection; break;
        case 9: ar >> m_nTLIndex; break;
        case 10: ar >> m_nDrawMode; break;
        // Tags carry no length, so an unknown one cannot be skipped and the read fails.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

} // namespace Zeichna
