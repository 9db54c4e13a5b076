// Files written by an independent DXF library: two kept under tests/data/dxf
// (README.md there), the rest written at test time by Debian's python3-ezdxf.
#include "zeichna/interchange/DxfReader.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/tensa/Units.h"
#include "tests/kzvlib/ToolRunner.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>
#include "tests/support/SourcePaths.h"

using namespace Zeichna;

namespace {

// A file name under the dxf data folder and what the checks may expect in it. hasMText decides
// whether layer NOTE must hold texts or be empty.
struct Fixture {
    const char* name;
    bool hasMText; // the older release has no MTEXT
};
constexpr Fixture kFiles[] = {{"checks_r12.dxf", false}, {"checks_r2000.dxf", true}};

// Gives a wide path because ReadDXF takes one. The name must match a file in the dxf folder
// exactly.
std::wstring DataFile(const char* name)
{
    return (test_support::TestDataDir() / "dxf" / name).wstring();
}

// Gives each test a config folder of its own by pointing COLVEX_CONFIG_DIR into a temporary
// folder, plus helpers that pick entities out of a drawing by C++ type.
class DxfReaderFilesTest : public ::testing::Test {
protected:
    // Entities of each kind per layer name.
    template <class T>
    static std::map<std::wstring, std::vector<T*>> ByLayer(const CDxfDraw& d)
    {
        // The map holds plain pointers taken from the drawing, so the result must not be used
        // after the drawing is gone.
        std::map<std::wstring, std::vector<T*>> out;
        // Entities are visited in drawing order, so the vector of a layer keeps that order; the
        // text checks below rely on it. The cast also accepts classes derived from T. An entity
        // without a layer is filed under the empty name instead of being dereferenced through
        // null.
        for (size_t i = 0; i < d.GetNumEntities(); ++i)
            if (auto* e = dynamic_cast<T*>(d.GetEntity(i)))
                out[e->GetLayer() ? e->GetLayer()->GetName() : L""].push_back(e);
        return out;
    }
    template <class T>
    static size_t Count(const CDxfDraw& d)
    {
        size_t n = 0;
        // The comparison yields 0 or 1, which is added to n. As in ByLayer, objects of classes
        // derived from T count too.
        for (size_t i = 0; i < d.GetNumEntities(); ++i) n += dynamic_cast<T*>(d.GetEntity(i)) != nullptr;
        return n;
    }

    // The declaration order matters: m_dir is built from m_folder and m_configDir from m_dir.
    // Destruction runs the other way round, so the folder goes last.
    test_support::TempFolder m_folder;
    std::filesystem::path m_dir = m_folder / "config";
    test_support::ScopedEnv m_configDir{"COLVEX_CONFIG_DIR", m_dir.c_str()};
};

} // namespace

