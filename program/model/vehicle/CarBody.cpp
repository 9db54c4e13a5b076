/*
 * Builds the simple body of a vehicle as faces in a drawing, from its dimensions, wheel positions
 * and shape parameters. MakeBody picks a body kind from style and type, empties the drawing, lets
 * one Append function write the faces through a BodyFaceWriter and then sets up the normals. A
 * vehicle keeps two such drawings, each with a record of the inputs it was made from.
 * CreateNormalCar makes both anew, while RenewNormalCar compares the inputs and remakes only what
 * no longer matches. Whatever influences a body therefore has to be part of BodyDrawingInputs.
 */
#include "program/core/ProgramState.h"
#include "program/model/vehicle/CarBodyBuilder.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace {

enum class BodyKind { FlatOutline, Car, Truck, OpenBox, Tree, Motorcycle, ClosedBox };

// Style 1 wins over the type, so every vehicle can be drawn as a flat outline; with other styles
// the type alone decides.
BodyKind ChooseBodyKind(uint16_t style, uint16_t type)
{
    if (style == 1) return BodyKind::FlatOutline;
    switch (type) {
    case 1: return BodyKind::Truck;
    case 2:
    case 8:
    case 11: return BodyKind::OpenBox;
    case 3: return BodyKind::Tree;
    case 4: return BodyKind::Motorcycle;
    case 5:
    case 6:
    case 7:
    case 10: return BodyKind::ClosedBox;
    default: return BodyKind::Car; // cars, trams and unknown codes
    }
}

// One polyline segment of colour 0 and group 0; the first starts a new
// polyline, and each closes it when it returns to its first point.
void AppendOutlineSegment(Zeichna::CDxfDraw& d, double x1, double y1, double x2, double y2, bool first)
{
    d.AppendToLine(static_cast<float>(x1), static_cast<float>(y1), 0.0f, static_cast<float>(x2), static_cast<float>(y2),
                   0.0f, 0, first ? 0x80 : 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, nullptr, 0, 1);
}

void AppendClosedOutline(Zeichna::CDxfDraw& d, const BodyPoint* pts, int n)
{
    for (int i = 0; i < n; ++i) {
        const BodyPoint& a = pts[i];
        // The index wraps round, so the last segment ends on the first point and closes the
        // polyline.
        const BodyPoint& b = pts[(i + 1) % n];
        AppendOutlineSegment(d, a.x, a.y, b.x, b.y, i == 0);
    }
}

void AppendFlatOutline(Zeichna::CDxfDraw& d, const BodyFrame& b, double x0, bool recorderData, double dx, double dy)
{
    // W is the width divided by 51, so 25.5 * W is half the width: 1.8 gives 0.9 to each side.
    const double y = 25.5 * b.W;
    const double F = b.F + dx, R = b.R + dx;
    const BodyPoint rect[4] = {{R, -y + dy, 0}, {F, -y + dy, 0}, {F, y + dy, 0}, {R, y + dy, 0}};
    AppendClosedOutline(d, rect, 4);
    if (recorderData) {
        // This writer adds dx and dy itself, so the lamps below start from b.F and b.R and not
        // from the shifted F and R, which would move them twice.
        const BodyFaceWriter f(d, kFaceNoOutline, dx, dy);
        struct Lamp {
            uint16_t group;
            bool front;
            double y1, y2;
        };
        const Lamp lamps[8] = {
            {20, false, -y + 0.2, -y + 0.4}, {40, false, -y + 0.1, -y + 0.2}, {20, false, y - 0.4, y - 0.2},
            {41, false, y - 0.2, y - 0.1},   {50, true, -y + 0.4, -y + 0.2},  {40, true, -y + 0.2, -y + 0.1},
            {50, true, y - 0.2, y - 0.4},    {41, true, y - 0.1, y - 0.2},
        };
        for (const Lamp& l : lamps) {
            // Each lamp is a strip 0.1 deep that lies inside the outline at its end of the
            // vehicle.
            const double xs = l.front ? b.F - 0.1 : b.R, xe = l.front ? b.F : b.R + 0.1;
            f(l.group, {xs, l.y1, 0}, {xe, l.y1, 0}, {xe, l.y2, 0}, {xs, l.y2, 0});
        }
    }
    const BodyPoint arrow[3] = {{x0 + 0.3 + dx, dy, 0}, {x0 + dx, 0.2 + dy, 0}, {x0 + dx, -0.2 + dy, 0}};
    AppendClosedOutline(d, arrow, 3);
}

