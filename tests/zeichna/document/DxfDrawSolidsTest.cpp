/*
 * Checks what a drawing does with its solids, traces and texts: turning faces outwards, smoothing
 * normals, answering road and group queries, building hulls and triangles, appending entities and
 * storing them in several format generations. The tests build small shapes whose results can be
 * worked out by hand and compare corners, normals and angles with them. The smoothing tests depend
 * on a setting in the profile, so they put a private profile folder in place before they write it.
 * Texture entries live only as long as someone holds them, so the tests keep the returned
 * references beside the drawing.
 */
#include "zeichna/document/DxfDraw.h"

#include "kzvlib/KZVResourceHandler.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zeichna;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

// The solid is built from a bare pointer without a count, so the list must hold four corners. The
// returned pointer is for inspection only: the drawing keeps the solid. Selection matters to the
// tests that call the functions working on selected entities.
CDxfSolid* AddSolid(CDxfDraw& draw, std::vector<V3f> c, uint16_t group = 0, bool select = false)
{
    auto* solid = new CDxfSolid(c.data(), nullptr, false);
    solid->SetGroupNr(group);
    draw.AddEntityImpl(solid, select);
    return solid;
}

CDxfTrace* AddTrace(CDxfDraw& draw, V3f c0, V3f c2, uint16_t group)
{
    // Corners are doubled at both ends, so the trace is a line without width from c0 to c2, which
    // makes its middle and direction easy to work out.
    const V3f corners[4] = {c0, c0, c2, c2};
    auto* trace = new CDxfTrace(corners, V3f(0, 0, 1), 0);
    trace->SetGroupNr(group);
    draw.AddEntityImpl(trace, false);
    return trace;
}

// The profile in a folder of its own for the test's life.
class ScopedProfileFolder {
public:
    ScopedProfileFolder()
    {
        const char* old = std::getenv("COLVEX_CONFIG_DIR");
        m_had = old != nullptr;
        // The value is copied at once, because the setenv below may invalidate the pointer from
        // getenv.
        if (old) m_old = old;
        // The process number keeps test processes running side by side out of each other's folder;
        // leftovers of an earlier process with the same number are removed next.
        m_dir = std::filesystem::temp_directory_path() / ("colvex_nvweight_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        ::setenv("COLVEX_CONFIG_DIR", m_dir.c_str(), 1);
    }
    ~ScopedProfileFolder()
    {
        if (m_had)
            ::setenv("COLVEX_CONFIG_DIR", m_old.c_str(), 1);
        else
            ::unsetenv("COLVEX_CONFIG_DIR");
        std::filesystem::remove_all(m_dir);
    }

private:
    std::filesystem::path m_dir;
    std::string m_old;
    // Tells a variable that was not set from one set to an empty string, so that the destructor
    // can restore either state.
    bool m_had = false;
};

// Textures are held by their users; the tests hold them for their lives.
std::vector<util::ref_ptr<CTextureEntry>> AddTextures(CDxfDraw& draw, std::initializer_list<const wchar_t*> paths)
{
    std::vector<util::ref_ptr<CTextureEntry>> held;
    for (const wchar_t* path : paths)
        held.emplace_back(
            draw.GetTextures().GetTextureEntry(static_cast<uint64_t>(draw.GetTextures().AddBitmap(path, true))));
    return held;
}

// Keeps each text in the order it was set, so that a test can look at the first and the last
// progress message of a run.
class RecordingWindow : public KZVLib::TextWindow {
public:
    std::wstring GetText() const override { return texts.empty() ? L"" : texts.back(); }
    void SetText(const std::wstring& text) override { texts.push_back(text); }
    void ForEachChild(const std::function<void(TextWindow&)>&) override {}
    void* NativeHandle() const override { return nullptr; }
    std::vector<std::wstring> texts;
};

} // namespace

