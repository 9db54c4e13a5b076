/*
 * Draws one vehicle pose for the plan view. DrawCarAtPosition is the entry: it picks the
 * photograph, the time-dependent drawing, the body drawing or the impact outline, in that order of
 * preference, and hands over to DrawCarDrawing or DrawCarImpactOutline. Those place the body and
 * then add wheels and a direction line, DrawCarDrawing also the drawbar, hitch and
 * centre-of-gravity circle. On the screen the pose sits on the context's matrix stack, while the
 * DXF writer gets the same pose as an explicit transform, so a change to one needs the same change
 * to the other. The pen is shared state: helpers draw with whatever their caller set last.
 */
#include "program/windows/planview/CarDrawing.h"

#include "platform/gdi/DC.h"
#include "platform/tensa/Matrix3.h"
#include "program/core/RefreshParams.h"
#include "program/core/RasterImages.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/windows/planview/CarDrawList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/interchange/DxfWriter.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace {

enum CarType : uint16_t {
    kWall = 2,
    kTree = 3,
    kTurntableTrailer = 6,
    kSemitrailer = 7,
    kOccupant = 8,
    kTrailerLoad = 10,
    kPedestrian = 11,
};

constexpr uint32_t kBitTimeDrawings = 1u << 3;
constexpr uint32_t kBitNoFill = 1u << 29;
constexpr uint32_t kBlack = 0;
constexpr float kCouplingRadius = 0.1f; // [m]
constexpr float kCogRadius = 0.15f;     // [m]
constexpr double kCrossBarHalf = 0.15;  // [m]

// Without refresh parameters the mode reads as 0, so the display bits tested here count as
// switched off.
uint32_t RefreshMode()
{
    return g_pRefreshParams ? g_pRefreshParams->m_RefreshMode : 0;
}

bool NoFill()
{
    return (RefreshMode() & kBitNoFill) != 0;
}

void SolidPen(Zeichna::DrawContext& dc, uint32_t color)
{
    dc.SetPen(Zeichna::PenStyle{0, 0, color});
}

void Line(Zeichna::DxfWriter* writer, const Tensa::AffineTransformation3d& t, const Tensa::Vector3d& a,
          const Tensa::Vector3d& b, uint32_t color)
{
    DXFLineWithTransform(writer, t, float(a.x), float(a.y), float(a.z), float(b.x), float(b.y), float(b.z), color);
}

// Lamps of a vehicle driven by recorder data, from the step's status word.
void SetLampFills(const CCar& car, Zeichna::CDxfDraw& drawing, uint16_t status)
{
    if (!car.m_bUdsCar) return;
    // The switches pass false as well as true, because one drawing serves many poses and would
    // otherwise keep the lamps of the step drawn before.
    drawing.SetSolidFill(20, (status & 0x1) != 0);
    drawing.SetSolidFill(41, (status & 0x2) != 0);
    drawing.SetSolidFill(40, (status & 0x4) != 0);
    // Any of the low four bits fills 50: status 0x2 fills 41 and 50, status 0x8 fills 50 alone.
    drawing.SetSolidFill(50, (status & 0xF) != 0);
}

// Works in the vehicle frame at ground level: the caller must have lowered the matrix by the
// centre-of-gravity height, and pose must describe the same frame for the writer. Expects steer to
// be non-null with an entry for each wheel drawn. Leaves the black pen set.
void DrawWheels(const CCar& car, Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer,
                const Tensa::AffineTransformation3d& pose, const double* steer, const Tensa::Vector3d* wheelPoints)
{
    SolidPen(dc, kBlack);
    const int wheels = std::min<int>(car.m_nWheels, kMaxWheels);
    for (int i = 0; i < wheels; ++i) {
        const double a = steer[i];
        // Radii are stored per axle, two wheels to an entry: wheels 4 and 5 both read entry 2.
        const double r = car.m_dTireRadius[i / 2];
        const double w = car.m_WheelData[i].tireWidth / 2;
        const double xi = car.m_dWheelX[i], yi = car.m_dWheelY[i];
        double cx, cy, ax = 0.0, ay = 1.0;
        if (car.m_nType == kTurntableTrailer && i < 2) {
            // The axle turns with the drawbar.
            cx = xi - std::sin(a) * yi;
            // The wheel swings about the axle's centre (xi, 0): with yi = 1 and a at 90 degrees it
            // lands at (xi - 1, 0). The stored wheel offsets are not applied to this axle.
            cy = std::cos(a) * yi;
            ax = -std::sin(a);
            ay = std::cos(a);
        } else {
            cx = xi + (wheelPoints ? wheelPoints[i].x : 0.0);
            cy = yi + (wheelPoints ? wheelPoints[i].y : 0.0);
        }
        DrawWheelRect(dc, writer, pose, cx, cy, r, w, a);
        if (car.m_WheelData[i].twinTires) {
            // The second tyre is shifted along the axle, even wheels towards -y and odd ones
            // towards +y. A spacing of 0.3 on an unturned axle puts the twin of wheel 0 at cy -
            // 0.3 and that of wheel 1 at cy + 0.3.
            const double s = (i % 2 == 0 ? -1.0 : 1.0) * car.m_WheelData[i].twinSpacing;
            DrawWheelRect(dc, writer, pose, cx + s * ax, cy + s * ay, r, w, a);
        }
    }
}