// Reads both kept files with both flags set, so that meshes must arrive as faces and block
// references as plain lines. A failed ASSERT leaves the whole test, so the second file is then not
// looked at.
TEST_F(DxfReaderFilesTest, ExplodedFilesGiveTheDocumentedValues)
{
    for (const Fixture& f : kFiles) {
        SCOPED_TRACE(f.name);
        CDxfDraw d;
        // Taken before the read as a lower bound: the group the exploded lines get must not be a
        // number below it.
        const uint16_t group = d.GetNextGroupNr();
        ASSERT_EQ(ReadDXF(DataFile(f.name), &d, DxfReader::ExplodeInserts | DxfReader::MeshesAsFaces), 1);

        // DXF marks a layer as off by a negative colour number. The reader has to split that into
        // the off state and the positive colour, here 3.
        Layer* off = d.GetLayer(L"OFF3");
        ASSERT_NE(off, nullptr);
        EXPECT_TRUE(off->IsOff());
        EXPECT_EQ(off->GetColor(), GetColormod(3));

        // 3 x 4 points: closed both ways 3 x 4 quads, open 2 x 3.
        auto solids = ByLayer<CDxfSolid>(d);
        EXPECT_EQ(solids[L"CLOSED"].size(), 12u);
        EXPECT_EQ(solids[L"OPEN"].size(), 6u);
        // The faces replace the meshes; a polyline left beside them would draw the same surface
        // twice.
        EXPECT_EQ(Count<DxfPolyline>(d), 0u);

        // OUTER at (10, 20) holds a line up from its origin and INNER at (5, 0).
        EXPECT_EQ(Count<BlockRef>(d), 0u);
        // Once the references are exploded, the block definitions must not remain in the drawing
        // either, neither the outer nor the nested one.
        EXPECT_EQ(d.GetBlock(L"OUTER"), nullptr);
        EXPECT_EQ(d.GetBlock(L"INNER"), nullptr);
        std::vector<CDxfLine*> lines;
        for (size_t i = 0; i < d.GetNumEntities(); ++i)
            if (auto* l = dynamic_cast<CDxfLine*>(d.GetEntity(i))) lines.push_back(l);
        // Must stop the test on failure, since the next lines index elements 0 and 1.
        ASSERT_EQ(lines.size(), 2u);
        // The line of the nested INNER shares the group of the line held directly by OUTER: one
        // reference in the file gives one group, whatever the nesting depth.
        EXPECT_EQ(lines[0]->GetGroupNr(), lines[1]->GetGroupNr());
        EXPECT_GE(lines[0]->GetGroupNr(), group);
        std::vector<std::pair<float, float>> starts;
        for (CDxfLine* l : lines) starts.emplace_back(l->GetPoint(0).x, l->GetPoint(0).y);
        // Sorting makes the check independent of the order in which the nested blocks are
        // unpacked. INNER's line starts at (10 + 5, 20 + 0) = (15, 20), OUTER's own at (10, 20);
        // these small whole numbers are exact in float, so plain equality works.
        std::sort(starts.begin(), starts.end());
        EXPECT_EQ(starts, (std::vector<std::pair<float, float>>{{10, 20}, {15, 20}}));

        // The map is a temporary, but auto copies the vector out of it. A layer without texts
        // gives an empty vector, which the branch for the older release expects.
        auto texts = ByLayer<CDxfText>(d)[L"NOTE"];
        if (!f.hasMText) {
            EXPECT_TRUE(texts.empty());
            // Goes on to the next file; a return here would leave out the newer one, which comes
            // second in kFiles.
            continue;
        }
        // Line step: height 2 x 1.66 x the spacing factor (1, then 1.5).
        ASSERT_EQ(texts.size(), 4u);
        // Grouping by the exact x value works because both lines of one MTEXT share the same x,
        // here 1 and 30. Within a column the y values stay in reading order.
        std::map<float, std::vector<float>> columns;
        for (CDxfText* t : texts) columns[t->GetPosition().x].push_back(t->GetPosition().y);
        ASSERT_EQ(columns.size(), 2u);
        // Indexing a missing column would insert an empty vector, which the size checks below
        // catch. The reference stays valid when the next line looks up another key, as std::map
        // does not move its elements.
        const std::vector<float>& one = columns[1.0f];
        const std::vector<float>& wide = columns[30.0f];
        ASSERT_EQ(one.size(), 2u);
        ASSERT_EQ(wide.size(), 2u);
        // The steps are negative because later lines lie lower: 2 x 1.66 x 1 = 3.32 for the first
        // note and 2 x 1.66 x 1.5 = 4.98 for the second.
        EXPECT_NEAR(one[1] - one[0], -3.32, 1e-5);
        EXPECT_NEAR(wide[1] - wide[0], -4.98, 1e-5);
        EXPECT_EQ(texts[0]->GetContents(), L"first");
        EXPECT_EQ(texts[1]->GetContents(), L"second");
    }
}

