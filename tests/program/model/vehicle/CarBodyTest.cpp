/*
 * Checks the bodies that a car record builds from its dimensions, type, colours and shape into two
 * drawings, one in plan and one in 3D. A test starts from the example record in g_Cars[0], has the
 * bodies made, and reads entities back by index, so the order in which a body appends its faces is
 * part of what is pinned down. The later tests flatten both drawings into words with Contents and
 * compare what RenewNormalCar leaves with what a fresh CreateNormalCar gives. Body style, library
 * settings and part colours are globals shared by the tests, so whatever a test changes there has
 * to be put back.
 */
#include "program/core/ProgramState.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSolid.h"

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Fixture for the body tests. The helpers are static and work on the global car array, so calling
// Example again within a test overwrites the same record instead of giving a second vehicle.
class CarBody : public CarTest {
protected:
    // Style 0 gives the faceted body in both drawings' tests; a test of the flat outline sets 1
    // itself after this has run. The destructor puts 1 back even when an assertion has ended the
    // test early.
    CarBody() { g_bDefaultBodyStyle = 0; }
    ~CarBody() override { g_bDefaultBodyStyle = 1; }

    // 4.5 m long, 1.8 m wide, 1.5 m high; axles at x = 1.35 and -1.35, front
    // overhang 0.9 m: front end F = 2.25, rear end R = -2.25.
    static CCar& Example(int type = 0, int wheels = 4)
    {
        // The reference stays bound to slot 0, and its drawings may still hold entities from an
        // earlier case until the next making replaces them.
        CCar& car = g_Cars[0];
        car.m_nType = static_cast<uint16_t>(type);
        car.m_nWheels = static_cast<uint8_t>(wheels);
        car.m_dLength = 4.5;
        car.m_dWidth = 1.8;
        car.m_dHeight = 1.5;
        car.m_dFrontOverhang = 0.9;
        // Two wheels make an axle, and w / 2 is an integer division: wheels 0 and 1 stand at 1.35,
        // 2 and 3 at -1.35, and with six wheels 4 and 5 at -2.7.
        for (int w = 0; w < wheels; ++w) car.m_dWheelX[w] = w < 2 ? 1.35 : -1.35 * (w / 2);
        car.m_Colors[0] = 0x123456;
        // Must follow the dimensions, because the default shape is worked out from length and
        // height. A test that alters a dimension later does not by that assignment alter the shape
        // record.
        car.InitVehicleShape_(false);
        return car;
    }

    static const Zeichna::CDxfSolid& Face(const Zeichna::CDxfDraw& d, size_t i)
    {
        // The index is zero-based and must name a solid: on another entity type the cast yields
        // null, which is then dereferenced. Asserting the entity count first keeps an index within
        // the body.
        return *dynamic_cast<const Zeichna::CDxfSolid*>(d.GetEntity(i));
    }
    // The style word as the body drawing set it, without the fill flag that colouring adds.
    static uint16_t Style(const Zeichna::CDxfDraw& d, size_t i)
    {
        // The complement is computed as an int after promotion, hence the cast back to the 16 bits
        // of a style word.
        return static_cast<uint16_t>(Face(d, i).GetStyle() & ~Zeichna::CDxfObject::StyleFilled);
    }
    static const Zeichna::CDxfLine& Line(const Zeichna::CDxfDraw& d, size_t i)
    {
        return *dynamic_cast<const Zeichna::CDxfLine*>(d.GetEntity(i));
    }
    static void ExpectPoints(const Zeichna::CDxfLine& line, const std::vector<Tensa::Vector3f>& want)
    {
        // A failed ASSERT returns from this helper only, not from the calling test. It keeps the
        // loop from reading points that the line does not have.
        ASSERT_EQ(line.GetPoints().Size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(line.GetPoint(i).x, want[i].x, 1e-5);
            EXPECT_NEAR(line.GetPoint(i).y, want[i].y, 1e-5);
            EXPECT_NEAR(line.GetPoint(i).z, want[i].z, 1e-5);
        }
    }
};

