/*
 * Exercises a traffic light entity whose lamps follow a plan in a table shared by all lights.
 * Drawing turns the global display time plus a shared offset into a time within the cycle, looks
 * up the phase of the light's plan and picks bright or dark lamp colours, which the tests read
 * from the recorded brushes. Further tests cover the head's geometry, grips, transforms, change
 * notifications and the tagged archive format. The table, the offset and the display time are
 * global state, so the fixture resets them around each test.
 */
#include "zeichna/survey/DxfTrafficLight.h"

#include "platform/gdi/DC.h"
#include "platform/util/CopyOp.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/zeichna/document/SymbolTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace Zeichna;
using symbol_test::Bytes;
using symbol_test::Le32;
using symbol_test::LeFloat;
using symbol_test::Load;
using symbol_test::RecordingListener;
using symbol_test::Store;
using V3f = Tensa::Vector3f;

namespace {

using Light = util::ref_ptr<CDxfTrafficLight>;

// Red sits in the low byte. The bright colour of a pair is the lit lamp and the dark one the unlit
// lamp.
constexpr uint32_t kRed = 0x0000FF, kDarkRed = 0x000080, kYellow = 0x00FFFF, kDarkYellow = 0x008080, kGreen = 0x00FF00,
                   kDarkGreen = 0x008000;

// Separates lamp colours from the brushes used for the rest of the head.
bool IsLamp(uint32_t c)
{
    return c == kRed || c == kDarkRed || c == kYellow || c == kDarkYellow || c == kGreen || c == kDarkGreen;
}

class TrafficLight : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDxfTrafficLight::GetGlobTrafficLights().clear();
        CDxfTrafficLight::m_fT0 = 0;
        DxfSetActTime(0);
    }
    void TearDown() override { SetUp(); }

    // Building a light fills an empty plan table with the two defaults but leaves a filled one
    // alone. Custom plans can therefore be set before Make is called. The plan index is not
    // checked against the table.
    static Light Make(int plan = 0)
    {
        Light l(new CDxfTrafficLight(V3f(0, 0, 0), 0.2f));
        l->SetFilled(1);
        l->SetTLIndex(plan);
        return l;
    }
    // Lamp colours of the flat head, top to bottom, at the display time.
    static std::vector<uint32_t> Lamps(CDxfTrafficLight& l, float time)
    {
        // The time must be set before drawing, because Draw2D takes it from the global setting and
        // not from a parameter.
        DxfSetActTime(time);
        RecordingDrawContext dc;
        l.Draw2D(dc, TravContext(nullptr, 0, nullptr, nullptr), TravState());
        std::vector<uint32_t> out;
        for (const auto* c : dc.Find("SetBrush"))
            if (IsLamp(c->brush.color)) out.push_back(c->brush.color);
        // The flat head is recorded first, so the first half of the list is the one wanted. With
        // no lamps the list stays empty.
        out.resize(out.size() / 2); // the upright head repeats them
        return out;
    }
    // The outer list holds plans and the inner one their phases, written as start, end and lamp
    // state. The old table is replaced as a whole, so the index passed to Make counts from the
    // first plan given here.
    static void Plans(std::initializer_list<std::initializer_list<CTrafficLightDef>> plans)
    {
        auto& table = CDxfTrafficLight::GetGlobTrafficLights();
        table.clear();
        for (const auto& phases : plans) {
            CTrafficLightUnit unit;
            for (const auto& d : phases) unit.m_Phases.PushBack(d);
            table.push_back(unit);
        }
    }
};

} // namespace