// Stacks a rim, a flared foot, a trunk and a round crown around the origin. With length and width
// 0.4 and height 6, the trunk radius A is 0.2 and the crown radius is min(1.5, 1.0) = 1; the trunk
// then ends at 4 and the crown reaches from 4 to 6.
void AppendTree(const BodyFrame& b, double length, double width, const BodyFaceWriter& f)
{
    const double T = b.h <= 0.5 ? 6.0 : b.h;
    const double A = (length + width) / 4;
    const double r = std::min(T / 4, 5 * A);
    const double step = std::numbers::pi / 6; // 30°
    auto crown = [&](int i, int j) {
        // The polar angle starts at the bottom: at 0 the height is T - 2r, where the trunk ends,
        // and at 180° it is T. In the first and last band two corners meet at the pole, so those
        // faces are triangles.
        const double theta = i * step, phi = j * step / 2; // polar steps of 15°
        return BodyPoint{r * std::sin(phi) * std::cos(theta), r * std::sin(phi) * std::sin(theta),
                         T - r - r * std::cos(phi)};
    };
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) f(0, crown(i, j), crown(i + 1, j), crown(i + 1, j + 1), crown(i, j + 1));
    auto ring = [&](int k, double radius, double z) {
        return BodyPoint{radius * std::cos(k * step), radius * std::sin(k * step), z};
    };
    for (int k = 0; k < 12; ++k)
        f(0, ring(k, A, 0.12), ring(k + 1, A, 0.12), ring(k + 1, A, T - 2 * r), ring(k, A, T - 2 * r));
    // The foot narrows from twice the trunk radius at 0.05 to the trunk radius at 0.12, where the
    // trunk begins; the last loop closes it down to the ground.
    for (int k = 0; k < 12; ++k)
        f(0, ring(k, 2 * A, 0.05), ring(k + 1, 2 * A, 0.05), ring(k + 1, A, 0.12), ring(k, A, 0.12));
    for (int k = 0; k < 12; ++k)
        f(0, ring(k, 2 * A, 0.0), ring(k + 1, 2 * A, 0.0), ring(k + 1, 2 * A, 0.05), ring(k, 2 * A, 0.05));
}

// Top, rear, front and two sides, without a floor. MakeBody turns away heights near zero, so the
// substitute of 1.5 is for negative ones.
void AppendOpenBox(const BodyFrame& b, const BodyFaceWriter& f)
{
    const double bh = b.h > 0 ? b.h : 1.5;
    const double y = 25.5 * b.W, R = b.R, F = b.F;
    f(0, {R, -y, bh}, {F, -y, bh}, {F, y, bh}, {R, y, bh});
    f(0, {R, -y, 0}, {R, -y, bh}, {R, y, bh}, {R, y, 0});
    f(0, {F, -y, 0}, {F, y, 0}, {F, y, bh}, {F, -y, bh});
    f(0, {R, -y, 0}, {F, -y, 0}, {F, -y, bh}, {R, -y, bh});
    f(0, {R, y, 0}, {R, y, bh}, {F, y, bh}, {F, y, 0});
}

// Unlike the open box this has a floor, at zS above the ground. MakeBody passes shape height 7, by
// default 8/42 of the vehicle height: 0.6 for a height of 3.15.
void AppendClosedBox(const BodyFrame& b, double zS, const BodyFaceWriter& f)
{
    const double y = 25.5 * b.W, R = b.R, F = b.F, h = b.h;
    f(0, {R, y, h}, {F, y, h}, {F, -y, h}, {R, -y, h});
    f(0, {R, -y, zS}, {F, -y, zS}, {F, y, zS}, {R, y, zS});
    f(0, {F, y, h}, {R, y, h}, {R, y, zS}, {F, y, zS});
    f(0, {R, -y, h}, {F, -y, h}, {F, -y, zS}, {R, -y, zS});
    f(0, {F, -y, h}, {F, y, h}, {F, y, zS}, {F, -y, zS});
    f(0, {R, y, h}, {R, -y, h}, {R, -y, zS}, {R, y, zS});
}