// Draws the drawbar as a triangle: A and B lie on the first axle at 0.7 of the wheels' lateral
// distance, C is the coupling point. Unturned, with wheelY 1.0, no lateral offset and a length of
// 2, that gives A (x0, 0.7), B (x0, -0.7) and C (x0 + 2, 0). Screen lines use the pen DrawWheels
// left behind.
void DrawDrawbar(const CCar& car, Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer,
                 const Tensa::AffineTransformation3d& pose, const double* steer)
{
    const double a = steer[0], k = 0.7 * car.m_dWheelY[0], h = car.m_dHitchHeight, e = car.m_dEyeLateral;
    const double L = car.m_dDrawbarLength, x0 = car.m_dWheelX[0];
    const double s = std::sin(a), c = std::cos(a);
    const Tensa::Vector3d A(x0 - k * s - e * s, k * c + e * c, h);
    const Tensa::Vector3d B(x0 + k * s - e * s, -k * c + e * c, h);
    Tensa::Vector3d C(x0 + L, e, h);
    if (car.m_nType == kTurntableTrailer) {
        // Along the unit normal of AB that points forward.
        Tensa::Vector3d normal(A.y - B.y, B.x - A.x, 0.0);
        const double length = normal.Length();
        // With wheelY at 0, A and B coincide; the guard avoids a division by zero and C then stays
        // on the axle.
        if (length > 0.0) normal /= length;
        // The sign of the normal depends on the order of A and B, so it is flipped where needed to
        // keep C ahead of the axle.
        if (normal.x < 0.0) normal = -normal;
        C = (A + B) * 0.5 + normal * L;
    }
    // Semitrailers and trailer loads have no triangle, but their coupling circle is still drawn
    // below.
    if (car.m_nType != kSemitrailer && car.m_nType != kTrailerLoad) {
        if (writer) {
            Line(writer, pose, A, B, 0);
            Line(writer, pose, A, C, 0);
            Line(writer, pose, B, C, 0);
        } else {
            dc.DrawLine(A, B);
            dc.DrawLine(A, C);
            dc.DrawLine(B, C);
        }
    }
    Zeichna::DrawLogicCircle(dc, Tensa::Vector3f(float(C.x), float(C.y), float(C.z)), kCouplingRadius, false);
}

// Draws the towing vehicle's hitch from its rear edge, using the trailer's lateral offset, height
// and overhang so that both sides meet. The long bar ends 0.15 m beyond the cross bar: an overhang
// of 0.5 puts the cross bar at P.x - 0.5 and the end at P.x - 0.65, an overhang of -0.3 puts them
// at P.x + 0.3 and P.x + 0.45.
void DrawHitch(const CCar& car, const CCar& trailer, Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer,
               const Tensa::AffineTransformation3d& pose)
{
    const double front = car.m_dWheelX[0] + car.m_dFrontOverhang;
    const Tensa::Vector3d P(front - car.m_dLength, trailer.m_dHitchLateral, trailer.m_dHitchHeight);
    const double o = trailer.m_dHitchOverhang;
    const double s = o < 0.0 ? -1.0 : 1.0;
    const Tensa::Vector3d end(P.x - s * (std::fabs(o) + kCrossBarHalf), P.y, P.z);
    const Tensa::Vector3d barA(P.x - o, P.y - kCrossBarHalf, P.z), barB(P.x - o, P.y + kCrossBarHalf, P.z);
    if (writer) {
        const uint32_t color = dc.GetPenColor() & 0xFFFFFF;
        Line(writer, pose, P, end, color);
        Line(writer, pose, barA, barB, color);
    } else {
        dc.DrawLine(P, end);
        dc.DrawLine(barA, barB);
    }
}

// Folds both index ranges onto the vehicle table: 3 and 35 both give vehicle 3. A negative index
// or one beyond the table gives null, which the callers take as nothing to draw.
const CCar* CarOf(int index)
{
    const int v = index < kImpactOutlineIndex ? index : index - kImpactOutlineIndex;
    return v >= 0 && v < kCarTableSize ? &g_Cars[v] : nullptr;
}

} // namespace