TEST_F(TrafficLight, LampsFollowTheDefaultPlansAtTheDisplayTime)
{
    struct Case {
        int plan;
        float time;
        std::vector<uint32_t> lamps;
    };
    // Both default plans repeat after 20 s. In plan 1 two phases meet at 10.0 s; the boundary
    // belongs to both, and the search stops at the first match, so yellow shows at 10.0 and red at
    // 10.1.
    const Case cases[] = {
        {0, 11.5f, {kRed, kYellow, kDarkGreen}},     {0, 15.0f, {kDarkRed, kDarkYellow, kGreen}},
        {0, 19.5f, {kDarkRed, kYellow, kDarkGreen}}, {0, 20.0f, {kRed, kDarkYellow, kDarkGreen}}, // wraps to 0 s
        {0, 21.0f, {kRed, kDarkYellow, kDarkGreen}},                                              // wraps to 1 s
        {1, 10.0f, {kDarkRed, kYellow, kDarkGreen}}, // the earlier phase wins
        {1, 10.1f, {kRed, kDarkYellow, kDarkGreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "plan " << c.plan << " at " << c.time);
        Light l = Make(c.plan);
        EXPECT_EQ(Lamps(*l, c.time), c.lamps);
    }
    // The shared offset moves the plan time.
    Light l = Make(0);
    l->SetTimeOffset(4.0f);
    // 11 + 4 gives plan time 15, the green phase from the table above.
    EXPECT_EQ(Lamps(*l, 11.0f), (std::vector<uint32_t>{kDarkRed, kDarkYellow, kGreen}));
}

TEST_F(TrafficLight, FlashingAndTheCommonCycle)
{
    Plans({{{0, 20, CDxfTrafficLight::FlashingYellow}}});
    Light flash = Make(0);
    struct Flash {
        float t;
        uint32_t yellow;
    };
    // A flashing lamp is dark in the first half of a second and lit in the second half: 1.2 has
    // the fraction 0.2 and is dark, 1.9 has 0.9 and is lit.
    for (const Flash& f :
         {Flash{0.25f, kDarkYellow}, Flash{1.2f, kDarkYellow}, Flash{0.75f, kYellow}, Flash{1.9f, kYellow}}) {
        SCOPED_TRACE(f.t);
        EXPECT_EQ(Lamps(*flash, f.t)[1], f.yellow);
    }

    Plans({{{0, 20, CDxfTrafficLight::Green}}, {{0, 30, CDxfTrafficLight::Red}}});
    Light first = Make(0);
    // The cycle spans the longest plan in the table, not the light's own. At 25 s the first plan
    // has ended at 20 and waits dark for the 30 s cycle; with a cycle of its own it would already
    // be green again. At 35 s it is back at 5 s.
    EXPECT_EQ(Lamps(*first, 25.0f), (std::vector<uint32_t>{kDarkRed, kDarkYellow, kDarkGreen}));
    EXPECT_EQ(Lamps(*first, 35.0f), (std::vector<uint32_t>{kDarkRed, kDarkYellow, kGreen})); // 30 s cycle
    EXPECT_EQ(first->GetTMin(), 0.0f);
    EXPECT_EQ(first->GetTMax(), 30.0f);

    // All phases at one instant: no wrapping at all.
    Plans({{{5, 5, CDxfTrafficLight::Red}}});
    Light instant = Make(0);
    EXPECT_EQ(Lamps(*instant, 5.0f)[0], kRed);
    EXPECT_EQ(Lamps(*instant, 10.0f)[0], kDarkRed);
}

TEST_F(TrafficLight, APlanOutsideTheTableShowsTheFrameOnly)
{
    Light l = Make(5);
    ASSERT_EQ(CDxfTrafficLight::GetGlobTrafficLights().size(), 2u);
    EXPECT_TRUE(Lamps(*l, 3.0f).empty());
    // With no phase to look at, the range keeps its inverted start values 1000 and -1000. The
    // dirty flag stays set as well, so a later update can still find the plan once the table has
    // it.
    EXPECT_EQ(l->GetTMin(), 1000.0f);
    EXPECT_EQ(l->GetTMax(), -1000.0f);
    EXPECT_TRUE(l->IsTMinMaxDirty());

    // Lights of a drawing, derived classes included, recompute after an edit.
    struct Derived : CDxfTrafficLight {};
    CDxfDraw draw;
    Light a = Make(0);
    util::ref_ptr<Derived> b(new Derived);
    draw.AddEntityImpl(a.get(), false);
    draw.AddEntityImpl(b.get(), false);
    // The update clears the dirty flags first; otherwise the check after
    // SetTrafficLightTMinMaxDirty would prove nothing.
    a->UpdateTMinMax();
    b->UpdateTMinMax();
    ASSERT_FALSE(a->IsTMinMaxDirty());
    draw.SetTrafficLightTMinMaxDirty(true);
    EXPECT_TRUE(a->IsTMinMaxDirty());
    EXPECT_TRUE(b->IsTMinMaxDirty());
    Plans({{{0, 40, CDxfTrafficLight::Red}}});
    // Drawing is what recomputes a dirty range, so this call is made for its side effect and its
    // result is ignored.
    Lamps(*a, 0);
    EXPECT_EQ(a->GetTMax(), 40.0f);
}

TEST_F(TrafficLight, HeadGeometryFollowsTheDrawMode)
{
    Light green = Make(0);
    green->SetDrawMode(CDxfTrafficLight::LampGreen);
    RecordingDrawContext dc;
    green->Draw2D(dc, TravContext(nullptr, 0, nullptr, nullptr), TravState());
    const auto polygons = dc.Find("DrawPolygon");
    ASSERT_FALSE(polygons.empty());
    ASSERT_EQ(polygons[0]->count, 4u);
    const double s = 0.2;
    // With one lamp the frame is a square of half width 1.2 * 0.2 = 0.24 around the position,
    // listed counter-clockwise from the upper right corner.
    const double corners[4][2] = {{1.2 * s, 1.2 * s}, {-1.2 * s, 1.2 * s}, {-1.2 * s, -1.2 * s}, {1.2 * s, -1.2 * s}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(polygons[0]->model[size_t(i)].x, corners[i][0], 1e-6);
        EXPECT_NEAR(polygons[0]->model[size_t(i)].y, corners[i][1], 1e-6);
    }
    // The one lamp is centred on the position.
    const auto* lamp = polygons[1];
    // The mean of the outline points stands in for the lamp's centre.
    double cx = 0, cy = 0;
    for (const auto& p : lamp->model) cx += p.x / double(lamp->model.size()), cy += p.y / double(lamp->model.size());
    EXPECT_NEAR(cx, 0, 1e-3);
    EXPECT_NEAR(cy, 0, 1e-3);
    // The length is 7.4 times the point size, 7.4 * 0.2 = 1.48, even though one lamp is drawn.
    // SetLength below inverts this: 7.4 gives size 1.
    EXPECT_FLOAT_EQ(green->GetLength(), 1.48f);

    Light none = Make(0);
    none->SetDrawMode(0);
    EXPECT_TRUE(Lamps(*none, 1).empty());

    Light sized = Make(0);
    sized->SetLength(7.4f);
    EXPECT_FLOAT_EQ(sized->GetLength(), 7.4f);
    EXPECT_FLOAT_EQ(sized->GetPointSize(), 1.0f);

    // Under XOR no lamp colour is chosen.
    CDC cdc(std::make_unique<gdi::RecordingDevice>());
    RecordingDrawContext xorDc;
    xorDc.BeginDraw(&cdc);
    // The raster mode is changed on the device after BeginDraw, so the light has to ask for it
    // while drawing.
    cdc.SetROP2(gdi::R2_XORPEN);
    Make(0)->Draw2D(xorDc, TravContext(nullptr, 0, nullptr, nullptr), TravState());
    for (const auto* c : xorDc.Find("SetBrush")) EXPECT_FALSE(IsLamp(c->brush.color));
    for (const auto* c : xorDc.Find("SetPen")) EXPECT_FALSE(IsLamp(c->pen.color));
}

TEST_F(TrafficLight, GripsScaleTheHeadAndTransformsTurnIt)
{
    const float s = 0.2f;
    struct Case {
        int grip;
        V3f drag;
        float size;
        V3f position;
    };
    // Grip 3 is the lower right corner at (1.2 s, -6.2 s), and dragging it scales the head about
    // its position. Moving it 0.62 s down stretches the height 1.1 times, so 0.2 becomes 0.22;
    // moving it 1.2 s to the right doubles the width and gives 0.4. Grip 4 moves the light and
    // leaves its size alone.
    const Case cases[] = {
        {3, V3f(0, -0.62f * s, 0), 0.22f, V3f(0, 0, 0)},
        {3, V3f(1.2f * s, 0, 0), 0.4f, V3f(0, 0, 0)},
        {4, V3f(1, 2, 0), 0.2f, V3f(1, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grip);
        Light l = Make(0);
        util::PodVector<Grip> grips;
        ASSERT_EQ(l->GetGrips(grips), 5u);
        // The drag starts from the grip's reported position, because scaling depends on where the
        // corner was.
        const V3f from = grips[size_t(c.grip)].position;
        l->MoveGrip(c.grip, from, from + c.drag, fRect(), 0);
        EXPECT_NEAR(l->GetPointSize(), c.size, 1e-6f);
        EXPECT_EQ(l->GetPosition(), c.position);
    }
    {
        Light l = Make(0);
        util::PodVector<Grip> grips;
        l->GetGrips(grips);
        EXPECT_NEAR(grips[3].position.x, 1.2f * s, 1e-6f);
        EXPECT_NEAR(grips[3].position.y, -6.2f * s, 1e-6f);
        // Grip 4 lies halfway between the top 1.2 s and the bottom -6.2 s of the head.
        EXPECT_NEAR(grips[4].position.y, -2.5f * s, 1e-6f);
    }

    Light l(new CDxfTrafficLight(V3f(1, 0, 0), 0.2f));
    Tensa::AffineTransformation3d turn;
    // A quarter turn about the origin: (1, 0) goes to (0, 1), and the direction grows by the same
    // angle.
    turn.matrix(0, 0) = 0, turn.matrix(0, 1) = -1, turn.matrix(1, 0) = 1, turn.matrix(1, 1) = 0, turn.matrix(2, 2) = 1;
    l->Transform3D(turn, Entity::TransformRotates);
    EXPECT_NEAR(l->GetPosition().x, 0, 1e-6);
    EXPECT_NEAR(l->GetPosition().y, 1, 1e-6);
    EXPECT_FLOAT_EQ(l->GetDirection(), float(std::numbers::pi / 2));
    Tensa::AffineTransformation3d twice;
    twice.matrix(0, 0) = 2, twice.matrix(1, 1) = 2, twice.matrix(2, 2) = 2;
    l->Transform3D(twice, Entity::TransformScales);
    EXPECT_NEAR(l->GetPosition().y, 2, 1e-6);
    // Scaling moves the position but keeps the size of the head.
    EXPECT_EQ(l->GetPointSize(), 0.2f);

    util::PodVector<V3f> snaps;
    l->GetSnaps(Entity::SnapInsertion, snaps);
    l->GetSnaps(Entity::SnapEndPoint, snaps);
    // Two snap kinds were asked for and one point came back, so just one of them applies to a
    // light.
    ASSERT_EQ(snaps.Size(), 1u);
    EXPECT_EQ(snaps[0], l->GetPosition());
}

TEST_F(TrafficLight, SettersNotifyOnlyAChange)
{
    Light l = Make(0);
    RecordingListener heard;
    for (int id = 3000; id <= 3003; ++id) l->Connect(id, &heard, 0);
    // These are the values Make already gave, so no event may fire.
    l->SetPosition(V3f(0, 0, 0));
    l->SetDirection(0);
    l->SetPointSize(0.2f);
    l->SetTimeOffset(0);
    EXPECT_TRUE(heard.Ids().empty());
    // A change in z alone counts as a new position.
    l->SetPosition(V3f(0, 0, 1));
    l->SetDirection(1);
    l->SetPointSize(0.3f);
    l->SetTimeOffset(2);
    EXPECT_EQ(heard.Ids(), (std::vector<int>{3000, 3001, 3002, 3003}));
    // The listener is declared after the light and is destroyed before it, so the connections are
    // cut while it still exists.
    l->DisconnectAll();
}

TEST_F(TrafficLight, DefaultPlansComeWithANewLightNotWithACopy)
{
    Light l(new CDxfTrafficLight);
    const auto& table = CDxfTrafficLight::GetGlobTrafficLights();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].m_strName, L"Nr 1");
    EXPECT_EQ(table[1].m_strName, L"Nr 2");
    EXPECT_EQ(table[1].m_Phases.Size(), 5u);
    CDxfTrafficLight::GetGlobTrafficLights().clear();
    l->SetTLIndex(3);
    l->SetDrawMode(5);
    // The clone is made with an empty table to show that copying does not bring in the defaults.
    // Index 3 is copied although no such plan exists.
    Light copy(static_cast<CDxfTrafficLight*>(l->Clone(util::CopyOp())));
    EXPECT_TRUE(CDxfTrafficLight::GetGlobTrafficLights().empty());
    EXPECT_EQ(copy->GetTLIndex(), 3);
    EXPECT_EQ(copy->GetDrawMode(), 5);
}