void AppendMotorcycle(const BodyFrame& b, double xr, double xf, const BodyFaceWriter& f)
{
    // The main part is half as wide as the vehicle, q being a quarter of the width to each side.
    // Only the last face, sloping forward from xf, starts at the full width.
    const double q = 12.75 * b.W, y = 25.5 * b.W;
    const double m = b.h > 0 ? b.h : 0.8;
    f(0, {xr, -q, m}, {xf, -q, m}, {xf, q, m}, {xr, q, m});
    f(0, {xr + 0.5, -q, 0.2}, {xr, -q, m}, {xr, q, m}, {xr + 0.5, q, 0.2});
    f(0, {xf - 0.5, -q, 0.2}, {xf - 0.5, q, 0.2}, {xf, q, m}, {xf, -q, m});
    f(0, {xr + 0.5, -q, 0.2}, {xf - 0.5, -q, 0.2}, {xf, -q, m}, {xr, -q, m});
    f(0, {xr + 0.5, q, 0.2}, {xr, q, m}, {xf, q, m}, {xf - 0.5, q, 0.2});
    // Runs from the full width at m + 0.2 down to the narrow width at m - 0.2, 0.3 further
    // forward.
    f(0, {xf, -y, m + 0.2}, {xf, y, m + 0.2}, {xf + 0.3, q, m - 0.2}, {xf + 0.3, -q, m - 0.2});
}

} // namespace

void BodyFaceWriter::operator()(uint16_t group, const BodyPoint& a, const BodyPoint& b, const BodyPoint& c,
                                const BodyPoint& d) const
{
    // Window faces get the transparent flag on top of the writer's style; the flag is added per
    // face, so the faces after them are not affected.
    const uint16_t style = group == kWindowGroup ? static_cast<uint16_t>(m_style | kFaceTransparent) : m_style;
    auto fx = [&](const BodyPoint& p) { return static_cast<float>(p.x + m_dx); };
    auto fy = [&](const BodyPoint& p) { return static_cast<float>(p.y + m_dy); };
    auto fz = [&](const BodyPoint& p) { return static_cast<float>(p.z); };
    m_drawing.AppendToSolid(fx(a), fy(a), fz(a), fx(b), fy(b), fz(b), fx(c), fy(c), fz(c), fx(d), fy(d), fz(d), 0,
                            style, group, nullptr, nullptr);
}

