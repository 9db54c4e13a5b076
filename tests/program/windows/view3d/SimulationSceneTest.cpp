/*
 * Draws ground pictures, drawings, impact markers, road surfaces and light markers of the 3D view
 * into a drawing context that records what it is given, then compares the records with values
 * worked out by hand. A test fills the fixture's slope list, calls a simscene function and reads
 * the context's vectors afterwards. Lines, polygons, strips and highlight settings are recorded
 * and passed on to the real context; picture tiles, draped polygons and texts stop at the record.
 * Records pile up over a test, so one that draws twice either clears them or counts on. The pure
 * geometry functions are tested without the fixture.
 */
#include "tests/program/scene/DeviceFixture.h"

#include "program/model/collision/RurovList.h"
#include "program/scene/Camera.h"
#include "program/scene/EngineTextFactory.h"
#include "program/scene/FontManager.h"
#include "program/scene/Light.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Pass.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/Tessellator.h"
#include "platform/fw/Profile.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"
#include "program/model/terrain/SlopePolygon.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/windows/view3d/DrawContextDX.h"
#include "program/windows/view3d/SimulationScene.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/NurbRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Tensa::Vector2f;
using Tensa::Vector3d;
using Tensa::Vector3f;

// A device texture that is never drawn: the watched context keeps what it gets.
struct FakeTexture : Zeichna::CDXTexture {
    // Null is enough, since the watched DrawSolid and DrawTexturedPolygon ignore their texture
    // argument.
    IDirect3DBaseTexture9* GetD3DTexture() override { return nullptr; }
};

// Keeps the pictures, polygons, lines, texts and highlight settings handed to it.
struct WatchedContext : DrawContextDX {
    struct Tile {
        Vector3f corners[4];
        Vector2f uv[4];
        bool transparent;
        Sampling sampling;
    };
    // Both vectors have the same length and order: uv[i] belongs to points[i].
    struct Draped {
        std::vector<Vector3d> points;
        std::vector<Vector2f> uv;
    };
    // Reads exactly four corners and four texture coordinates. The unnamed arguments are dropped
    // and the base is not called, so the pictures reach no device.
    void DrawSolid(const Vector3f* c, const Vector3f*, const Vector2f* uv, Zeichna::CTextureEntry*, float, float,
                   bool transparent, unsigned char) override
    {
        Tile t{};
        for (int i = 0; i < 4; ++i) t.corners[i] = c[i], t.uv[i] = uv[i];
        t.transparent = transparent;
        // The sampling has to be copied during the call: DrawGroundPictures puts the former state
        // back before it returns, and a test could no longer see what was in force for this tile.
        t.sampling = GetSampling();
        tiles.push_back(t);
    }
    void DrawTexturedPolygon(size_t n, const Vector3d* pts, const Vector2f* uv, Zeichna::CDXTexture*) override
    {
        // Copies the arrays, because the caller's pointers need not stay valid after the call.
        draped.push_back({std::vector<Vector3d>(pts, pts + n), std::vector<Vector2f>(uv, uv + n)});
    }
    using DrawContextDX::DrawLine;
    // An override hides base functions of the same name, hence the using declaration before it.
    // The pen colour is read at the time of the call and stored with the end points, so a later
    // change of pen does not alter the record.
    void DrawLine(const Vector3d& a, const Vector3d& b) override
    {
        lines.push_back({a, b, GetPenColor()});
        DrawContextDX::DrawLine(a, b);
    }
    using DrawContextDX::DrawPolygon;
    void DrawPolygon(size_t n, const Vector3d* pts, int cull) override
    {
        // Keeps the number of corners alone; four stands for the filled contact plane.
        polygons.push_back(n);
        DrawContextDX::DrawPolygon(n, pts, cull);
    }
    using DrawContextDX::DrawPolyline;
    // The two polyline overloads fill different lists: double points, as for the contact plane's
    // outline, leave their count in polylines, while float points, as for the road meshes, leave
    // the pen colour in wires.
    void DrawPolyline(size_t n, const Vector3d* pts, bool closed, int cull) override
    {
        polylines.push_back(n);
        DrawContextDX::DrawPolyline(n, pts, closed, cull);
    }
    void DrawPolyline(size_t n, const Vector3f* pts, bool closed, int cull) override
    {
        wires.push_back(GetPenColor());
        DrawContextDX::DrawPolyline(n, pts, closed, cull);
    }
    using DrawContextDX::DrawTriangleStrip;
    void DrawTriangleStrip(size_t n, const Vector3f* pts, size_t stride, const Vector3f* normals, size_t ns,
                           int cull) override
    {
        // The brush colour identifies the surface a strip belongs to, so the order of the surfaces
        // can be read from the order of the colours.
        strips.push_back(GetBrushColor());
        DrawContextDX::DrawTriangleStrip(n, pts, stride, normals, ns, cull);
    }
    // Texts are only counted: no font is made for them.
    void SetFont(const Zeichna::FontStyle&) override {}
    using DrawContextDX::DrawTextW;
    void DrawTextW(const Vector3f&, const wchar_t* text, int length) override
    {
        // Uses the length handed in, so the text does not have to end with a zero.
        texts.emplace_back(text, size_t(length));
    }
    // Settings are logged in order: back() is the value set last, and an empty list proves that
    // the highlight was not touched at all.
    void SetSpecularPower(float p) override
    {
        power.push_back(p);
        DrawContextDX::SetSpecularPower(p);
    }
    void SetSpecularEnable(bool on) override
    {
        specular.push_back(on);
        DrawContextDX::SetSpecularEnable(on);
    }
    struct Line {
        Vector3d a, b;
        uint32_t colour;
    };
    std::vector<Line> lines;
    std::vector<size_t> polygons, polylines;
    std::vector<uint32_t> wires, strips; // the pen or brush colour of each
    std::vector<Tile> tiles;
    std::vector<Draped> draped;
    std::vector<std::wstring> texts;
    std::vector<float> power;
    std::vector<bool> specular;
};