TEST_F(CarBody, DefaultCarHasItsRoofAtFullHeightAndOnlyWindowsTransparent)
{
    CCar& car = Example();
    car.CreateNormalCar();
    const Zeichna::CDxfDraw& d = *car.m_pDxfCar3D;
    ASSERT_EQ(d.GetNumEntities(), 63u);
    EXPECT_EQ(d.m_nState, 2);

    // L = 4.5 / 137: the roof runs from XC = R + 42 L to XW = F - 57 L, at
    // y = ±22.5 W with W = 1.8 / 51.
    const double L = 4.5 / 137, W = 1.8 / 51;
    const double XC = -2.25 + 42 * L, XW = 2.25 - 57 * L;
    // Checks the test's own arithmetic against worked numbers before the drawing is read: 42 L is
    // 1.379562 and 57 L is 1.872263, so -2.25 + 1.379562 = -0.870438 and 2.25 - 1.872263 =
    // 0.377737.
    EXPECT_NEAR(XC, -0.870438, 1e-6);
    EXPECT_NEAR(XW, 0.377737, 1e-6);
    const Zeichna::CDxfSolid& roof = Face(d, 17);
    // The corners are compared in sequence, so a roof with the right outline but another starting
    // corner or the opposite winding fails too.
    const double want[4][2] = {{XC, -22.5 * W}, {XW, -22.5 * W}, {XW, 22.5 * W}, {XC, 22.5 * W}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(roof.GetPoint(k).x, want[k][0], 1e-5);
        EXPECT_NEAR(roof.GetPoint(k).y, want[k][1], 1e-5);
        EXPECT_FLOAT_EQ(roof.GetPoint(k).z, 1.5f);
    }
    EXPECT_NEAR(roof.GetPoint(2).y, 0.794118, 1e-6);
    EXPECT_EQ(roof.GetGroupNr(), 0);

    for (size_t i = 0; i < 63; ++i) {
        SCOPED_TRACE(i + 1);
        // Zero-based indices 27 to 32 are the six window faces; the trace above counts from one
        // and reports them as 28 to 33.
        const bool window = i >= 27 && i <= 32;
        EXPECT_EQ(Style(d, i), window ? 0xC00 : 0x400);
        // Comparing two truth values tests both directions: a window must carry group 151, and a
        // face that is no window must not.
        EXPECT_EQ(Face(d, i).GetGroupNr() == 151, window);
    }
    // Lamps: rear brake and indicator, front headlamp and indicator.
    EXPECT_EQ(Face(d, 10).GetGroupNr(), 20);
    EXPECT_EQ(Face(d, 13).GetGroupNr(), 41);
    EXPECT_EQ(Face(d, 21).GetGroupNr(), 50);
    EXPECT_EQ(Face(d, 22).GetGroupNr(), 40);
}