// The counterpart of the exploding test: with flags 0 the same files must keep their two meshes,
// the block reference and both block definitions.
TEST_F(DxfReaderFilesTest, WithoutFlagsMeshesAndReferencesStay)
{
    for (const Fixture& f : kFiles) {
        SCOPED_TRACE(f.name);
        CDxfDraw d;
        ASSERT_EQ(ReadDXF(DataFile(f.name), &d, 0), 1);
        EXPECT_EQ(Count<DxfPolyline>(d), 2u);
        EXPECT_EQ(Count<CDxfSolid>(d), 0u);
        // One, not two: the reference to INNER sits inside the block OUTER and so is not among the
        // drawing's own entities.
        ASSERT_EQ(Count<BlockRef>(d), 1u);
        Block* outer = d.GetBlock(L"OUTER");
        ASSERT_NE(outer, nullptr);
        EXPECT_NE(d.GetBlock(L"INNER"), nullptr);
        for (size_t i = 0; i < d.GetNumEntities(); ++i)
            if (auto* ref = dynamic_cast<BlockRef*>(d.GetEntity(i))) {
                // Compares pointers: the reference must use the very block the drawing finds by
                // name, not a copy. The count above guarantees that this line is reached.
                EXPECT_EQ(ref->GetBlock(), outer);
            }
    }
}

// --- Files written at test time ---

namespace {

using Tensa::kDegToRad;

// Writes one file per release named on the command line into the folder named
// first. Every entity sits on a layer named after its kind; only LINE has a
// LAYER entry. The releases before 2000 lack LWPOLYLINE, ELLIPSE, SPLINE,
// MTEXT, HATCH and the rest of the second half.
constexpr const char* kEzdxfWriter = R"(import math, os, sys, ezdxf

def fill(doc, release):
    doc.layers.add("LINE", color=3)
    msp = doc.modelspace()
    msp.add_line((1, 2, 3), (4, 5, 6), dxfattribs={"layer": "LINE"})
    msp.add_polyline2d([(0, 0), (1, 1), (2, 0)], dxfattribs={"layer": "POLY2D"})
    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)], dxfattribs={"layer": "POLY3D"})
    mesh = msp.add_polyface(dxfattribs={"layer": "PFACE"})
    mesh.append_faces([[(0, 0, 0), (1, 0, 0), (1, 1, 0)], [(0, 0, 0), (1, 1, 0), (0, 1, 1)]])
    mesh.optimize()
    msp.add_arc((1, 2), 3, 30, 120, dxfattribs={"layer": "ARC"})
    msp.add_circle((5, 5), 2.5, dxfattribs={"layer": "CIRCLE"})
    msp.add_text("Stra\u00dfe \u0416", dxfattribs={"layer": "TEXT", "height": 2.5, "rotation": 30, "insert": (1, 1)})
    box = doc.blocks.new("BOX")
    box.add_line((0, 0), (1, 0))
    msp.add_blockref("BOX", (10, 20), dxfattribs={"layer": "INSERT", "xscale": 2, "yscale": 3, "rotation": 45})
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)], dxfattribs={"layer": "FACE"})
    msp.add_point((7, 8, 9), dxfattribs={"layer": "POINT"})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)], dxfattribs={"layer": "SOLID"})
    if release == "R12":
        return
    msp.add_lwpolyline([(0, 0), (2, 0), (2, 1)], close=True, dxfattribs={"layer": "LWPOLY"})
    msp.add_ellipse((10, 0), major_axis=(4, 0), ratio=0.5, dxfattribs={"layer": "ELLIPSE"})
    msp.add_ellipse((20, 0), major_axis=(0, 2), ratio=0.25, start_param=0, end_param=math.pi / 2,
                    dxfattribs={"layer": "EARC"})
    msp.add_open_spline([(0, 0, 0), (1, 1, 0), (2, 0, 0)], degree=2, knots=[0, 0, 0, 1, 1, 1],
                        dxfattribs={"layer": "SPLINE"})
    msp.add_mtext("first\\Psecond", dxfattribs={"layer": "MTEXT", "char_height": 2, "insert": (1, 40)})
    msp.add_text("x", dxfattribs={"layer": "Fu\u00dfweg"})
    tagged = doc.blocks.new("TAGGED")
    tagged.add_line((0, 0), (1, 1))
    tagged.add_attdef("TAG", (0, 0))
    ref = msp.add_blockref("TAGGED", (0, 30), dxfattribs={"layer": "TAGGED"})
    ref.add_attrib("TAG", "one", (0, 30))
    ref.add_attrib("TAG2", "two", (0, 31))
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
    msp.add_linear_dim(base=(3, 2), p1=(0, 0), p2=(3, 0)).render()