struct SimulationSceneTest : test_scene::DeviceFixture {
    SimulationSceneTest()
    {
        camera->SetSceneManager(&manager);
        dc = std::make_unique<WatchedContext>();
        dc->SetCamera(camera.get());
        // Both rectangles measure 200 by 100, so one drawing unit is one pixel. The vertical
        // limits are exchanged, 100 to 0 against 0 to 100, which makes y grow upwards in the
        // drawing.
        dc->SetMapping(Zeichna::fRect(0, 100, 200, 0), RECT{0, 0, 200, 100}, Zeichna::WVT::ScaleMode(0));
        dc->BeginDraw(nullptr);
    }
    ~SimulationSceneTest() override
    {
        // Members would be destroyed only after this body. Dropping the context and then the
        // camera here lets the pending passes be processed when both are gone and the managers
        // below still exist.
        dc.reset();
        camera = nullptr;
        dx::ProcessPendingPasses();
    }
    // A flat square polygon of side s at (x, y).
    SlopePolygon* Square(double x, double y, double s, double z = 0)
    {
        // Counterclockwise from (x, y). Tests that read uv[0] of a draped polygon count on (x, y)
        // being the first corner.
        const Vector3d p[4] = {{x, y, z}, {x + s, y, z}, {x + s, y + s, z}, {x, y + s, z}};
        return slopes.AddPolygonFromPoints(0.8, p, 4, 7);
    }
    // A picture of w x h metres from (x, y) along x.
    simscene::GroundPicture Picture(float x, float y, float w, float h)
    {
        simscene::GroundPicture p;
        // Same corner order as in Square: corner 0 to 1 is the direction along the picture (u),
        // corner 1 to 2 the direction across it (v).
        p.corners[0] = {x, y}, p.corners[1] = {x + w, y}, p.corners[2] = {x + w, y + h}, p.corners[3] = {x, y + h};
        p.texture = &texture;
        return p;
    }