TEST_F(TrafficLight, ArchiveWritesTaggedValues)
{
    // The qualified call stores the base part alone, so the comparison below can concentrate on
    // the light's own tags.
    const std::string common = Store([&](fw::CArchive& ar) { Make(0)->CDxfObject::Serialize(ar); });
    Light l = Make(1);
    l->SetPosition(V3f(1, 2, 3));
    l->SetDirection(0.5f);
    l->SetTimeOffset(2);
    l->SetDrawMode(3);
    const std::string bytes = Store([&](fw::CArchive& ar) { l->Serialize(ar); });
    // A tag is one byte followed by its value: 7 the time offset, 8 the direction, 9 the plan
    // index, 10 the draw mode in a single byte, and 0 ends the list.
    const std::string tail =
        Bytes({7}) + LeFloat(2) + Bytes({8}) + LeFloat(0.5f) + Bytes({9}) + Le32(1) + Bytes({10, 3}) + Bytes({0});
    EXPECT_EQ(bytes, common + Bytes({1}) + LeFloat(1) + LeFloat(2) + LeFloat(3) + tail);
    l->SetPointSize(0.3f);
    const std::string sized = Store([&](fw::CArchive& ar) { l->Serialize(ar); });
    // Tag 2, the point size, is written when the size differs from 0.2. Reading a record without
    // it leaves the size of the light as it was.
    EXPECT_EQ(sized, common + Bytes({1}) + LeFloat(1) + LeFloat(2) + LeFloat(3) + Bytes({2}) + LeFloat(0.3f) + tail);

    // Two lights stored with offsets 2 and 5: the last one read sets it.
    Light a = Make(0), b = Make(0);
    a->SetTimeOffset(2);
    // The offset is shared, so this light must be stored before the next SetTimeOffset, or both
    // records would hold 5.
    const std::string first = Store([&](fw::CArchive& ar) { a->Serialize(ar); });
    b->SetTimeOffset(5);
    const std::string second = Store([&](fw::CArchive& ar) { b->Serialize(ar); });
    Light back1 = Make(0), back2 = Make(0);
    Load(bytes, [&](fw::CArchive& ar) { back1->Serialize(ar); });
    EXPECT_EQ(back1->GetPointSize(), 0.2f);
    EXPECT_EQ(back1->GetTLIndex(), 1);
    EXPECT_EQ(back1->GetDrawMode(), 3);
    Load(first, [&](fw::CArchive& ar) { back1->Serialize(ar); });
    Load(second, [&](fw::CArchive& ar) { back2->Serialize(ar); });
    EXPECT_EQ(CDxfTrafficLight::m_fT0, 5.0f);
}