TEST(DxfDrawSolids, ClosedBoxFacesOutwardsAfterOrienting)
{
    CDxfDraw draw;
    const V3f centre(1, 1, 1);
    // Each face of the cube from 0 to 2, wound so that its normal points in.
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            V3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            (&n.x)[axis] = side;
            (&u.x)[(axis + 1) % 3] = 1;
            (&v.x)[(axis + 2) % 3] = 1;
            // u x v is the positive axis; swap them where that points out.
            if (side > 0) std::swap(u, v);
            // Corners c - u - v, c + u - v, c + u + v, c - u + v have the normal u x v. On the
            // side at x = 0 that is +x, towards the centre; on the side at x = 2 the swap makes it
            // -x, again towards the centre.
            const V3f c = centre + n;
            AddSolid(draw, {c - u - v, c + u - v, c + u + v, c - u + v});
        }
    const auto outwards = [&] {
        int count = 0;
        for (const auto& e : draw.GetEntities()) {
            const auto* s = static_cast<const CDxfSolid*>(e.get());
            // The normal is worked out from the corner order and not read from the solid, so this
            // counts real changes of winding. It points outwards when it agrees with the direction
            // from the cube's centre to the middle of the face.
            const V3f n = DXFCalcNormalVector(s->GetPoints(), 4, nullptr, 0);
            const V3f mean = (s->GetPoint(0) + s->GetPoint(1) + s->GetPoint(2) + s->GetPoint(3)) * 0.25f;
            if (n.Dot(mean - centre) > 0) ++count;
        }
        return count;
    };
    ASSERT_EQ(outwards(), 0);
    draw.AdjustNVectOrient();
    EXPECT_EQ(outwards(), 6);
    // A second run on a box already oriented must turn nothing back, so corner 1 of each solid is
    // noted here and compared after it.
    std::vector<V3f> before;
    for (const auto& e : draw.GetEntities()) before.push_back(static_cast<const CDxfSolid*>(e.get())->GetPoint(1));
    draw.AdjustNVectOrient();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(static_cast<const CDxfSolid*>(draw.GetEntity(i))->GetPoint(1), before[i]);
}

TEST(DxfDrawSolids, SmoothedNormalsWeighNeighboursOfTheGroup)
{
    ScopedProfileFolder folder;
    // A floor facing down and a wall facing +x share the edge x = 1, z = 0.
    const std::vector<V3f> floor = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const std::vector<V3f> wall = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};
    struct Case {
        const wchar_t* profile;
        float weight;
    };
    // The setting 5 must act as weight 2 and the setting 0 as weight 0.01, so even the lowest one
    // tested leaves a trace of the neighbour.
    for (const Case& c : {Case{L"5", 2.0f}, Case{L"0", 0.01f}}) {
        SCOPED_TRACE(c.weight);
        g_LibSettings.WriteProfileString(L"PARAMETERS", L"NVWEIGHT", c.profile);
        CDxfDraw draw;
        CDxfSolid* a = AddSolid(draw, floor, 3);
        CDxfSolid* b = AddSolid(draw, wall, 3);
        // Touches the wall along the edge x = 1, y = 0 but belongs to group 4. Its corner 0 lies
        // on that edge and its corner 3 does not, so equal normals at both show that nothing was
        // mixed in.
        CDxfSolid* other = AddSolid(draw, {{1, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}}, 4);
        RecordingWindow window;
        draw.SetupNVectors(&window);
        // Shared corner (1, 1, 0) of the floor: (0, 0, -1) + w (1, 0, 0), normalised.
        const float len = std::sqrt(1 + c.weight * c.weight);
        // For weight 2 the length is the root of 5, so the normal is about (0.894, 0, -0.447).
        EXPECT_NEAR(a->GetNormal(2).x, c.weight / len, 1e-6f);
        EXPECT_NEAR(a->GetNormal(2).z, -1 / len, 1e-6f);
        EXPECT_EQ(a->GetNormal(0), V3f(0, 0, -1)); // not shared
        // Corner 0 of the wall is corner 3 of the floor, seen from the other side: (1, 0, 0) + w
        // (0, 0, -1), normalised.
        EXPECT_NEAR(b->GetNormal(0).z, -c.weight / len, 1e-6f);
        EXPECT_NEAR(b->GetNormal(0).x, 1 / len, 1e-6f);
        // The other group's solid takes nothing from them, nor they from it.
        EXPECT_EQ(other->GetNormal(0), other->GetNormal(3));
        ASSERT_FALSE(window.texts.empty());
        // One of three solids done is 33 %; the empty text at the end clears the display.
        EXPECT_EQ(window.texts.front(), L"33 %");
        EXPECT_EQ(window.texts.back(), L"");
    }
}