    // The managers stand before the camera and the context, so they are built first and destroyed
    // last.
    dx::ResourceGroupManager groups;
    dx::MaterialManager materials;
    dx::Tessellator tessellator;
    dx::SceneManager manager;
    dx::FontManager fonts;
    util::ref_ptr<dx::Camera> camera = new dx::Camera;
    std::unique_ptr<WatchedContext> dc;
    // Empty until a test calls Square. That matters for pictures, because without slope polygons a
    // picture is not split into tiles.
    SlopePolygonList slopes;
    FakeTexture texture;
};

// The count along an edge is its length divided by the tile size, cut to a whole number and held
// between 1 and 4096. Real tiles can therefore be larger than the size asked for: 9.5 m at 5 m
// gives one tile of 9.5 m, and 1e6 m at 5 m would give 200000 but stops at 4096.
TEST(SimulationScene, TilesFollowTheLargestTileEdge)
{
    struct Case {
        float length;
        double size;
        // Whether the scene has slope polygons; if not, the count is one whatever the size.
        bool slopes;
        int expected;
    } cases[] = {
        {12.0f, 5.0f, true, 2},                          // int(2.4)
        {9.5f, 5.0f, true, 1},                           // 1.9 x the size stays one
        {30.0f, 5.0f, true, 6}, {12.0f, 5.0f, false, 1}, // no slope polygons: one tile
        {1.0f, 0.1, true, 10},  {1e6f, 5.0, true, 4096}, // held, so a huge picture cannot stall the frame
    };
    for (const Case& c : cases) {
        const Vector2f corners[4] = {{0, 0}, {c.length, 0}, {c.length, 1}, {0, 1}};
        int nu = 0, nv = 0;
        simscene::CountPictureTiles(corners, c.size, c.slopes, nu, nv);
        EXPECT_EQ(nu, c.expected) << c.length << " / " << c.size;
        // The edge across is 1 m long. At 0.1 m this makes ten tiles; at 5 m int(0.2) is 0 and is
        // raised to one.
        EXPECT_EQ(nv, c.slopes && c.size <= 0.5 ? 10 : 1);
    }
    // Zero, values below 0.1 and text that is no number all end at 0.1, so the division in the
    // tile count cannot meet a zero.
    EXPECT_EQ(simscene::PictureTileSize(L"0"), 0.1);
    EXPECT_EQ(simscene::PictureTileSize(L"0.05"), 0.1);
    EXPECT_EQ(simscene::PictureTileSize(L"5.0"), 5.0);
    EXPECT_EQ(simscene::PictureTileSize(L"rubbish"), 0.1);
}

TEST_F(SimulationSceneTest, PictureIsTiledOverTheGroundAndRestoresTheSampling)
{
    Square(100, 100, 1); // far away, but the scene has slopes
    const DrawContextDX::Sampling before = dc->GetSampling();
    simscene::PictureOptions options;
    options.onGround = true;
    options.tileSize = 5.0;
    auto pic = Picture(0, 0, 12, 9.5f);
    pic.filter = true;
    simscene::DrawGroundPictures(*dc, {pic, Picture(0, 0, 1, 1)}, slopes, options);
    ASSERT_EQ(dc->tiles.size(), 3u); // 2 along, 1 across; then the small one
    // Linear filtering by the picture's option, border addressing for all.
    EXPECT_EQ(dc->tiles[0].sampling.minFilter, 2u);
    EXPECT_EQ(dc->tiles[0].sampling.magFilter, 2u);
    // The second picture leaves its filter option alone and gets 0, D3DTEXF_NONE, although the
    // picture before it was filtered: the filter is set anew for each picture. The 4 is
    // D3DTADDRESS_BORDER.
    EXPECT_EQ(dc->tiles[2].sampling.minFilter, 0u);
    EXPECT_EQ(dc->tiles[2].sampling.addressV, 4u);
    // The 12 m are shared out evenly over two tiles, so the first ends at 6 and not at 5. The
    // second reaches the far corner of the picture, where u is 1, and no strip is left over.
    EXPECT_FLOAT_EQ(dc->tiles[0].corners[1].x, 6.0f);
    EXPECT_FLOAT_EQ(dc->tiles[1].corners[2].y, 9.5f);
    EXPECT_FLOAT_EQ(dc->tiles[1].uv[1].x, 1.0f);
    EXPECT_FALSE(dc->tiles[0].transparent);
    const DrawContextDX::Sampling after = dc->GetSampling();
    EXPECT_EQ(after.minFilter, before.minFilter);
    EXPECT_EQ(after.addressU, before.addressU);
}