bool IsPointNear(const Tensa::Vector3d& a, const Tensa::Vector3d& b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

void DrawWheelRect(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, const Tensa::AffineTransformation3d& transform,
                   double x, double y, double r, double w, double a)
{
    const double c = std::cos(a), s = std::sin(a);
    // Along the rolling direction (c, s) and across it (-s, c).
    const Tensa::Vector2d corners[4] = {
        {x - r * c + w * s, y - r * s - w * c},
        {x + r * c + w * s, y + r * s - w * c},
        {x + r * c - w * s, y + r * s + w * c},
        {x - r * c - w * s, y - r * s + w * c},
    };
    if (writer) {
        const uint32_t color = dc.GetPenColor() & 0xFFFFFF;
        // The corners run round the rectangle, so neighbours form the sides and the modulo closes
        // it from corner 3 to corner 0. The wheel cross below relies on the same order, with 0-2
        // and 1-3 as diagonals.
        for (int k = 0; k < 4; ++k) {
            const Tensa::Vector2d& p = corners[k];
            const Tensa::Vector2d& q = corners[(k + 1) % 4];
            Line(writer, transform, {p.x, p.y, 0.0}, {q.x, q.y, 0.0}, color);
        }
        return;
    }
    dc.DrawPolyline(4, corners, 0.0, true);
    if (g_pRefreshParams && g_pRefreshParams->m_bDrawWheelCross) {
        dc.DrawLine(corners[0], corners[2], 0.0);
        dc.DrawLine(corners[1], corners[3], 0.0);
    }
}

void SetCarBitmapCorners(C2DCarBitmap& photo, int index, const Tensa::Vector3d& pos, const Tensa::Vector3d& phi)
{
    const CCar* car = CarOf(index);
    if (!car) return;
    Zeichna::CTextureEntry* texture = photo.GetTexture();
    // At least 1, so that a missing or empty texture does not divide by zero; without a texture b
    // is 0 and the corners collapse onto the centre line.
    const double pw = std::max(texture ? texture->GetDibWidth() : 0, 1);
    // Half the photograph's breadth in metres, at the scale that fits its width to the vehicle's
    // length. A vehicle of 4.5 m with 900 by 400 pixels gives 4.5 * 0.5 / 900 * 400 = 1.0 m. The
    // height is taken absolute because a top-down DIB has a negative one.
    const double b = car->m_dLength * 0.5 / pw * (texture ? std::abs(texture->GetDibHeight()) : 0);
    const double front = car->m_dWheelX[0] + car->m_dFrontOverhang, rear = front - car->m_dLength;
    Tensa::Matrix3d R;
    R.RotZYX(phi.x, phi.y, phi.z);
    // pos is the centre of gravity, so the ground point lies its height below along the vehicle's
    // own vertical axis, which tilts with roll and pitch.
    const Tensa::Vector3d origin = pos + R * Tensa::Vector3d(0, 0, -car->m_dCogHeight);
    const Tensa::Vector3d corners[4] = {{rear, b, 0}, {front, b, 0}, {front, -b, 0}, {rear, -b, 0}};
    for (int k = 0; k < 4; ++k) {
        const Tensa::Vector3d p = origin + R * corners[k];
        photo.m_Corners[k] = {static_cast<float>(p.x), static_cast<float>(p.y)};
    }
}

// Draws body, running gear, direction line and centre circle in two nested frames: the outer has
// its origin at the centre of gravity, the inner lies the centre-of-gravity height lower, where
// body and wheels are defined. skipBody leaves out the body when the photograph already shows it;
// a null drawing does the same.
void DrawCarDrawing(Zeichna::CDxfDraw* drawing, Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer,
                    const Tensa::Vector3d& pos, const Tensa::Vector3d& phi, const Tensa::Vector3d& dir,
                    const double* steer, uint16_t kind, int index, bool recolour, const CarWheelState*,
                    const Tensa::Vector3d* wheelPoints, int secondary, bool skipBody)
{
    const CCar* found = CarOf(index);
    if (!found) return;
    const CCar& car = *found;
    // Stands in for a null steer, because DrawWheels and DrawDrawbar index the array without a
    // test.
    static const double noSteer[kCarPoseWheels] = {};
    if (!steer) steer = noSteer;

    // The kind goes before secondary: an optimiser pose takes its target colour even if it is also
    // marked secondary.
    const uint32_t c = kind == kCarPoseIntermediate ? car.m_TargetLabelColor
                       : kind == kCarPoseRest       ? car.m_RestTargetLabelColor
                       : secondary                  ? car.m_Colors[1]
                                                    : car.m_Colors[0];
    const double h = car.m_dCogHeight;

    dc.PushMatrix();
    dc.TranslateLocal(float(pos.x), float(pos.y), float(pos.z));
    dc.RotateZLocal(float(phi.z));
    dc.RotateYLocal(float(phi.y));
    dc.RotateXLocal(float(phi.x));
    dc.PushMatrix();
    dc.TranslateZLocal(float(-h));

    Tensa::Matrix3d R;
    R.RotZYX(phi.x, phi.y, phi.z);
    // The inner frame once more as a transform for the writer: the same rotation, with the origin
    // lowered by h along the vehicle's own vertical.
    const Tensa::AffineTransformation3d pose(R, pos + R * Tensa::Vector3d(0, 0, -h));

    if (!skipBody && drawing) {
        if (writer) {
            writer->AddDrawing(drawing, 0, &pose);
        } else {
            // The body drawing is shared by the vehicle's poses, so its colours are set again
            // before each of these draws; otherwise a stored step would appear in the colour of
            // the pose drawn before it.
            if (recolour)
                SetCarDrawingColors(*drawing, secondary ? car.m_Colors[1] : car.m_Colors[0], NoFill() ? 0 : 1);
            const bool target = kind == kCarPoseIntermediate || kind == kCarPoseRest;
            drawing->Draw2D(dc, 12u | (NoFill() ? 1u : 0u), target ? &c : nullptr);
        }
    }
    if (kind == 0 && !writer && g_pRefreshParams) {
        if (g_pRefreshParams->m_bShowRurovDetectShape) car.DrawRurovDetectShape(dc);
        if (g_pRefreshParams->m_bDrawSensorPos && !secondary) {
            SolidPen(dc, c);
            car.DrawSensorPos(dc);
        }
    }

    const uint16_t type = car.m_nType;
    const bool noRunningGear = type == kWall || type == kTree || type == kOccupant || type == kPedestrian;
    if (!noRunningGear) {
        // Must come before drawbar and hitch: both use the black pen set here, and DrawHitch reads
        // its colour back for the writer.
        DrawWheels(car, dc, writer, pose, steer, wheelPoints);
        if (car.IsTrailer()) DrawDrawbar(car, dc, writer, pose, steer);
        if (const CCar* trailer = LinkedCar(&car, car.m_nTowedTrailer)) DrawHitch(car, *trailer, dc, writer, pose);
    }

    dc.PopMatrix();
    // The matrix still turns by the pose, so the world direction is first turned back into the
    // vehicle frame. Normalised, the line is 1 m long whatever the speed.
    Tensa::Vector3d d = R.TransposeTimes(dir);
    const double length = d.Length();
    if (length > 0.0) {
        d /= length;
    } else {
        // A vehicle at rest has no direction, so the course of its start velocity is used,
        // relative to the yaw: a start course of 90 degrees at a yaw of 30 degrees gives 60
        // degrees in the vehicle frame.
        const double course = std::atan2(car.m_AxleData.startVel.y, car.m_AxleData.startVel.x) - phi.z;
        d = Tensa::Vector3d(std::cos(course), std::sin(course), 0.0);
    }
    SolidPen(dc, kBlack);
    if (writer)
        Line(writer, pose, {0, 0, 0}, d, c);
    else
        dc.DrawLine(Tensa::Vector3d(0, 0, 0), d);

    SolidPen(dc, c);
    if (type != kWall && type != kTree) Zeichna::DrawLogicCircle(dc, Tensa::Vector3f(0, 0, 0), kCogRadius, false);
    dc.PopMatrix();
}

// Draws the impact position flat on the ground: height, roll and pitch are ignored, and only x, y
// and yaw place the body. After the matrix is popped, the direction line and the wheels are
// computed directly in world coordinates.
void DrawCarImpactOutline(Zeichna::CDxfDraw* drawing, Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, float x,
                          float y, float, float, float, float yaw, float dx, float dy, float, const double* steer,
                          uint16_t, int index)
{
    const CCar* found = CarOf(index);
    if (!found) return;
    const CCar& car = *found;
    static const double noSteer[kCarPoseWheels] = {};
    if (!steer) steer = noSteer;
    const uint32_t impact = car.m_Colors[2];

    dc.PushMatrix();
    dc.TranslateLocal(x, y, 0.0f);
    dc.RotateZLocal(yaw);
    if (drawing) {
        if (writer) {
            Tensa::Matrix3d R;
            R.RotZYX(0.0, 0.0, double(yaw));
            const Tensa::AffineTransformation3d t(R, Tensa::Vector3d(x, y, 0.0));
            writer->AddDrawing(drawing, 0, &t);
        } else {
            SetCarDrawingColors(*drawing, impact, 0);
            drawing->Draw2D(dc, 12u | (NoFill() ? 1u : 0u));
        }
    }
    dc.PopMatrix();

    Tensa::Vector2d d(dx, dy);
    const double length = d.Length();
    // A zero direction stays zero and the line shrinks to a point; unlike DrawCarDrawing there is
    // no fallback to the start velocity.
    if (length > 0.0) d /= length;
    const Tensa::Vector3d from(x, y, 0.0), to(x + d.x, y + d.y, 0.0);
    SolidPen(dc, impact);
    const Tensa::AffineTransformation3d none;
    if (writer)
        Line(writer, none, from, to, impact);
    else
        dc.DrawLine(from, to);

    const uint16_t type = car.m_nType;
    if (type == kWall || type == kTree || type == kOccupant || type == kPedestrian) return;
    SolidPen(dc, kBlack);
    const double c = std::cos(yaw), s = std::sin(yaw);
    const int wheels = std::min<int>(car.m_nWheels, kMaxWheels);
    for (int i = 0; i < wheels; ++i) {
        const double xi = car.m_dWheelX[i], yi = car.m_dWheelY[i];
        // The wheel centre is turned by the yaw by hand: at 90 degrees a wheel at (1.5, 0.7) lands
        // at (x - 0.7, y + 1.5). The wheel's own angle is yaw plus steer, as no matrix adds the
        // yaw here.
        DrawWheelRect(dc, writer, none, x + xi * c - yi * s, y + xi * s + yi * c, car.m_dTireRadius[i / 2],
                      car.m_WheelData[i].tireWidth / 2, yaw + steer[i]);
    }
}

void DrawCarAtPosition(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, const Tensa::Vector3d& pos,
                       const Tensa::Vector3d& phi, const Tensa::Vector3d& dir, const double* steer, uint16_t kind,
                       int index, double time, uint16_t status, const CarWheelState* wheelStates,
                       const Tensa::Vector3d* wheelPoints, int secondary)
{
    CDC* cdc = dc.GetDC();
    if (!cdc) return;
    // While redrawing is switched off, printing still goes through.
    if (g_pRefreshParams && g_pRefreshParams->m_bNoRedraw && !cdc->IsPrinting()) return;
    const CCar* found = CarOf(index);
    if (!found) return;
    // CarOf returns a const vehicle, but lamp fills, colours and photograph corners are changed
    // while drawing, so the table entry is fetched again as mutable.
    CCar& car = g_Cars[found - g_Cars];
    static const double noSteer[kCarPoseWheels] = {};
    if (!steer) steer = noSteer;
    Zeichna::CDxfDraw* body = car.m_pDxfCar.get();

    Zeichna::CDxfDraw* timed = nullptr;
    if (RefreshMode() & kBitTimeDrawings) {
        timed = car.m_DxfTime.GetDrawingAt(time);
        // An empty time-dependent drawing counts as none, so that the body drawing appears instead
        // of nothing.
        if (timed && !timed->HasElements()) timed = nullptr;
    }
    C2DCarBitmap* photo = car.m_DxfTime.PlaceCarBitmap();
    if (photo && photo->IsLoaded()) {
        // The corners belong to the one photograph of the vehicle, so they must be set for this
        // pose before it is drawn.
        SetCarBitmapCorners(*photo, index, pos, phi);
        // The vehicle's colours do not tint its photograph.
        photo->Draw(cdc, dc, false);
        DrawCarDrawing(body, dc, writer, pos, phi, dir, steer, kind, index, false, wheelStates, wheelPoints, secondary,
                       true);
    } else if (timed) {
        // The time-dependent drawing keeps its own colours, recolour being false; only the lamps
        // follow the step.
        SetLampFills(car, *timed, status);
        DrawCarDrawing(timed, dc, writer, pos, phi, dir, steer, kind, index, false, wheelStates, wheelPoints, secondary,
                       false);
    } else if (index < kImpactOutlineIndex) {
        if (body) SetLampFills(car, *body, status);
        DrawCarDrawing(body, dc, writer, pos, phi, dir, steer, kind, index, true, wheelStates, wheelPoints, secondary,
                       false);
    } else {
        DrawCarImpactOutline(body, dc, writer, float(pos.x), float(pos.y), float(pos.z), float(phi.x), float(phi.y),
                             float(phi.z), float(dir.x), float(dir.y), float(dir.z), steer, kind, index);
    }
}