// A mesh made again (every reset of a run makes a vehicle's body anew) is
// smoothed as the first time; one that differs anywhere is smoothed for itself.
TEST(DxfDrawSolids, AMeshMadeAgainIsSmoothedAsTheFirstTimeAndAnotherForItself)
{
    ScopedProfileFolder folder;
    g_LibSettings.WriteProfileString(L"PARAMETERS", L"NVWEIGHT", L"5");
    const std::vector<V3f> floor = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    const std::vector<V3f> wall = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};
    // Builds the two faces from nothing, with the wall at the given x, and returns copies of the
    // floor's four normals, since the drawing ends with the call. The progress text must appear
    // and be cleared for a repeated mesh as well.
    auto smoothed = [&](float wallX) {
        CDxfDraw draw;
        CDxfSolid* a = AddSolid(draw, floor, 3);
        std::vector<V3f> moved = wall;
        for (V3f& p : moved) p.x = wallX;
        AddSolid(draw, moved, 3);
        RecordingWindow window;
        draw.SetupNVectors(&window);
        EXPECT_FALSE(window.texts.empty());
        EXPECT_EQ(window.texts.back(), L"");
        return std::vector<V3f>{a->GetNormal(0), a->GetNormal(1), a->GetNormal(2), a->GetNormal(3)};
    };
    const std::vector<V3f> first = smoothed(1.0f);
    EXPECT_NE(first[2], V3f(0, 0, -1));
    // Compared without tolerance: the repeated mesh must give exactly the same floats.
    EXPECT_EQ(smoothed(1.0f), first);
    // The wall a hair beyond the reach of a shared corner shares none.
    const std::vector<V3f> apart = smoothed(1.0011f);
    for (const V3f& n : apart) EXPECT_EQ(n, V3f(0, 0, -1));
    // Asked once more after a different mesh, whose result must not stand in for this one.
    EXPECT_EQ(smoothed(1.0f), first);
}

TEST(DxfDrawSolids, RoadQueriesOnTraces)
{
    CDxfDraw draw;
    V2f position(7, 7);
    float angle = 7;
    // A group without a trace leaves the caller's position as it was, hence the odd starting
    // values.
    EXPECT_EQ(draw.GetLocation(5, position, angle), 0);
    EXPECT_EQ(position, V2f(7, 7));
    AddTrace(draw, V3f(0, 1, 0), V3f(0, -1, 0), 5);
    ASSERT_EQ(draw.GetLocation(5, position, angle), 1);
    // The position is the middle of the trace. The angle follows first corner minus third, (0, 1)
    // - (0, -1) = (0, 2), which points along +y and so is pi / 2.
    EXPECT_EQ(position, V2f(0, 0));
    EXPECT_FLOAT_EQ(angle, static_cast<float>(M_PI / 2));

    // A trace of group 6 starting one unit from the road's first corner.
    float dx = 0, dy = 9, dz = 0;
    EXPECT_EQ(draw.GetJunctionParas(5, position, angle, dx, dy, dz), 0);
    // Unlike GetLocation, a failed junction query does write its output: the 9 has become 0.
    EXPECT_EQ(dy, 0.0f);
    AddTrace(draw, V3f(1, 1, 1), V3f(3, 1, 1), 6);
    ASSERT_EQ(draw.GetJunctionParas(5, position, angle, dx, dy, dz), 1);
    // The middle of (1, 1) and (3, 1). The offsets are taken from the road's middle (0, 0, 0),
    // which gives 2, 1 and the height difference 1.
    EXPECT_EQ(position, V2f(2, 1));
    EXPECT_EQ(dx, 2.0f);
    EXPECT_EQ(dy, 1.0f);
    EXPECT_EQ(dz, 1.0f);
    // pi (the other's cross direction) - pi/2 (the road's) + pi.
    EXPECT_NEAR(angle, 1.5 * M_PI, 1e-5);
}