for release in sys.argv[2:]:
    doc = ezdxf.new(release)
    fill(doc, release)
    doc.saveas(os.path.join(sys.argv[1], release + ".dxf"))
)";

// The name serves twice, as the release passed to the script and as the stem of the file it
// writes. The modern flag must agree with the script's early return, which is taken for R12.
struct Release {
    const char* name;
    bool modern; // the second half of the entities
};
// R2007 is the first release whose texts are UTF-8.
constexpr Release kReleases[] = {{"R12", false}, {"R2000", true}, {"R2007", true}, {"R2018", true}};

// Uses EXPECT, so one wrong coordinate does not hide the others and the calling test goes on.
// Failures are reported at these lines, with the release named by the caller's SCOPED_TRACE.
void ExpectNear(const Tensa::Vector3f& actual, double x, double y, double z)
{
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
    EXPECT_NEAR(actual.z, z, 1e-9);
}

// Adds the writing of the ezdxf files to the base fixture, into the same temporary folder.
// GoogleTest builds a new fixture object per test, so each test has to call WriteFiles itself
// before it opens a file.
class DxfReaderEzdxfTest : public DxfReaderFilesTest {
protected:
    // False (the test then skips) when ezdxf is missing outside CI.
    bool WriteFiles()
    {
        if (!colvex_test::PythonModuleNeeded("ezdxf")) return false;
        m_folder.Write("make.py", kEzdxfWriter);
        // The order is fixed by the script: sys.argv[1] is the output folder and the rest,
        // appended below, are releases.
        std::vector<std::string> args = {"/usr/bin/python3", (m_folder / "make.py").string(), m_folder.Path().string()};
        for (const Release& r : kReleases) args.push_back(r.name);
        const colvex_test::ToolResult result = colvex_test::RunTool(args);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // If the script fails, the caller skips as well, but the EXPECT above has already recorded
        // a failure, so the test counts as failed and not as skipped.
        return result.exitCode == 0;
    }
    std::wstring File(const Release& r) const { return m_folder.Wide(std::string(r.name) + ".dxf"); }

    // The one entity of type T on the layer.
    template <class T>
    static T* One(const CDxfDraw& d, const wchar_t* layer)
    {
        // Kept const and searched with find, so a missing layer is not inserted. None or several
        // matches record a failure and give null; callers therefore need their own ASSERT before
        // they use the pointer.
        const auto all = ByLayer<T>(d);
        const auto it = all.find(layer);
        EXPECT_TRUE(it != all.end() && it->second.size() == 1) << fw::ToUtf8(layer);
        return it != all.end() && it->second.size() == 1 ? it->second[0] : nullptr;
    }
};

} // namespace