TEST_F(SimulationSceneTest, TileSizeZeroGivesTenthMetreTiles)
{
    Square(100, 100, 1);
    simscene::PictureOptions options;
    options.onGround = true;
    options.tileSize = simscene::PictureTileSize(L"0");
    simscene::DrawGroundPictures(*dc, {Picture(0, 0, 1, 0.5f)}, slopes, options);
    // Size 0 becomes 0.1 m: 1 / 0.1 = 10 tiles along times 0.5 / 0.1 = 5 across.
    ASSERT_EQ(dc->tiles.size(), 50u);
    EXPECT_NEAR(dc->tiles[0].corners[1].x - dc->tiles[0].corners[0].x, 0.1, 1e-6);
}

// A polygon is draped when it lies wholly inside the picture. Here a spans 1 to 3 and b 5 to 7 in
// x, both 1 to 3 in y, and the first picture covers 0 to 10 by 0 to 4.
TEST_F(SimulationSceneTest, PictureCoveringEveryPolygonIsDrapedOnThemAlone)
{
    SlopePolygon* a = Square(1, 1, 2);
    SlopePolygon* b = Square(5, 1, 2);
    simscene::PictureOptions options;
    options.onSlopes = true;
    simscene::DrawGroundPictures(*dc, {Picture(0, 0, 10, 4)}, slopes, options);
    EXPECT_EQ(dc->draped.size(), 2u);
    EXPECT_TRUE(dc->tiles.empty());
    EXPECT_TRUE(a->IsPictureDraped());
    EXPECT_TRUE(b->IsPictureDraped());
    // The polygon's corner (1, 1) lies a tenth along and a quarter across.
    EXPECT_NEAR(dc->draped[0].uv[0].x, 0.1, 1e-6);
    EXPECT_NEAR(dc->draped[0].uv[0].y, 0.25, 1e-6);

    // A picture that covers no polygon wholly lies as tiles on the slopes and clears the marks.
    dc->draped.clear();
    simscene::DrawGroundPictures(*dc, {Picture(2, 0, 10, 4)}, slopes, options);
    // The picture now starts at x = 2 and cuts through a, but still holds b. The mark that a got
    // from the first call is taken back, so the marks are worked out afresh in each call.
    EXPECT_TRUE(dc->draped.size() == 1u && !a->IsPictureDraped() && b->IsPictureDraped());
    EXPECT_EQ(dc->tiles.size(), 0u) << "one polygon drawn: no tiles";
    simscene::DrawGroundPictures(*dc, {Picture(2.5f, 0, 10, 1)}, slopes, options);
    // This strip ends at y = 1, where both polygons begin, so neither is inside. With nothing to
    // drape the picture falls back to tiles, even though onSlopes is the option that was set.
    EXPECT_FALSE(a->IsPictureDraped() || b->IsPictureDraped());
    EXPECT_EQ(dc->tiles.size(), 2u);
}

TEST_F(SimulationSceneTest, TilesLeaveOutGroundUnderDrapedPolygons)
{
    // Nine tiles of 5 m; the middle one lies wholly on the polygon.
    Square(4.9, 4.9, 5.2);
    simscene::PictureOptions options;
    options.onGround = options.onSlopes = true;
    simscene::DrawGroundPictures(*dc, {Picture(0, 0, 15, 15)}, slopes, options);
    // The polygon reaches from 4.9 to 10.1 and the middle tile from 5 to 10, so that tile is
    // hidden completely and left out. Its eight neighbours stick out beyond the polygon and have
    // to stay.
    ASSERT_EQ(dc->draped.size(), 1u);
    ASSERT_EQ(dc->tiles.size(), 8u);
    // Comparing floats exactly works here because 15 / 3 and its multiples have exact values.
    for (const auto& t : dc->tiles) EXPECT_FALSE(t.corners[0].x == 5.0f && t.corners[0].y == 5.0f);

    // Without draping the same tiles are all drawn.
    dc->tiles.clear();
    // The polygon was draped by the call before. Nine tiles show that this has no effect on the
    // ground once draping is off.
    options.onSlopes = false;
    simscene::DrawGroundPictures(*dc, {Picture(0, 0, 15, 15)}, slopes, options);
    EXPECT_EQ(dc->tiles.size(), 9u);
}