TEST_F(CarBody, FlatOutlineIsTheRectangleAndTheArrowWithLampsOnlyForRecorderData)
{
    g_bDefaultBodyStyle = 1;
    CCar& car = Example();
    car.CreateNormalCar();
    // This reference is read again after the second making below, so the test relies on a making
    // refilling the same drawing object rather than replacing it.
    const Zeichna::CDxfDraw& d = *car.m_pDxfCar;
    ASSERT_EQ(d.GetNumEntities(), 2u);
    EXPECT_TRUE(Line(d, 0).IsClosed());
    // A closed polyline keeps the point where it returned to its first.
    ExpectPoints(Line(d, 0),
                 {{-2.25f, -0.9f, 0}, {2.25f, -0.9f, 0}, {2.25f, 0.9f, 0}, {-2.25f, 0.9f, 0}, {-2.25f, -0.9f, 0}});
    EXPECT_TRUE(Line(d, 1).IsClosed());
    ExpectPoints(Line(d, 1), {{1.65f, 0, 0}, {1.35f, 0.2f, 0}, {1.35f, -0.2f, 0}, {1.65f, 0, 0}});
    EXPECT_EQ(Line(d, 0).GetGroupNr(), 0);
    // The 3D drawing is the faceted body whatever the style.
    EXPECT_EQ(car.m_pDxfCar3D->GetNumEntities(), 63u);

    car.m_bUdsCar = 1;
    car.CreateNormalCar();
    // The eight lamps go between the two polylines: the rectangle stays at index 0, the lamps take
    // 1 to 8, and the arrow moves from 1 to 9.
    ASSERT_EQ(d.GetNumEntities(), 10u);
    const Zeichna::CDxfSolid& brake = Face(d, 1);
    EXPECT_EQ(brake.GetGroupNr(), 20);
    const float want[4][2] = {{-2.25f, -0.7f}, {-2.15f, -0.7f}, {-2.15f, -0.5f}, {-2.25f, -0.5f}};
    for (int k = 0; k < 4; ++k) {
        // The lamp is 0.1 m deep from the rear end at x = -2.25 and 0.2 m wide, from y = -0.7 to
        // -0.5, flat at z = 0.
        EXPECT_NEAR(brake.GetPoint(k).x, want[k][0], 1e-5);
        EXPECT_NEAR(brake.GetPoint(k).y, want[k][1], 1e-5);
        EXPECT_EQ(brake.GetPoint(k).z, 0.0f);
    }
    const uint16_t groups[8] = {20, 40, 20, 41, 50, 40, 50, 41};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(Face(d, i + 1).GetGroupNr(), groups[i]);
    EXPECT_TRUE(Line(d, 9).IsClosed());
}