namespace {

// What a making reads of the vehicle.
struct BodyInputs {
    double length = 0, width = 0, height = 0;
    double frontOverhang = 0;
    double wheelX[kMaxWheels] = {};
    VehShapeParams shape;
    uint16_t type = 0;
    uint8_t wheels = 0;
    bool recorder = false;
};

// MakeBody and BodyDrawingInputs both start from this copy. A further vehicle value used by a body
// belongs here and in the key as well, or RenewNormalCar would keep a drawing made with the old
// value.
BodyInputs BodyInputsOf(const CCar& car)
{
    BodyInputs in;
    in.length = car.m_dLength;
    in.width = car.m_dWidth;
    in.height = car.m_dHeight;
    in.frontOverhang = car.m_dFrontOverhang;
    std::copy(std::begin(car.m_dWheelX), std::end(car.m_dWheelX), in.wheelX);
    in.shape = car.m_Shape;
    in.type = car.m_nType;
    in.wheels = car.m_nWheels;
    in.recorder = car.m_bUdsCar != 0;
    return in;
}

bool HasBodyDimensions(const BodyInputs& in)
{
    // Only sizes near zero are refused; a negative one passes, since its absolute value is tested.
    return !(std::fabs(in.length) < 1e-5 || std::fabs(in.width) < 1e-5 || std::fabs(in.height) < 1e-5);
}

void MakeBody(const BodyInputs& in, uint16_t style, float dx, float dy, Zeichna::CDxfDraw& drawing)
{
    // Comes before ClearAll on purpose: a refused body leaves the old contents, and
    // MakeBodyDrawing repeats the same test to know about it.
    if (!HasBodyDimensions(in)) return;
    const BodyKind kind = ChooseBodyKind(style, in.type);
    drawing.ClearAll();
    drawing.m_nState = 2;

    BodyFrame b;
    // The body is laid out on a grid 137 long, 51 wide and 42 high, and these are the sizes of one
    // grid unit: a length of 4.11 gives L = 0.03. InitVehicleShape_ uses the same units for length
    // and height.
    b.L = in.length / 137;
    b.W = in.width / 51;
    b.H = in.height / 42;
    b.h = in.height;
    const bool boxes = kind == BodyKind::OpenBox || kind == BodyKind::ClosedBox;
    b.F = (boxes ? in.wheelX[0] : in.wheelX[1]) + in.frontOverhang;
    b.R = b.F - in.length;
    b.A1 = in.wheelX[1];
    // The axle distance is taken from wheels 0 and 2 but measured back from wheel 1. With x
    // positions 1.3, 1.3 and -1.3 this is 1.3 - 2.6 = -1.3.
    b.A2 = in.wheelX[1] - (in.wheelX[0] - in.wheelX[2]);
    b.A3 = in.wheelX[1] - (in.wheelX[0] - in.wheelX[4]);
    // The tree and the closed box stand where they are; the others take the offset.
    const BodyFaceWriter moved(drawing, kFaceNoOutline, dx, dy);
    const BodyFaceWriter fixed(drawing, kFaceNoOutline, 0, 0);

    switch (kind) {
    case BodyKind::FlatOutline: AppendFlatOutline(drawing, b, in.wheelX[0], in.recorder, dx, dy); break;
    case BodyKind::Car: AppendCarBody(in.shape, b, moved); break;
    case BodyKind::Truck: AppendTruckBody(in.shape, b, in.wheels >= 5, moved); break;
    case BodyKind::OpenBox: AppendOpenBox(b, moved); break;
    case BodyKind::Tree: AppendTree(b, in.length, in.width, fixed); break;
    case BodyKind::Motorcycle: AppendMotorcycle(b, in.wheelX[2], in.wheelX[0], moved); break;
    // Style 0 instead of kFaceNoOutline, so this kind alone has faces without the no-outline flag.
    case BodyKind::ClosedBox: AppendClosedBox(b, in.shape.height[7], BodyFaceWriter(drawing, 0, 0, 0)); break;
    }
    // Has to follow the last face, because the normals are smoothed over the faces already in the
    // drawing.
    drawing.SetupNVectors(nullptr);
}

uint64_t Word(double v)
{
    // Keys compare as whole numbers, so even a NaN equals itself and does not make two like keys
    // differ.
    return std::bit_cast<uint64_t>(v);
}

} // namespace

void CCar::MakeNormalCar(uint16_t style, float dx, float dy, Zeichna::CDxfDraw& drawing) const
{
    MakeBody(BodyInputsOf(*this), style, dx, dy, drawing);
}

// The key is a plain sequence without names, so the order and number of entries must be the same
// for each call. The offset is left out because MakeBodyDrawing makes its body at 0, 0.
std::vector<uint64_t> CCar::BodyDrawingInputs(uint16_t style) const
{
    const BodyInputs in = BodyInputsOf(*this);
    std::vector<uint64_t> key = {style,
                                 in.type,
                                 in.wheels,
                                 uint64_t{in.recorder},
                                 Word(in.length),
                                 Word(in.width),
                                 Word(in.height),
                                 Word(in.frontOverhang),
                                 static_cast<uint64_t>(static_cast<uint32_t>(in.shape.type))};
    for (const double x : in.wheelX) key.push_back(Word(x));
    for (const double x : in.shape.dist) key.push_back(Word(x));
    for (const double x : in.shape.height) key.push_back(Word(x));
    for (const double x : in.shape.reserved) key.push_back(Word(x));
    // The drawing reads these while it takes the faces and smooths them.
    key.push_back(static_cast<uint64_t>(static_cast<uint32_t>(Zeichna::g_LibSettings.m_bInvertNVectors)));
    key.push_back(std::bit_cast<uint32_t>(Zeichna::g_LibSettings.ReadNVWeight()));
    // Colours belong to the key because MakeBodyDrawing paints the drawing as well; a new colour
    // has to count as a change although the faces stay the same.
    const Colors3D& parts = g_CarPartColors;
    key.insert(key.end(),
               {m_Colors[0], parts.signal, parts.lights, parts.brake, parts.bumper, parts.window, parts.white});
    return key;
}