TEST_F(SimulationSceneTest, PicturesOnEachOtherAreDrapedOneStepApart)
{
    Square(1, 1, 1, 2.0);
    simscene::PictureOptions options;
    options.onSlopes = true;
    auto mirrored = Picture(0, 0, 4, 4);
    mirrored.mirrored = true;
    simscene::DrawGroundPictures(*dc, {Picture(0, 0, 4, 4), Picture(0, 0, 4, 4), mirrored}, slopes, options);
    ASSERT_EQ(dc->draped.size(), 3u);
    // Pictures in the same plane would flicker against each other in the depth buffer, so they are
    // spread 0.015 m apart around the polygon's height of 2: 1.985, 2.0 and 2.015. A later picture
    // in the list lies higher.
    const double heights[3] = {-0.015, 0, 0.015};
    for (int i = 0; i < 3; ++i)
        for (const Vector3d& p : dc->draped[size_t(i)].points) EXPECT_NEAR(p.z, 2.0 + heights[i], 1e-6) << i;
    // Corner (1, 1) lies at 1 / 4 = 0.25 along the picture; mirrored, this is 1 - 0.25 = 0.75.
    EXPECT_NEAR(dc->draped[2].uv[0].x, 0.75, 1e-6) << "mirrored";
}

TEST_F(SimulationSceneTest, TransparentPictureBlends)
{
    auto pic = Picture(0, 0, 1, 1);
    pic.transparency = 0.5;
    simscene::PictureOptions options;
    options.onGround = true;
    simscene::DrawGroundPictures(*dc, {pic}, slopes, options);
    ASSERT_EQ(dc->tiles.size(), 1u);
    EXPECT_TRUE(dc->tiles[0].transparent);
    // The alpha sits in the top byte over white: 255 x 0.5 = 127.5, rounded to 128 = 0x80. The
    // brush is still set after the call, which is why it can be read here.
    EXPECT_EQ(dc->GetBrushColor(), 0x80FFFFFFu); // floor(127.5 + 0.5)
}

TEST_F(SimulationSceneTest, VehicleDrawingsShineAndTextsNeedTheirOption)
{
    // A local object takes the factory back however the test ends. Being declared before the
    // drawing, it also outlives the drawing and its text entity.
    struct EngineText {
        EngineText() { dx::SetSceneTextFactory(&dx::TheEngineTextFactory()); }
        ~EngineText() { dx::SetSceneTextFactory(nullptr); }
    } text;
    Zeichna::CDxfDraw drawing;
    const Vector3f line[2] = {{0, 0, 0}, {1, 0, 0}};
    drawing.AddEntityImpl(new Zeichna::CDxfLine(line, 2, false), false);
    drawing.AddEntityImpl(new Zeichna::CDxfText(Vector3f(0, 0, 0), L"Kreuzung", 1, 0, 0), false);
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);

    // A drawing of the default kind with the last flag off: no highlight and no text.
    simscene::DrawDrawing3D(*dc, drawing, world, true, false);
    EXPECT_EQ(dc->power.back(), 0.0f);
    EXPECT_FALSE(dc->specular.back());
    EXPECT_TRUE(dc->texts.empty());
    EXPECT_TRUE(dc->IsTwoSidedLighting());

    // Now the kind and both flags change. Power 20 with specular on is the shine of vehicle
    // drawings, and the last flag lets the text through.
    drawing.m_nState = simscene::kVehicleDrawingKind;
    simscene::DrawDrawing3D(*dc, drawing, world, false, true);
    EXPECT_EQ(dc->power.back(), 20.0f);
    EXPECT_TRUE(dc->specular.back());
    EXPECT_FALSE(dc->IsTwoSidedLighting());
    EXPECT_EQ(dc->texts, std::vector<std::wstring>{L"Kreuzung"});

    Zeichna::CDxfDraw empty;
    // The record is cleared first, so its staying empty shows that a drawing without entities
    // returns before it changes the highlight.
    dc->power.clear();
    simscene::DrawDrawing3D(*dc, empty, world, true, true);
    EXPECT_TRUE(dc->power.empty());
}