// Checks the values written by the script, kind by kind, against what the reader makes of them.
// The same expectations hold for all releases; the entities R12 lacks are checked after the early
// continue.
TEST_F(DxfReaderEzdxfTest, FilesOfAnotherLibraryReadIntoTheSameGeometry)
{
    if (!WriteFiles()) GTEST_SKIP() << "python3-ezdxf is not installed: the files cannot be written (CI has it)";
    for (const Release& r : kReleases) {
        SCOPED_TRACE(r.name);
        // Has to exist before the read to record its messages. A new one per release starts with
        // an empty list.
        fw::ScopedRecordingMessages messages;
        CDxfDraw d;
        ASSERT_EQ(ReadDXF(File(r), &d, 0), 1);
        // Eleven entities in every release; the newer ones add a closed
        // LWPOLYLINE, two ellipses, a spline, an MTEXT of two lines, a text and
        // a block reference, and leave out the hatch, dimension and attributes.
        EXPECT_EQ(d.GetNumEntities(), r.modern ? 19u : 11u);

        const CDxfLine* line = One<CDxfLine>(d, L"LINE");
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->GetPoints().Size(), 2u);
        ExpectNear(line->GetPoint(0), 1, 2, 3);
        ExpectNear(line->GetPoint(1), 4, 5, 6);
        EXPECT_EQ(line->GetLayer()->GetColor(), GetColormod(3));

        // Both kinds of vertex polyline become a CDxfLine, not a DxfPolyline; the planar flag
        // tells them apart.
        for (const wchar_t* name : {L"POLY2D", L"POLY3D"}) {
            const CDxfLine* poly = One<CDxfLine>(d, name);
            ASSERT_NE(poly, nullptr);
            // One side must be a std::wstring, since comparing two wchar_t pointers would compare
            // addresses and not the text.
            const bool planar = name == std::wstring(L"POLY2D");
            EXPECT_EQ(poly->IsPlanar(), planar);
            ASSERT_EQ(poly->GetPoints().Size(), 3u);
            ExpectNear(poly->GetPoint(0), 0, 0, 0);
            ExpectNear(poly->GetPoint(1), 1, 1, planar ? 0 : 1);
            ExpectNear(poly->GetPoint(2), 2, 0, planar ? 0 : 2);
        }

        const DxfPolyline* mesh = One<DxfPolyline>(d, L"PFACE");
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->IsPolyfaceMesh());
        // The two triangles have six corners, but (0, 0, 0) and (1, 1, 0) occur in both, which
        // leaves four points. The face records must not be counted as points. The last new corner,
        // (0, 1, 1), gets index 3.
        ASSERT_EQ(mesh->GetPoints().Size(), 4u);
        EXPECT_EQ(mesh->GetNumFaces(), 2u);
        ExpectNear(mesh->GetPoint(3), 0, 1, 1);

        const CDxfArc* arc = One<CDxfArc>(d, L"ARC");
        ASSERT_NE(arc, nullptr);
        ExpectNear(arc->GetCenter(), 1, 2, 0);
        EXPECT_NEAR(arc->GetRadius(), 3, 1e-9);
        // The file holds degrees and the arc holds radians, so 30 becomes about 0.5236 and 120
        // about 2.0944.
        EXPECT_NEAR(arc->GetStartAngle(), 30 * kDegToRad, 1e-9);
        EXPECT_NEAR(arc->GetEndAngle(), 120 * kDegToRad, 1e-9);

        const CDxfCircle* circle = One<CDxfCircle>(d, L"CIRCLE");
        ASSERT_NE(circle, nullptr);
        // Null marks a true circle. A full ellipse arrives as the same class with this pointer
        // set, as checked for layer ELLIPSE.
        EXPECT_EQ(circle->GetEllipse(), nullptr);
        ExpectNear(circle->GetCenter(), 5, 5, 0);
        EXPECT_NEAR(circle->GetRadius(), 2.5, 1e-9);

        const CDxfText* text = One<CDxfText>(d, L"TEXT");
        ASSERT_NE(text, nullptr);
        // The two older releases do not store texts as UTF-8, yet the same string must come out of
        // all four files, including the Cyrillic letter.
        EXPECT_EQ(text->GetContents(), L"Stra\u00DFe \u0416");
        ExpectNear(text->GetPosition(), 1, 1, 0);
        EXPECT_NEAR(text->GetHeight(), 2.5, 1e-9);
        EXPECT_NEAR(text->GetAngle(), 30 * kDegToRad, 1e-7); // kept in single precision

        const BlockRef* ref = One<BlockRef>(d, L"INSERT");
        ASSERT_NE(ref, nullptr);
        ASSERT_NE(ref->GetBlock(), nullptr);
        EXPECT_EQ(ref->GetBlock()->GetName(), L"BOX");
        EXPECT_EQ(ref->GetBlock()->GetNumEntities(), 1u);
        EXPECT_NEAR(ref->GetInsertPoint().x, 10, 1e-9);
        EXPECT_NEAR(ref->GetInsertPoint().y, 20, 1e-9);
        EXPECT_NEAR(ref->GetScaleX(), 2, 1e-9);
        EXPECT_NEAR(ref->GetScaleY(), 3, 1e-9);
        EXPECT_NEAR(ref->GetRotation(), 45 * kDegToRad, 1e-9);

        const CDxfSolid* face = One<CDxfSolid>(d, L"FACE");
        ASSERT_NE(face, nullptr);
        // A 3DFACE lists its corners around the outline, so the third and fourth keep their file
        // order, unlike those of the SOLID below.
        ExpectNear(face->GetPoint(2), 1, 1, 1);
        ExpectNear(face->GetPoint(3), 0, 1, 1);
        // A SOLID's third and fourth points cross over: its outline runs 1, 2, 4, 3.
        const CDxfSolid* solid = One<CDxfSolid>(d, L"SOLID");
        ASSERT_NE(solid, nullptr);
        ExpectNear(solid->GetPoint(2), 1, 1, 0);
        ExpectNear(solid->GetPoint(3), 0, 1, 0);

        // POINT has no LAYER entry: its layer is made as other programs make it.
        const CDxfPoint* point = One<CDxfPoint>(d, L"POINT");
        ASSERT_NE(point, nullptr);
        ExpectNear(point->GetPosition(), 7, 8, 9);
        EXPECT_EQ(point->GetLayer(), d.GetLayer(L"POINT"));
        EXPECT_EQ(point->GetLayer()->GetColor(), GetColormod(7));
        EXPECT_EQ(point->GetLayer()->GetLinetype(), d.GetDefaultLinetype());
        if (!r.modern) {
            // The R12 file has nothing that the reader leaves out, so no message may appear.
            EXPECT_TRUE(messages.service.shown.empty());
            continue;
        }

        const CDxfLine* lw = One<CDxfLine>(d, L"LWPOLY");
        ASSERT_NE(lw, nullptr);
        EXPECT_TRUE(lw->IsClosed());
        // A lower bound is enough to make indexes 1 and 2 valid; the test leaves open whether a
        // closed outline repeats its first point.
        ASSERT_GE(lw->GetPoints().Size(), 3u);
        ExpectNear(lw->GetPoint(1), 2, 0, 0);
        ExpectNear(lw->GetPoint(2), 2, 1, 0);

        const CDxfCircle* ellipse = One<CDxfCircle>(d, L"ELLIPSE");
        ASSERT_NE(ellipse, nullptr);
        ASSERT_NE(ellipse->GetEllipse(), nullptr);
        EXPECT_NEAR(ellipse->GetEllipse()->center.x, 10, 1e-9);
        EXPECT_NEAR(ellipse->GetEllipse()->radius[0], 4, 1e-9);
        // The file gives the minor axis as a ratio of the major one: 4 x 0.5 = 2.
        EXPECT_NEAR(ellipse->GetEllipse()->radius[1], 2, 1e-9);
        const CDxfArc* earc = One<CDxfArc>(d, L"EARC");
        ASSERT_NE(earc, nullptr);
        ASSERT_NE(earc->GetEllipse(), nullptr);
        EXPECT_NEAR(earc->GetEllipse()->center.x, 20, 1e-9);
        // The major axis (0, 2) is split into a unit direction (0, 1) and a radius of 2; the other
        // radius is 2 x 0.25 = 0.5.
        EXPECT_NEAR(earc->GetEllipse()->axis[0].y, 1, 1e-9);
        EXPECT_NEAR(earc->GetEllipse()->radius[0], 2, 1e-9);
        EXPECT_NEAR(earc->GetEllipse()->radius[1], 0.5, 1e-9);
        // Angles count from the major axis, not from world x: the arc starts at 0 although that
        // point, (20, 2), lies straight above the centre.
        EXPECT_NEAR(earc->GetStartAngle(), 0, 1e-9);
        EXPECT_NEAR(earc->GetEndAngle(), 90 * kDegToRad, 1e-9);

        const DxfSpline* spline = One<DxfSpline>(d, L"SPLINE");
        ASSERT_NE(spline, nullptr);
        EXPECT_EQ(spline->GetDegree(), 2);
        ASSERT_EQ(spline->GetNumControlPoints(), 3);
        const Tensa::Vector3d mid = spline->GetWorldControlPoint(1);
        EXPECT_NEAR(mid.x, 1, 1e-9);
        EXPECT_NEAR(mid.y, 1, 1e-9);
        // Knot count = control points + degree + 1, here 3 + 2 + 1 = 6.
        EXPECT_EQ(spline->GetKnots().GetCount(), 6);

        const auto notes = ByLayer<CDxfText>(d)[L"MTEXT"];
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[0]->GetContents(), L"first");
        EXPECT_EQ(notes[1]->GetContents(), L"second");
        // A layer name beyond ASCII, with no LAYER entry either.
        const CDxfText* walk = One<CDxfText>(d, L"Fu\u00DFweg");
        ASSERT_NE(walk, nullptr);
        EXPECT_EQ(walk->GetContents(), L"x");
        // The reference itself must survive although its two attributes are dropped.
        ASSERT_NE(One<BlockRef>(d, L"TAGGED"), nullptr);
    }
}