TEST_F(TrafficLight, RefusesDamagedArchives)
{
    const std::string common = Store([&](fw::CArchive& ar) { Make(0)->CDxfObject::Serialize(ar); });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::string body;
        int cause; // -1: loads
    };
    // Tags above 10 are refused outright, while records that stop early report the end of the
    // file. The list claiming 0x7FFFFFFF entries has to fail the same way when its data runs out.
    // Tags 3 and 5 are still read, so that the tags after them stay in step, but their values are
    // not kept.
    const Case cases[] = {
        {"tag 11", Bytes({11}), fw::ArchiveException::genericException},
        {"tag 255", Bytes({255}), fw::ArchiveException::genericException},
        {"huge old list", Bytes({4}) + Le32(0x7FFFFFFF) + Le32(1) + Le32(2), fw::ArchiveException::endOfFile},
        {"cut position", Bytes({1}) + LeFloat(1) + LeFloat(2), fw::ArchiveException::endOfFile},
        {"no end", Bytes({8}) + LeFloat(1), fw::ArchiveException::endOfFile},
        {"old lists dropped", Bytes({3}) + Le32(9) + Bytes({5}) + Le32(1) + Le32(1) + Le32(2) + Le32(3) + Bytes({0}),
         -1},
        {"NaN size and direction", Bytes({2}) + LeFloat(nan) + Bytes({8}) + LeFloat(nan) + Bytes({0}), -1},
        {"infinite size and direction", Bytes({2}) + LeFloat(inf) + Bytes({8}) + LeFloat(-inf) + Bytes({0}), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Light l = Make(0);
        if (c.cause < 0) {
            Load(common + c.body, [&](fw::CArchive& ar) { l->Serialize(ar); });
            // Stored as read, and drawn without a hang.
            RecordingDrawContext dc;
            // A real mapping is set so that the infinite and NaN sizes pass through the window
            // conversion as well.
            dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 200, 200}, 1);
            l->Draw2D(dc, TravContext(nullptr, 0, nullptr, nullptr), TravState());
            l->UpdateBounds();
            continue;
        }
        try {
            Load(common + c.body, [&](fw::CArchive& ar) { l->Serialize(ar); });
            // Reached when a damaged record loads without an exception.
            ADD_FAILURE() << "loaded";
        } catch (const fw::ArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
    }
}
