/*
 * Creates lines, circles and arcs from plain coordinates, and breaks existing arcs and circles up
 * into polylines. The conversions read a curve through the shared table g_curveAccess and send its
 * segments one by one to AppendToLine. A segment flagged kNewPolyline starts a line, and each
 * later one extends the last line in the main block. No other line may therefore be added between
 * the first and last segment of a curve.
 */
#include "zeichna/document/DxfDraw.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/Entity.h"

#include <cmath>

namespace Zeichna {

namespace {

// Travels inside the style argument of AppendToLine and is taken out before the style is stored on
// the line.
constexpr uint16_t kNewPolyline = 0x80;
// Clears bits 3 to 6 and keeps the rest: style 0x1A becomes 0x02.
constexpr uint16_t kKeepWithoutLineEnds = 0xFF87;
// Arcs are stepped by this angle; an arc that ends before its start runs
// on by this value, which the library has always used for a full turn.
constexpr double kArcStep = 0.09;
constexpr double kArcTurn = 6.283184;
// Circles are stepped in single precision by π/32.
constexpr float kCircleStep = 0.09817477f;
constexpr double kTwoPi = 6.283185307179586;

// This function and the two after it cast without a check, so callers first test the entity
// against arcClass or circleClass. Whoever replaces the table must keep each class and its
// functions matched.
void GetArc(const Entity& e, Tensa::Vector3f& centre, float& radius, double& start, double& end)
{
    const auto& arc = static_cast<const CDxfArc&>(e);
    centre = arc.GetCenter();
    radius = arc.GetRadius();
    start = arc.GetStartAngle();
    end = arc.GetEndAngle();
}

void GetCircleCorners(const Entity& e, Tensa::Vector3f& p1, Tensa::Vector3f& p2)
{
    const auto& circle = static_cast<const CDxfCircle&>(e);
    p1 = circle.GetP1();
    p2 = circle.GetP2();
}

Tensa::Vector3f GetCircleWorldPoint(const Entity& e, double angle)
{
    return static_cast<const CDxfCircle&>(e).GetWorldPoint(angle);
}

// Set before any code runs, so that it holds without a start-up call.
constinit CDxfDraw::CurveAccess g_curveAccess{CDxfArc::GetThisClass(), CDxfCircle::GetThisClass(), GetArc,
                                              GetCircleCorners, GetCircleWorldPoint};

// Compares class pointers for equality, so an object of a derived class does not match. A null
// entity or class gives false.
bool IsClass(const Entity* entity, const fw::CRuntimeClass* cls)
{
    return entity && cls && entity->GetRuntimeClass() == cls;
}

std::wstring LayerNameOf(const Entity& entity)
{
    const Layer* layer = entity.GetLayer();
    return layer ? layer->GetName() : std::wstring();
}

} // namespace

// Replaces the table for all drawings at once, since there is only one.
void CDxfDraw::SetCurveAccess(const CurveAccess& access)
{
    g_curveAccess = access;
}

const CDxfDraw::CurveAccess& CDxfDraw::GetCurveAccess()
{
    return g_curveAccess;
}

// When a line is extended, only the second point, the bulge and checkClosed have an effect;
// colours, style, widths, group and layer stay those of the existing line. The first point is
// ignored as well, because the line is expected to end there already.
void CDxfDraw::AppendToLine(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t color, uint16_t style,
                            uint16_t group, float bulge, float leftWidth, float rightWidth, uint32_t fillColor,
                            uint16_t fillStyle, const wchar_t* layerName, int fillWithLineColor, int checkClosed)
{
    const Tensa::Vector3f first(x1, y1, z1), second(x2, y2, z2);
    Block* main = GetMainBlock();
    if (style & kNewPolyline) {
        style = static_cast<uint16_t>(style & ~kNewPolyline);
    } else {
        // The search runs from the end, so the line added last is extended even when texts or
        // circles follow it. If the block has no line, control falls through and a new one is
        // created from both points.
        for (size_t i = main->GetNumEntities(); i-- > 0;) {
            if (!IsExactClass(main->GetEntity(i), "CDxfLine")) continue;
            auto* last = static_cast<CDxfLine*>(main->GetEntity(i));
            last->AddPoint(second, bulge);
            if (checkClosed) last->CheckClosed();
            return;
        }
    }
    const util::ref_ptr<CDxfLine> line(new CDxfLine);
    line->SetColor(color);
    line->SetStyle(style);
    line->SetFillColor(fillWithLineColor ? color : fillColor);
    line->SetFillStyle(CDxfObject::FromOldFillStyle(fillStyle));
    line->SetGroupNr(group);
    // A null name becomes an empty one, because a std::wstring must not be built from a null
    // pointer.
    line->SetLayer(GetOrCreateLayer(std::wstring(layerName ? layerName : L"")));
    // Any non-zero width turns the 3D polyline setting off; with both widths zero it stays as the
    // constructor left it.
    if (leftWidth != 0.0f || rightWidth != 0.0f) line->SetPolyline3D(false);
    line->SetLeftWidth(leftWidth);
    line->SetRightWidth(rightWidth);
    line->AddPoint(first, bulge);
    line->AddPoint(second, bulge);
    if (checkClosed) line->CheckClosed();
    // Reads the style back from the object, so it has to come after SetStyle.
    ReplaceLineStyleWithLinetype(line.get());
    PrepareEntity(line.get());
    main->AddEntity(line.get());
}

void CDxfDraw::AppendToCircle(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t color,
                              uint16_t style, uint16_t group, const wchar_t* layerName)
{
    const util::ref_ptr<CDxfCircle> circle(new CDxfCircle);
    circle->SetColor(color);
    circle->SetStyle(style);
    circle->SetGroupNr(group);
    circle->Set2P(Tensa::Vector3f(x1, y1, z1), Tensa::Vector3f(x2, y2, z2));
    circle->SetLayer(GetOrCreateLayer(std::wstring(layerName ? layerName : L"")));
    ReplaceLineStyleWithLinetype(circle.get());
    PrepareEntity(circle.get());
    GetMainBlock()->AddEntity(circle.get());
}

void CDxfDraw::AppendToArc(float x, float y, float z, float radius, float start, float end, uint32_t color,
                           uint16_t style, uint16_t group, const wchar_t* layerName)
{
    const util::ref_ptr<CDxfArc> arc(new CDxfArc);
    arc->SetColor(color);
    arc->SetStyle(style);
    arc->SetGroupNr(group);
    arc->SetCenter(Tensa::Vector3f(x, y, z));
    arc->SetStartAngle(start);
    arc->SetEndAngle(end);
    arc->SetRadius(radius);
    arc->SetLayer(GetOrCreateLayer(std::wstring(layerName ? layerName : L"")));
    ReplaceLineStyleWithLinetype(arc.get());
    PrepareEntity(arc.get());
    GetMainBlock()->AddEntity(arc.get());
}

// Finds the n-th match counted from 0, where entities that do not match use up no number. In a
// drawing of line, text, line, n = 1 returns the third entity. A negative n, or one past the last
// match, gives null.
CDxfLine* CDxfDraw::GetLineObj(int n, bool selectedOnly) const
{
    if (n < 0) return nullptr;
    for (const auto& e : GetEntities()) {
        if (!IsExactClass(e.get(), "CDxfLine") || (selectedOnly && !e->IsSelected())) continue;
        if (n-- == 0) return static_cast<CDxfLine*>(e.get());
    }
    return nullptr;
}

void CDxfDraw::RemoveAllOfClass(const fw::CRuntimeClass* cls)
{
    Block* main = GetMainBlock();
    for (size_t i = main->GetNumEntities(); i-- > 0;)
        if (IsClass(main->GetEntity(i), cls)) RemoveEntity(i);
}

void CDxfDraw::ConvertArcs2Polys()
{
    const CurveAccess access = g_curveAccess;
    if (!access.arcClass || !access.getArc) return;
    // The count is fixed before the loop, so the polylines added at the end are not visited. The
    // arcs are removed in one pass afterwards, which keeps the indices steady meanwhile.
    const size_t count = static_cast<size_t>(GetNumEntities());
    for (size_t i = 0; i < count; ++i) {
        const Entity* arc = GetEntity(i);
        if (!IsClass(arc, access.arcClass)) continue;
        Tensa::Vector3f centre;
        float radius = 0.0f;
        double a = 0.0, b = 0.0;
        access.getArc(*arc, centre, radius, a, b);
        // An infinite or NaN angle cannot be brought into range by the steps below, so no segments
        // are made for it.
        if (!std::isfinite(a) || !std::isfinite(b)) continue;
        // An arc from 6.0 to 0.5 crosses the zero angle: its end becomes 6.783184, which leaves a
        // sweep of about 0.78.
        if (a > b) b += kArcTurn;
        // Angles stored unchanged by older data may lie many turns out or
        // apart: step from within one turn and at most one turn far, so that
        // the steps advance and their number stays bounded.
        if (std::fabs(a) > 2 * kTwoPi) {
            // Both angles move by the same whole turns, so the sweep is unchanged. For a = 20,
            // floor gives 3 turns and a becomes about 1.15; for a = -20 it gives -4 turns and a
            // becomes about 5.13.
            const double turns = std::floor(a / kTwoPi) * kTwoPi;
            a -= turns;
            b -= turns;
        }
        if (b - a > kTwoPi) b = a + kTwoPi;
        const auto* object = static_cast<const CDxfObject*>(arc);
        const uint32_t color = arc->GetColor();
        const uint16_t style = object->GetStyle();
        const uint16_t group = object->GetGroupNr();
        const std::wstring layer = LayerNameOf(*arc);
        const auto at = [&](double t) {
            return Tensa::Vector3f(static_cast<float>(centre.x + radius * std::cos(t)),
                                   static_cast<float>(centre.y + radius * std::sin(t)), 0.0f);
        };
        const auto segment = [&](const Tensa::Vector3f& p, const Tensa::Vector3f& q, uint16_t s) {
            AppendToLine(p.x, p.y, p.z, q.x, q.y, q.z, color, s, group, 0.0f, 0.0f, 0.0f, 0, 0, layer.c_str(), 1, 0);
        };
        Tensa::Vector3f previous = at(a);
        // A segment of no length opens the new line at the arc's start. The calls that follow add
        // only their second point.
        segment(previous, previous, static_cast<uint16_t>(style | kNewPolyline));
        // The flag is cleared even if the arc's own style has that bit set; otherwise each segment
        // would start a line of its own.
        const uint16_t following = static_cast<uint16_t>(style & ~kNewPolyline);
        for (a += kArcStep; b > a; a += kArcStep) {
            const Tensa::Vector3f p = at(a);
            segment(previous, p, following);
            previous = p;
        }
        // The loop stops short of b, so the exact end point is added here. With a sweep of 0.2 the
        // points lie at 0, 0.09, 0.18 and 0.2 from the start.
        segment(previous, at(b), following);
    }
    RemoveAllOfClass(access.arcClass);
}

void CDxfDraw::ConvertCircles2Polys()
{
    const CurveAccess access = g_curveAccess;
    if (!access.circleClass || !access.getCircleCorners) return;
    // The index advances only past entities that are not circles, because removing a circle moves
    // the next entity into its place. The polylines appended at the end are reached later and
    // stepped over.
    for (size_t i = 0; i < GetNumEntities();) {
        const util::ref_ptr<Entity> circle(GetEntity(i));
        if (!IsClass(circle.get(), access.circleClass)) {
            ++i;
            continue;
        }
        Tensa::Vector3f p1, p2;
        access.getCircleCorners(*circle, p1, p2);
        // The two points are opposite corners of the bounding box, in either order thanks to fabs.
        // Corners (0, 0) and (4, 2) give centre (2, 1) and radii 2 and 1, so an ellipse keeps its
        // shape.
        const float cx = (p1.x + p2.x) / 2.0f, cy = (p1.y + p2.y) / 2.0f;
        const float rx = std::fabs(p1.x - p2.x) / 2.0f, ry = std::fabs(p1.y - p2.y) / 2.0f;
        const auto* object = static_cast<const CDxfObject*>(circle.get());
        const uint32_t color = circle->GetColor();
        const uint16_t style = object->GetStyle();
        const uint16_t group = object->GetGroupNr();
        const auto segment = [&](const Tensa::Vector3f& p, const Tensa::Vector3f& q, uint16_t s) {
            AppendToLine(p.x, p.y, p.z, q.x, q.y, q.z, color, s, group, 0.0f, 0.0f, 0.0f, 0, 0, nullptr, 1, 0);
        };
        const Tensa::Vector3f start(cx + rx, cy, 0.0f);
        segment(start, start, static_cast<uint16_t>(style | kNewPolyline));
        const uint16_t following = static_cast<uint16_t>(style & ~kNewPolyline);
        Tensa::Vector3f previous = start;
        float t = 0.0f;
        // A full turn takes about 64 steps, the first of which, at t = 0, falls on the start point
        // again. The segment after the loop returns to the start explicitly, since checkClosed is
        // passed as 0.
        do {
            const Tensa::Vector3f p(static_cast<float>(cx + rx * std::cos(static_cast<double>(t))),
                                    static_cast<float>(cy + ry * std::sin(static_cast<double>(t))), 0.0f);
            segment(previous, p, following);
            previous = p;
            t += kCircleStep;
        } while (static_cast<double>(t) < kTwoPi);
        segment(previous, start, following);
        RemoveEntity(i);
    }
}

void CDxfDraw::ClearAllLineEndStyles()
{
    for (const auto& e : GetEntities()) {
        if (!IsExactClass(e.get(), "CDxfLine")) continue;
        auto* line = static_cast<CDxfLine*>(e.get());
        // Lines with one or two points keep their style bits unchanged.
        if (line->GetNumPoints() > 2) line->SetStyle(static_cast<uint16_t>(line->GetStyle() & kKeepWithoutLineEnds));
    }
}

// Copies the points of the first line found on the layer and ignores further ones. If the name is
// null, the layer is unknown or it holds no line, the array keeps its old contents, so a caller
// should pass an empty array to recognise that case.
void CDxfDraw::GetPolyArr(const wchar_t* layerName, util::PodVector<Tensa::Vector3f>& points) const
{
    if (!layerName) return;
    const Layer* layer = GetLayer(std::wstring(layerName));
    if (!layer) return;
    for (const auto& e : GetEntities()) {
        if (e->GetLayer() != layer || !IsExactClass(e.get(), "CDxfLine")) continue;
        const auto& found = static_cast<const CDxfLine*>(e.get())->GetPoints();
        points.Assign(found.begin(), found.end());
        return;
    }
}

} // namespace Zeichna