// The direction (1, 0) makes the plane run along x with its normal along y. The four points end 3
// m from the impact point, and without friction they lie on the normal itself, here at y = 17 or
// 23.
TEST(SimulationScene, FrictionConeCollapsesOntoTheNormalWithoutFriction)
{
    CRurovData d;
    d.contactPlaneDir[0] = 1;
    d.coeffFriction = 0;
    Vector3d cone[4];
    simscene::FrictionConePoints(d, Vector3d(10, 20, 0), cone);
    for (const Vector3d& p : cone) {
        EXPECT_NEAR(p.x, 10, 1e-9); // u = 0: along the plane normal (y) only
        EXPECT_NEAR(std::fabs(p.y - 20), 3, 1e-9);
    }
    // With mu = 1 the cone opens 45° about the normal.
    d.coeffFriction = 1;
    d.contactPlaneDir[0] = 0, d.contactPlaneDir[1] = 1; // plane along y: normal along -x
    simscene::FrictionConePoints(d, Vector3d(), cone);
    // The length of 3 m is kept while the direction turns by atan(1) = 45°, so both parts become 3
    // / sqrt(2), about 2.12. The sign depends on the side of the cone, hence the absolute value.
    EXPECT_NEAR(std::fabs(cone[0].x), 3 / std::numbers::sqrt2, 1e-9);
    EXPECT_NEAR(std::fabs(cone[0].y), 3 / std::numbers::sqrt2, 1e-9);
}

TEST(SimulationScene, ImpactPointStandsOnTheGroundAndThePlaneIsUpright)
{
    CRurovData d;
    d.impactPoint[0] = 1, d.impactPoint[1] = 2, d.impactPoint[2] = 0.5;
    d.contactPlaneDir[0] = 1;
    // The callback receives x and y and fills in the ground point and the ground normal at that
    // place.
    const Vector3d p = simscene::ImpactPointOnGround(d, [](double, double, Vector3d& g, Vector3d& n) {
        g = Vector3d(1, 2, 3);
        n = Vector3d(0, 0.6, 0.8);
    });
    // The height above ground is scaled by the z part of the normal and added to the ground's
    // height: 0.5 x 0.8 + 3 = 3.4.
    EXPECT_NEAR(p.z, 0.5 * 0.8 + 3, 1e-12);
    // Without a ground callback the impact point's own height of 0.5 is kept.
    EXPECT_NEAR(simscene::ImpactPointOnGround(d, nullptr).z, 0.5, 1e-12);

    Vector3d quad[4];
    simscene::ContactPlaneCorners(d, Vector3d(), quad);
    // psi 0: the plane stands upright along x, 2 m each way and 4 m high.
    EXPECT_NEAR(quad[0].x, 1, 1e-9);
    EXPECT_NEAR(quad[0].z, 2, 1e-9);
    // Heights run from 2 to -2, so the plane is centred on the point and half of it lies below.
    EXPECT_NEAR(quad[2].z, -2, 1e-9);
    for (const Vector3d& q : quad) EXPECT_NEAR(q.y, 0, 1e-9);
}