// The inputs must describe the vehicle as it is at the call. They are recorded last, when the
// drawing has its faces and colours, so that the record stands for the finished state.
void CCar::MakeBodyDrawing(uint16_t style, std::vector<uint64_t> inputs, Zeichna::CDxfDraw& drawing,
                           MadeBodyRecord& made)
{
    MakeNormalCar(style, 0.0f, 0.0f, drawing);
    SetCarDrawingColors(drawing, m_Colors[0], 1);
    // Too small a body leaves the drawing as it was: nothing of it is the making's.
    if (HasBodyDimensions(BodyInputsOf(*this)))
        made.Take(std::move(inputs), drawing);
    else
        made.Forget();
}

// Needs length and height set beforehand. Entries with L or H grow with the vehicle, the others
// are fixed: at length 4.11, dist[2] is 35 * 0.03 = 1.05, while dist[0] stays 0.05. Without
// rebuild the drawings keep the former shape until one of the making methods runs.
void CCar::InitVehicleShape_(bool rebuild)
{
    const double L = m_dLength / 137, H = m_dHeight / 42;
    m_Shape.type = 0;
    const double dist[7] = {0.05, 2 * L, 35 * L, 20 * L, 0.03, 20 * L, 22 * L};
    const double height[8] = {0.35, 0.5, 24 * H, 27 * H, 0.35, 0.5, 27 * H, 8 * H};
    std::copy(std::begin(dist), std::end(dist), m_Shape.dist);
    std::copy(std::begin(height), std::end(height), m_Shape.height);
    if (rebuild) CreateNormalCar();
}

void CCar::SetVehicleShape(const VehShapeParams& shape)
{
    // Byte for byte, so that a change in the last place rebuilds and -0 differs from 0.
    const bool same = shape.type == m_Shape.type && std::memcmp(shape.dist, m_Shape.dist, sizeof shape.dist) == 0 &&
                      std::memcmp(shape.height, m_Shape.height, sizeof shape.height) == 0;
    if (same) return;
    m_Shape = shape;
    CreateNormalCar();
}

// Makes both drawings without asking the records. The first follows the default style and may be a
// flat outline; the second is made with style 0, so it gets a solid body whatever the default is.
void CCar::CreateNormalCar()
{
    const uint16_t style = static_cast<uint16_t>(g_bDefaultBodyStyle);
    MakeBodyDrawing(style, BodyDrawingInputs(style), *m_pDxfCar, m_MadeBodies[0]);
    MakeBodyDrawing(0, BodyDrawingInputs(0), *m_pDxfCar3D, m_MadeBodies[1]);
    CreateNormalMesh();
}

// Index k ties style, drawing and record together and must match the pairs in CreateNormalCar: 0
// for the default style, 1 for the solid body.
void CCar::RenewNormalCar()
{
    const uint16_t styles[2] = {static_cast<uint16_t>(g_bDefaultBodyStyle), 0};
    Zeichna::CDxfDraw* drawings[2] = {m_pDxfCar.get(), m_pDxfCar3D.get()};
    for (int k = 0; k < 2; ++k) {
        std::vector<uint64_t> inputs = BodyDrawingInputs(styles[k]);
        // The inputs are compared before they are moved into the new record; after the move they
        // could no longer be used.
        if (!m_MadeBodies[k].StillHolds(inputs, *drawings[k]))
            MakeBodyDrawing(styles[k], std::move(inputs), *drawings[k], m_MadeBodies[k]);
    }
    // Runs even when both drawings were kept.
    CreateNormalMesh();
}