TEST(DxfDrawSolids, HullTriangulationAndGroupQueries)
{
    fw::ScopedRecordingMessages messages;
    CDxfDraw draw;
    // Filled with nines so that the zeros expected for a group without solids must have been
    // written by the call.
    V3f corners[4] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    EXPECT_EQ(draw.GetSolidArrayByGrp(8, corners), 0);
    for (const V3f& c : corners) EXPECT_EQ(c, V3f(0, 0, 0));

    AddSolid(draw, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 8, true);
    EXPECT_EQ(draw.GetSolidArrayByGrp(8, corners), 1);
    EXPECT_EQ(corners[2], V3f(2, 2, 0));
    // All corners lie at z = 0 here; the second drawing below lifts one corner to z = 1 and
    // expects 1.
    EXPECT_EQ(draw.IsDxfCar3D(), 0);

    draw.CalcConvHullSelected(-100, 100, 0x123456);
    EXPECT_TRUE(messages.service.shown.empty());
    // The hull is added to the drawing as a line on the layer named 255, so it has to be searched
    // for among the entities, some of which may have no layer.
    const CDxfLine* hull = nullptr;
    for (const auto& e : draw.GetEntities())
        if (e->GetLayer() && e->GetLayer()->GetName() == L"255") hull = dynamic_cast<const CDxfLine*>(e.get());
    ASSERT_TRUE(hull);
    EXPECT_TRUE(hull->IsClosed());
    // The square's four corners, with no repeated first point: closing is a property of the line.
    EXPECT_EQ(hull->GetNumPoints(), 4);

    CDxfDraw tri;
    AddSolid(tri, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 1}}, 0, true);
    EXPECT_EQ(tri.IsDxfCar3D(), 1);
    tri.TriangulateSelected();
    EXPECT_EQ(tri.GetNumEntities(), 3u); // the solid and two triangles
}