TEST_F(SimulationSceneTest, ImpulseAndContactPlaneMarkers)
{
    CRurovData d;
    d.contactPlaneDir[0] = 1;
    d.impulse[0] = 2000, d.impulse[2] = -1000; // [N s]
    const Vector3d p(1, 2, 0.5);
    // The lighter vehicle of 1000 kg: 0.4 x (2, 0, -1) m/s each way.
    simscene::DrawImpulse(*dc, d, p, 1000);
    ASSERT_EQ(dc->lines.size(), 1u);
    // The line runs through the point: b lies ahead by 0.4 times the velocity change, 0.4 x 2 =
    // 0.8 in x, and a lies behind by the same amount, so its z is 0.4 higher.
    EXPECT_NEAR(dc->lines[0].b.x - p.x, 0.8, 1e-12);
    EXPECT_NEAR(dc->lines[0].a.z - p.z, 0.4, 1e-12);
    EXPECT_EQ(dc->lines[0].colour, 0xFF0000u);
    // The impulse is divided by the mass, so zero has to be turned away before drawing. The count
    // stays at the one line from the first call.
    simscene::DrawImpulse(*dc, d, p, 0);
    EXPECT_EQ(dc->lines.size(), 1u) << "no vehicle mass: no vector";

    dc->lines.clear();
    simscene::DrawContactPlane(*dc, d, p, false);
    // The trace of 5 m each way, then the cone's four lines.
    ASSERT_EQ(dc->lines.size(), 5u);
    EXPECT_NEAR(dc->lines[0].b.x - p.x, 5, 1e-12);
    EXPECT_EQ(dc->lines[0].colour, 0u);
    EXPECT_EQ(dc->lines[1].colour, 0xFF0080u);
    // The filled plane arrives as one polygon with four corners and has no separate outline.
    EXPECT_EQ(dc->polygons, std::vector<size_t>{4});
    EXPECT_TRUE(dc->polylines.empty());
    simscene::DrawContactPlane(*dc, d, p, true);
    // The lists were not cleared: the single polygon is still the one from the filled call, and
    // the wire frame added a closed line of four points instead.
    EXPECT_EQ(dc->polygons.size(), 1u) << "wire frame: the outline only";
    EXPECT_EQ(dc->polylines, std::vector<size_t>{4});
}

TEST_F(SimulationSceneTest, RoadSurfacesInTheirColoursShadedOrAsWires)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    road->InitDefaultProfiles();
    road->m_nRoadId = 32000;
    road->m_bUseBSplineSurface = 1;
    road->m_bBSLeft = road->m_bUseSProfile = 1;
    util::PodVector<Vector3f> section;
    // The cross section drops 0.5 m per metre: (0, 0), (2, -1), (4, -2).
    for (float x : {0.0f, 2.0f, 4.0f}) section.PushBack(Vector3f(x, -0.5f * x, 0));
    road->GetSlopeProfileCurve(0)->SetPoints(section, SlopeCurve::ConvertNone);
    road->GetSlopeProfileCurve(0)->SetSplineMode(1);
    road->BuildInDrawing(&slopes);
    // The profile is a local object, so the global pointer is taken back as soon as the road is
    // built. It has to happen before the ASSERT lines, which leave the test at once when they
    // fail.
    fw::SetAppProfile(nullptr);
    ASSERT_TRUE(road->GetSurface(CRoadParams::SurfaceRoad));
    ASSERT_TRUE(road->GetSurface(CRoadParams::SurfaceLeftSlope));
    // Two different colours, so that the recorded strips tell the road from its slope.
    road->m_crRoadColour = 0x111111;
    road->m_crSlopeColour = 0x222222;

    Zeichna::NurbRenderer renderer;
    simscene::DrawRoadSurfaces(*dc, renderer, *road, false);
    ASSERT_FALSE(dc->strips.empty());
    EXPECT_TRUE(dc->wires.empty());
    EXPECT_EQ(dc->strips.front(), 0x111111u);
    EXPECT_EQ(dc->strips.back(), 0x222222u);
    // The renderer keeps the step of the surface drawn last.
    EXPECT_EQ(renderer.GetVStep(), 50) << "the slope last";

    // Wire frame, or a road that is not filled, draws the meshes' lines.
    dc->strips.clear();
    // Two ways to the same result: first the wire frame flag with a filled road, then a road
    // without filling and the flag off. No strip may come from either.
    simscene::DrawRoadSurfaces(*dc, renderer, *road, true);
    road->m_bFillAreas = 0;
    simscene::DrawRoadSurfaces(*dc, renderer, *road, false);
    EXPECT_TRUE(dc->strips.empty());
    ASSERT_FALSE(dc->wires.empty());
    EXPECT_EQ(dc->wires.front(), 0x111111u);
}