TEST_F(CarBody, TypeCodeChoosesTheKind)
{
    // The face count tells most kinds apart, and the first face's style separates those with equal
    // counts, such as the motorcycle (6 faces, 0x400) and the trailers (6 faces, 0). The two truck
    // rows show that two more wheels add six faces, three for each wheel.
    struct Case {
        const char* name;
        int type, wheels;
        size_t faces;
        uint16_t style; // of the first face
    } cases[] = {
        {"car", 0, 4, 63, 0x400},       {"tram", 9, 4, 63, 0x400},
        {"code 12", 12, 4, 63, 0x400},  {"wall", 2, 4, 5, 0x400},
        {"occupant", 8, 4, 5, 0x400},   {"pedestrian", 11, 4, 5, 0x400},
        {"trailer 5", 5, 4, 6, 0},      {"trailer 6", 6, 4, 6, 0},
        {"semitrailer", 7, 4, 6, 0},    {"load", 10, 4, 6, 0},
        {"motorcycle", 4, 4, 6, 0x400}, {"tree", 3, 4, 180, 0x400},
        {"truck", 1, 4, 40, 0x400},     {"truck, three axles", 1, 6, 46, 0x400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCar& car = Example(c.type, c.wheels);
        car.CreateNormalCar();
        ASSERT_EQ(car.m_pDxfCar3D->GetNumEntities(), c.faces);
        EXPECT_EQ(Style(*car.m_pDxfCar3D, 0), c.style);
    }
}

TEST_F(CarBody, TruckCabStopsGrowingWithTheLength)
{
    CCar& car = Example(1);
    // Set after Example, so the truck is made at 12 m by 3.5 m while the shape record still comes
    // from 4.5 m by 1.5 m.
    car.m_dLength = 12.0;
    car.m_dHeight = 3.5;
    car.CreateNormalCar();
    // Cab roof (face 32) at 60 units of 4/73 m, not at 60 × 12/137 = 5.2555 m.
    const Zeichna::CDxfSolid& roof = Face(*car.m_pDxfCar3D, 31);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(roof.GetPoint(k).z, 60.0 * 4 / 73, 1e-5);
    EXPECT_NEAR(roof.GetPoint(0).z, 3.287671, 1e-5);
}

TEST_F(CarBody, TreeOfSmallHeightIsSixMetresHighWithTheCrownBoundByTheTrunk)
{
    struct Case {
        // Both expected radii equal 1 + side / 2: a 1.0 m trunk gives 1.5 and a 0.5 m trunk gives
        // 1.25. With the top at 6 m, the crown's foot is then at 3.0 m and 3.5 m.
        double side, crown;
    } cases[] = {{1.0, 1.5}, {0.5, 1.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        CCar& car = Example(3);
        car.m_dLength = car.m_dWidth = c.side;
        car.m_dHeight = 0.4;
        car.CreateNormalCar();
        const Zeichna::CDxfDraw& d = *car.m_pDxfCar3D;
        ASSERT_EQ(d.GetNumEntities(), 180u);
        float zMin = 1e9f, zMax = -1e9f, rMax = 0;
        // The first 144 of the 180 faces are the crown and the trunk starts at index 144. Taking
        // in trunk faces here would pull zMin below the crown's foot.
        for (size_t i = 0; i < 144; ++i)
            for (int k = 0; k < 4; ++k) {
                const Tensa::Vector3f p = Face(d, i).GetPoint(k);
                zMin = std::min(zMin, p.z);
                zMax = std::max(zMax, p.z);
                // Horizontal distance from the vertical axis through the origin; its maximum over
                // the corners is the crown's radius.
                rMax = std::max(rMax, std::hypot(p.x, p.y));
            }
        EXPECT_NEAR(zMax, 6.0, 1e-5);
        EXPECT_NEAR(zMin, 6.0 - 2 * c.crown, 1e-5);
        EXPECT_NEAR(rMax, c.crown, 1e-5);
        // The trunk reaches up to the crown's foot.
        EXPECT_NEAR(Face(d, 144).GetPoint(2).z, 6.0 - 2 * c.crown, 1e-5);
        EXPECT_NEAR(Face(d, 144).GetPoint(0).z, 0.12, 1e-6);
    }
}

TEST_F(CarBody, NegativeHeightsTakeTheSubstituteHeights)
{
    struct Case {
        const char* name;
        int type;
        size_t face;
        int corner;
        double z;
    } cases[] = {
        {"open box top", 2, 0, 0, 1.5},
        {"motorcycle top", 4, 0, 0, 0.8},
        {"truck load box side", 1, 0, 2, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCar& car = Example(c.type);
        // Example has already computed the shape from a height of 1.5, so the negative value
        // reaches only the making, which must fall back to a fixed height for the type: 1.5, 0.8
        // or 2.5 m.
        car.m_dHeight = -1.0;
        car.CreateNormalCar();
        EXPECT_NEAR(Face(*car.m_pDxfCar3D, c.face).GetPoint(c.corner).z, c.z, 1e-6);
    }
}

TEST_F(CarBody, TinyDimensionLeavesTheDrawingAsItWas)
{
    CCar& car = Example();
    car.CreateNormalCar();
    car.m_dWidth = 0.0;
    // A marker value. A making sets the state to 2, so a 7 that survives shows the drawing was not
    // touched; the face count alone could not tell, since a rebuilt body has 63 faces too.
    car.m_pDxfCar3D->m_nState = 7;
    car.CreateNormalCar();
    EXPECT_EQ(car.m_pDxfCar3D->GetNumEntities(), 63u);
    EXPECT_EQ(car.m_pDxfCar3D->m_nState, 7);
}

TEST_F(CarBody, DefaultShapeFollowsLengthAndHeight)
{
    const CCar& car = Example();
    const VehShapeParams& s = car.GetVehicleShape();
    EXPECT_EQ(s.type, 0);
    EXPECT_NEAR(s.dist[2], 1.149635, 1e-6);   // bonnet 35 × 4.5 / 137
    EXPECT_NEAR(s.height[7], 0.285714, 1e-6); // sill 8 × 1.5 / 42
    EXPECT_DOUBLE_EQ(s.dist[0], 0.05);
    // The third height fraction works out as 27 × 1.5 / 42 = 0.964286.
    EXPECT_DOUBLE_EQ(s.height[3], 27 * 1.5 / 42);
}

TEST_F(CarBody, SetVehicleShapeRebuildsOnlyForAChangedRecord)
{
    CCar& car = Example();
    VehShapeParams shape = car.GetVehicleShape();
    // Emptying the drawing makes a rebuild visible: it stays empty if the equal record is ignored
    // and has 63 faces if the body is made.
    car.m_pDxfCar3D->ClearAll();
    car.SetVehicleShape(shape);
    EXPECT_TRUE(car.m_pDxfCar3D->IsEmpty());

    // Moves the sill by the smallest step a double allows, so the comparison of records has to be
    // exact; one with a tolerance would skip the rebuild.
    shape.height[7] = std::nextafter(shape.height[7], 1.0);
    car.SetVehicleShape(shape);
    EXPECT_EQ(car.m_pDxfCar3D->GetNumEntities(), 63u);
    EXPECT_EQ(car.GetVehicleShape().height[7], shape.height[7]);

    car.m_pDxfCar3D->ClearAll();
    // This is the type in the shape record, not the vehicle's type code, which stays 0. The body
    // therefore keeps 63 faces and does not become the 6-face motorcycle of code 4.
    shape.type = 4;
    car.SetVehicleShape(shape);
    EXPECT_EQ(car.m_pDxfCar3D->GetNumEntities(), 63u);
}

TEST_F(CarBody, UpdateAllNormalCarsRebuildsTheVehiclesInUse)
{
    Example();
    g_Cars[1] = g_Cars[0];
    g_Cars[2] = g_Cars[0];
    // Slot 2 holds the same valid record but lies beyond the count, so its drawing must stay empty
    // while slots 0 and 1 are built.
    g_nCars = 2;
    UpdateAllNormalCars();
    EXPECT_EQ(g_Cars[0].m_pDxfCar3D->GetNumEntities(), 63u);
    EXPECT_EQ(g_Cars[1].m_pDxfCar3D->GetNumEntities(), 63u);
    EXPECT_TRUE(g_Cars[2].m_pDxfCar3D->IsEmpty());
}

// What a body drawing shows, through the entities' getters and with the
// tables' entries by index: two drawings made alike give the same words.
std::vector<uint64_t> Contents(const Zeichna::CDxfDraw& d)
{
    // Compares floats by their bit patterns, so even a difference in the last digit or between 0
    // and -0 counts as a change.
    auto bits = [](float v) { return uint64_t{std::bit_cast<uint32_t>(v)}; };
    auto add = [&](std::vector<uint64_t>& out, const Tensa::Vector3f& v) {
        out.insert(out.end(), {bits(v.x), bits(v.y), bits(v.z)});
    };
    std::vector<uint64_t> out = {static_cast<uint64_t>(d.m_nState), d.GetNumEntities(), uint64_t{d.HasSelection()}};
    for (const auto& e : d.GetEntities()) {
        const auto* o = dynamic_cast<const Zeichna::CDxfObject*>(e.get());
        if (!o) {
            ADD_FAILURE() << "not a body entity";
            continue;
        }
        // The bounds flag is masked out, so bodies that differ in nothing else count as equal.
        // Layer and linetype go in as table indices because their pointers would differ between
        // the drawings of two vehicles.
        out.insert(out.end(), {o->GetFlags() & ~uint64_t{Zeichna::Entity::FlagBoundsValid}, o->GetColor(),
                               o->GetFillColor(), o->GetStyle(), o->GetFillStyle(), o->GetGroupNr(),
                               static_cast<uint64_t>(d.GetLayers()->GetItemIndex(o->GetLayer())),
                               static_cast<uint64_t>(d.GetLinetypes()->GetItemIndex(o->GetLinetype()))});
        if (const auto* s = dynamic_cast<const Zeichna::CDxfSolid*>(o)) {
            out.push_back(s->GetFlagWord());
            for (int i = 0; i < 4; ++i) {
                add(out, s->GetPoint(i));
                add(out, s->GetNormal(i));
            }
        } else if (const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(o)) {
            // The number of points precedes the points, so lines of different length cannot run
            // together into the same sequence of words.
            out.insert(out.end(), {uint64_t{line->IsClosed()}, line->GetPoints().Size()});
            for (const Tensa::Vector3f& p : line->GetPoints()) add(out, p);
        } else {
            ADD_FAILURE() << "not a body entity";
        }
    }
    return out;
}

std::vector<uint64_t> Contents(const CCar& car)
{
    std::vector<uint64_t> both = Contents(*car.m_pDxfCar);
    const std::vector<uint64_t> body3D = Contents(*car.m_pDxfCar3D);
    both.insert(both.end(), body3D.begin(), body3D.end());
    return both;
}

TEST_F(CarBody, RenewKeepsBodiesThatNothingChangedSinceTheirMaking)
{
    CCar& car = Example();
    car.CreateNormalCar();
    const Zeichna::Entity* first2D = car.m_pDxfCar->GetEntity(0);
    const Zeichna::Entity* first3D = car.m_pDxfCar3D->GetEntity(0);
    const std::vector<uint64_t> made = Contents(car);
    car.RenewNormalCar();
    // The second call checks that a renewal which kept the bodies leaves them in a state that the
    // next one also accepts as unchanged.
    car.RenewNormalCar();
    EXPECT_EQ(car.m_pDxfCar->GetEntity(0), first2D);
    EXPECT_EQ(car.m_pDxfCar3D->GetEntity(0), first3D);
    EXPECT_EQ(Contents(car), made);

    // The flat outline's polylines are made each time, as they always were.
    g_bDefaultBodyStyle = 1;
    car.CreateNormalCar();
    // Serves as an identity only: the renewal may free this entity, so the pointer must not be
    // dereferenced afterwards.
    const Zeichna::Entity* outline = car.m_pDxfCar->GetEntity(0);
    const size_t outlineParts = car.m_pDxfCar->GetNumEntities();
    car.RenewNormalCar();
    EXPECT_NE(car.m_pDxfCar->GetEntity(0), outline);
    EXPECT_EQ(car.m_pDxfCar->GetNumEntities(), outlineParts);
    EXPECT_TRUE(Line(*car.m_pDxfCar, 0).IsClosed());
}

// Whatever changed since the making, of the vehicle, the settings or the
// drawings themselves, the renewed bodies are those a making gives now.
TEST_F(CarBody, RenewMakesAnewWhatChangedSinceTheMaking)
{
    // Saved here and written back after each case, so that one case's setting does not leak into
    // the next. If the key is absent, 0.5 is what gets written back.
    const std::wstring weight = Zeichna::g_LibSettings.GetProfileString(L"PARAMETERS", L"NVWEIGHT", L"0.5");
    const Colors3D parts = g_CarPartColors;
    // The static cast needs a solid at that index; index 5 is one in the 63-face body the cases
    // start from.
    auto solid = [](CCar& car, size_t i) { return static_cast<Zeichna::CDxfSolid*>(car.m_pDxfCar3D->GetEntity(i)); };
    struct Case {
        const char* name;
        std::function<void(CCar&)> change;
    };
    const Case cases[] = {
        {"a longer vehicle", [](CCar& car) { car.m_dLength += 0.25; }},
        {"a wheel moved", [](CCar& car) { car.m_dWheelX[1] += 0.1; }},
        {"another type", [](CCar& car) { car.m_nType = 1; }},
        {"another shape record", [](CCar& car) { car.m_Shape.height[2] += 0.05; }},
        {"another body colour", [](CCar& car) { car.m_Colors[0] = 0x00AA00; }},
        {"other part colours", [](CCar&) { g_CarPartColors.window = 0x112233; }},
        {"the flat outline style", [](CCar&) { g_bDefaultBodyStyle = 1; }},
        {"another smoothing weight",
         [](CCar&) { Zeichna::g_LibSettings.WriteProfileString(L"PARAMETERS", L"NVWEIGHT", L"1.5"); }},
        {"inverted normals", [](CCar&) { Zeichna::g_LibSettings.m_bInvertNVectors = 1; }},
        {"a corner moved", [&](CCar& car) { solid(car, 5)->SetPoint(0, Tensa::Vector3f(9, 9, 9)); }},
        {"a normal set", [&](CCar& car) { solid(car, 5)->SetNormal(2, Tensa::Vector3f(1, 0, 0)); }},
        {"a group number set", [&](CCar& car) { solid(car, 5)->SetGroupNr(99); }},
        {"a style word set", [&](CCar& car) { solid(car, 5)->SetStyle(0); }},
        {"a solid hidden", [&](CCar& car) { solid(car, 5)->SetHidden(true); }},
        {"a solid recoloured", [&](CCar& car) { solid(car, 5)->SetColor(0x0000FF); }},
        {"a solid removed", [](CCar& car) { car.m_pDxfCar3D->RemoveLastEntity(); }},
        {"a solid added",
         [](CCar& car) {
             car.m_pDxfCar3D->AppendToSolid(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, nullptr, nullptr);
         }},
        {"a solid selected", [&](CCar& car) { car.m_pDxfCar3D->Select(solid(car, 5), 0); }},
        {"the layer frozen", [](CCar& car) { car.m_pDxfCar3D->GetDefaultLayer()->SetFrozen(true); }},
        {"the state code", [](CCar& car) { car.m_pDxfCar3D->m_nState = 5; }},
        {"the drawing emptied", [](CCar& car) { car.m_pDxfCar3D->ClearAll(); }},
        {"the plan drawing emptied", [](CCar& car) { car.m_pDxfCar->ClearAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_bDefaultBodyStyle = 0;
        Zeichna::g_LibSettings.m_bInvertNVectors = 0;
        CCar& car = Example();
        car.CreateNormalCar();
        c.change(car);
        // The order matters: the changed state is recorded first, then the renewed one, and only
        // then is the reference made. A making before the renewal would bring the bodies up to
        // date and leave the renewal nothing to detect.
        const std::vector<uint64_t> changed = Contents(car);
        car.RenewNormalCar();
        const std::vector<uint64_t> renewed = Contents(car);
        car.CreateNormalCar();
        EXPECT_EQ(renewed, Contents(car));
        // What a body kept by mistake would show differs from a making.
        EXPECT_NE(changed, Contents(car));
        Zeichna::g_LibSettings.WriteProfileString(L"PARAMETERS", L"NVWEIGHT", weight);
        g_CarPartColors = parts;
    }
    g_bDefaultBodyStyle = 0;
    Zeichna::g_LibSettings.m_bInvertNVectors = 0;
}

// A solid that another part of the program still holds leaves the body at
// the reset, as it did when every reset made the body anew.
TEST_F(CarBody, RenewMakesAnewABodyWhoseSolidIsHeldElsewhere)
{
    CCar& car = Example();
    car.CreateNormalCar();
    // The extra reference keeps the solid alive after the body drops it, so its parent can still
    // be read below.
    const util::ref_ptr<Zeichna::Entity> held = car.m_pDxfCar3D->GetEntity(3);
    car.RenewNormalCar();
    EXPECT_EQ(held->GetParent(), nullptr);
    // The held solid is out of the body, yet the count is again 63, so a new solid has taken its
    // place.
    EXPECT_EQ(car.m_pDxfCar3D->GetEntityIndex(held.get()), -1);
    EXPECT_EQ(car.m_pDxfCar3D->GetNumEntities(), 63u);
}

// A record copied from another vehicle comes without its bodies.
TEST_F(CarBody, RenewMakesTheBodiesOfACopiedRecord)
{
    CCar& car = Example();
    car.CreateNormalCar();
    g_Cars[1] = car;
    ASSERT_TRUE(g_Cars[1].m_pDxfCar3D->IsEmpty());
    g_Cars[1].RenewNormalCar();
    // The two vehicles have separate drawings, so equality here rests on contents and table
    // indices, not on shared entities.
    EXPECT_EQ(Contents(g_Cars[1]), Contents(car));
}

} // namespace