TEST(DxfDrawSolids, AppendingSolidsTextsAndTraces)
{
    CDxfDraw draw;
    const auto textures = AddTextures(draw, {L"/nonexistent/wall.png"});
    const V2f uv[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    draw.AppendToSolid(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0x0000FF, 4, 3, nullptr, L"walls", 1, uv, 2, 3, 0x101);
    // Texture number 5 does not exist, as only one was added, and no layer is named: the solid
    // then has no texture and goes to layer 0.
    draw.AppendToSolid(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0x0000FF, 4, 3, nullptr, nullptr, 5);
    const auto* solid = static_cast<const CDxfSolid*>(draw.GetEntity(0));
    EXPECT_EQ(solid->GetLayer()->GetName(), L"walls");
    EXPECT_EQ(solid->GetFillColor(), 0x0000FFu);
    // Texture numbers given to AppendToSolid count from 1, so number 1 is entry 0 of the table.
    EXPECT_EQ(solid->GetTextureEntry(), draw.GetTextures().GetTextureEntry(0));
    EXPECT_EQ(solid->GetTextureCoord(1), V2f(2, 0));
    EXPECT_EQ(solid->GetTextureTileY(), 3.0f);
    // Of the 0x101 passed in, only the low byte comes back.
    EXPECT_EQ(solid->GetFlagWord(), 0x01);
    EXPECT_EQ(solid->GetNormal(0), V3f(0, 0, 1));
    const auto* second = static_cast<const CDxfSolid*>(draw.GetEntity(1));
    EXPECT_EQ(second->GetTextureEntry(), nullptr);
    EXPECT_EQ(second->GetLayer()->GetName(), L"0");

    // The text is given as single bytes, where DF is the sharp s. The literal is split after it
    // because a hex escape would otherwise take the following e as another digit.
    draw.AppendToTextA(1, 2, 3, 0.5f, 0.1f,
                       "Stra\xDF"
                       "e",
                       0xFF, 0, 2, nullptr, L"texts");
    const auto* text = static_cast<const CDxfText*>(draw.GetLastEntity());
    EXPECT_EQ(text->GetContents(), L"Stra\u00DFe");
    EXPECT_EQ(text->GetAlignment(), 0);
    EXPECT_EQ(text->GetGroupNr(), 2);

    draw.AppendToTrace(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0xFF00, 0, 33000, nullptr);
    const auto* trace = static_cast<const CDxfTrace*>(draw.GetLastEntity());
    EXPECT_EQ(trace->GetPoint(2), V3f(1, 1, 0));
    // 33000 lies above 32767, so it would come back negative if the number passed through a signed
    // 16-bit field.
    EXPECT_EQ(trace->GetGroupNr(), 33000);
    EXPECT_EQ(draw.GetTraceCount(false), 1);
    EXPECT_EQ(draw.GetTextCount(false), 1);
}

TEST(DxfDrawSolids, DrawingGenerationsCarrySolidsTracesAndTexts)
{
    test_support::TempFolder dir;
    // The inner block closes the file before it is read. The target is passed in and not made
    // here, so that a caller can load its textures first.
    const auto roundTrip = [&](CDxfDraw& from, int32_t version, CDxfDraw& to) {
        {
            CBinOutputFile out;
            out.Open(dir.Wide("d.bin"));
            EXPECT_EQ(from.SaveObjects(out, version), 1);
            out.Close();
        }
        CBinInputFile in;
        EXPECT_TRUE(in.Open(dir.Wide("d.bin")));
        return to.ReadObjects(in, false);
    };
    CDxfDraw draw;
    const auto held = AddTextures(draw, {L"/nonexistent/a.png", L"/nonexistent/b.png"});
    draw.AppendToSolid(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0xFF, 4, 1, nullptr, nullptr, 2);
    draw.AppendToTrace(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0xFF00, 0, 2, nullptr);
    draw.AppendToTextW(1, 2, 0, 0.5f, 0, L"Text", 0xFF0000, 0, 3, nullptr, nullptr);

    for (int32_t version : {0x13131421, 0x13131442}) {
        SCOPED_TRACE(version);
        CDxfDraw back;
        // The file refers to textures by number, so the receiving drawing needs the same list in
        // the same order before it reads.
        const auto backHeld = AddTextures(back, {L"/nonexistent/a.png", L"/nonexistent/b.png"});
        ASSERT_EQ(roundTrip(draw, version, back), 1);
        ASSERT_EQ(back.GetNumEntities(), 3u);
        EXPECT_EQ(back.GetSolidCount(false), 1);
        EXPECT_EQ(back.GetTraceCount(false), 1);
        EXPECT_EQ(back.GetTextCount(false), 1);
        const auto* solid = static_cast<const CDxfSolid*>(back.GetEntity(0));
        if (version < 0x13131431) { // the chunk reader resolves the texture numbers itself
            // The solid was appended with texture number 2, which is entry 1.
            EXPECT_EQ(solid->GetTextureEntry(), back.GetTextures().GetTextureEntry(1));
        }
        EXPECT_EQ(static_cast<const CDxfText*>(back.GetEntity(2))->GetContents(), L"Text");
    }
    // The object generation keeps traces only.
    CDxfDraw objects;
    ASSERT_EQ(roundTrip(draw, 0x13131409, objects), 1);
    // Three entities went in and one comes out, so the trace is now entity 0, with its corners and
    // colour kept.
    ASSERT_EQ(objects.GetNumEntities(), 1u);
    EXPECT_EQ(static_cast<const CDxfTrace*>(objects.GetEntity(0))->GetPoint(2), V3f(1, 1, 0));
    EXPECT_EQ(objects.GetEntity(0)->GetColor(), 0xFF00u);
}