TEST_F(SimulationSceneTest, EachLightMarkerShowsInItsOwnLight)
{
    // All three belong to the scene, but only a and b get a marker.
    util::ref_ptr<dx::Light> a = new dx::Light, b = new dx::Light, c = new dx::Light;
    a->SetPosition(1, 2, 3);
    b->SetPosition(-4, 5, 6);
    const std::vector<dx::Light*> scene = {a.get(), b.get(), c.get()};
    // c is bound to the camera: no marker.
    const std::vector<simscene::LightMarker> markers = {{Vector3f(1, 2, 3), a.get()}, {Vector3f(-4, 5, 6), b.get()}};
    // Flushing before ClearCalls keeps draws still waiting in the context from being counted as
    // markers. The matrix is copied because GetWorldMatrix returns a reference, which would follow
    // the changes.
    dc->Flush();
    const D3DXMATRIX world = dc->GetWorldMatrix();
    Device()->ClearCalls();
    simscene::DrawLightMarkers(*dc, markers, scene);

    const auto& draws = Device()->Draws();
    ASSERT_EQ(draws.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(draws[i].primitive, D3DPT_TRIANGLELIST);
        EXPECT_EQ(draws[i].primitiveCount, 400u); // 1200 vertices
        // Slot 0 holds a different light in each draw: the marker's own light is put there and the
        // others are off, so a marker is lit by nothing but itself.
        EXPECT_EQ(draws[i].enabledLights, std::set<DWORD>{0});
        EXPECT_EQ(draws[i].lights.at(0).Position.x, markers[i].position.x);
        // In a Direct3D matrix the last row holds the translation, so m[3][1] is the marker's y.
        EXPECT_EQ(draws[i].transforms.at(D3DTS_WORLD).m[3][1], markers[i].position.y);
    }
    // Afterwards the scene's lights are all on again and the matrix is back.
    std::vector<std::pair<double, double>> enables;
    // Collects slot and on/off value of each LightEnable call. The last three must switch on slots
    // 0 to 2, the one for c included.
    for (const auto& call : Device()->Calls())
        if (call.method.find("LightEnable") != std::string::npos) enables.emplace_back(call.args[0], call.args[1]);
    ASSERT_GE(enables.size(), 3u);
    EXPECT_EQ(std::vector(enables.end() - 3, enables.end()),
              (std::vector<std::pair<double, double>>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(std::memcmp(&dc->GetWorldMatrix(), &world, sizeof world), 0);

    Device()->ClearCalls();
    simscene::DrawLightMarkers(*dc, markers, {});
    EXPECT_TRUE(Device()->Draws().empty()) << "a scene without lights shows no markers";
}

TEST(SimulationScene, LightMarkerIsAClosedSphereOfHalfAMetre)
{
    std::vector<Vector3f> points, normals;
    simscene::LightSphereVertices(points, normals);
    // 25 x 48 = 1200 vertices make the 400 triangles drawn per marker. Both sizes are asserted
    // because the loop uses one index for both vectors.
    ASSERT_EQ(points.size(), 25u * 48u);
    ASSERT_EQ(normals.size(), points.size());
    Vector3f sum;
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].Length(), 0.5f, 1e-5f);
        // Outward normals point away from the centre.
        EXPECT_GT(points[i].Dot(normals[i]), 0.0f);
        // Opposite points of a closed sphere cancel out; a gap on one side would shift the sum
        // away from zero.
        sum.x += points[i].x, sum.y += points[i].y, sum.z += points[i].z;
    }
    EXPECT_NEAR(sum.x, 0, 1e-3);
    EXPECT_NEAR(sum.z, 0, 1e-3);
}

} // namespace