// Checks both levels: ReadDXF shows one summary of what it left out, while DxfReader::Read just
// keeps the counts.
TEST_F(DxfReaderEzdxfTest, LeftOutObjectsAreCountedAndToldOnce)
{
    if (!WriteFiles()) GTEST_SKIP() << "python3-ezdxf is not installed: the files cannot be written (CI has it)";
    // One entry per line, the number and its text parted by a tab; %1 takes the count. The short
    // texts make the expected message independent of the real translations.
    m_folder.Write("lang/T.lng", "42425\tLeft out:\n42426\t%1 A\n42427\t%1 D\n42428\t%1 H\n");
    KZVLib::KZVResourceHandler handler;
    handler.SetLangDir(m_folder.Wide("lang") + L"/");
    // Asked for T.dll, the handler must find T.lng, the one file in the folder. The folder has to
    // be set first.
    ASSERT_EQ(handler.SetLangFile(L"T.dll"), 1);

    for (const Release& r : kReleases) {
        SCOPED_TRACE(r.name);
        fw::ScopedRecordingMessages messages;
        CDxfDraw d;
        ASSERT_EQ(ReadDXF(File(r), &d, 0), 1);
        if (!r.modern) {
            EXPECT_TRUE(messages.service.shown.empty());
            continue;
        }
        // Two attributes of one reference, one dimension, one hatch: one message.
        ASSERT_EQ(messages.service.shown.size(), 1u);
        // The attribute definition inside the block TAGGED is not counted, or the first number
        // would be 3.
        EXPECT_EQ(messages.service.shown[0].text, L"Left out:\n2 A\n1 D\n1 H");

        // The reader itself only counts; a second read starts again from 0.
        DxfReader reader;
        CDxfDraw quiet;
        reader.Read(File(r).c_str(), &quiet, 0);
        // Without a reset at the start of Read, the counts below would be 4, 2 and 2.
        reader.Read(File(r).c_str(), &quiet, 0);
        EXPECT_EQ(reader.GetDropped().attributes, 2u);
        EXPECT_EQ(reader.GetDropped().dimensions, 1u);
        EXPECT_EQ(reader.GetDropped().hatches, 1u);
        // Still the one message from ReadDXF above; the two direct reads must add none.
        EXPECT_EQ(messages.service.shown.size(), 1u);
    }
}
