/*
 * Feeds small VRML texts to CVrmlReader and checks the return value, the solids and textures left
 * in a CDxfDraw, and the calls made on the progress object. The fixture writes each text to
 * model.wrl in a temporary folder and runs a new reader on it, while the drawing and the progress
 * record last for the whole test. Tests that count solids over several successful reads therefore
 * empty the drawing in between. The last test leaves the fixture aside and goes through ReadIDF
 * and ReadWRL.
 */
#include "zeichna/interchange/VrmlReader.h"

#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/interchange/StatusProgress.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Zeichna;
using namespace test_support;
using V3f = Tensa::Vector3f;
using V2f = Tensa::Vector2f;

namespace {

// Records what the reader asks of its dialog; cancels after `cancelAfter`
// progress steps when that is not negative.
class RecordingProgress : public StatusProgress {
public:
    void Create(const std::wstring& status, const std::wstring&, const std::wstring& fileName) override
    {
        calls.push_back(L"create " + status + L" " + fileName);
    }
    void SetProgress(float fraction, const std::wstring& stage) override
    {
        // Stage names go into the same list as create and destroy, so one vector shows the whole
        // order. The fractions have no entry for create: calls[1] belongs to fractions[0].
        calls.push_back(stage);
        fractions.push_back(fraction);
        ++steps;
    }
    // With cancelAfter 1 the first step gives 1 > 1, false, and the second gives 2 > 1, true; from
    // then on it stays true.
    bool IsCancelled() override { return cancelAfter >= 0 && steps > cancelAfter; }
    void Destroy() override { calls.push_back(L"destroy"); }

    std::vector<std::wstring> calls;
    std::vector<float> fractions;
    // Runs on over all reads of one test; nothing sets it back to 0.
    int steps = 0;
    int cancelAfter = -1;
};

const char* kHeader = "#VRML V2.0 utf8\n";

std::string FaceSet(const std::string& fields)
{
    return "Shape { geometry IndexedFaceSet { " + fields + " } }\n";
}

class VrmlTest : public ::testing::Test {
protected:
    // Returns the reader's own result, 1 or 0 in these tests. The name model.wrl is used again by
    // each call, so the text of an earlier call is gone.
    int Read(const std::string& text)
    {
        folder.Write("model.wrl", text);
        CVrmlReader reader;
        reader.m_pDraw = &draw;
        reader.SetStatusProgress(&progress);
        return reader.Read(folder.Wide("model.wrl"));
    }
    // Gives null when the entity is not a CDxfSolid. Callers check the number of entities before
    // they use an index.
    CDxfSolid* Solid(size_t i) { return dynamic_cast<CDxfSolid*>(draw.GetEntity(i)); }

    TempFolder folder;
    CDxfDraw draw;
    RecordingProgress progress;
};

} // namespace

TEST_F(VrmlTest, FirstLine)
{
    // The body holds a good triangle, so the result 0 and the empty drawing come from the first
    // line alone. The dialog is still created and destroyed, with no stage between.
    EXPECT_EQ(Read("#VRML V1.0 ascii\n" +
                   FaceSet("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]")),
              0);
    EXPECT_EQ(draw.GetNumEntities(), 0u);
    ASSERT_EQ(progress.calls.size(), 2u);
    EXPECT_EQ(progress.calls[0], L"create Reading VRML file... " + folder.Wide("model.wrl"));
    EXPECT_EQ(progress.calls[1], L"destroy");

    // The test is made on the upper-cased line, anywhere in it.
    EXPECT_EQ(Read("#vrml v2.0 utf8 exported\n"), 1);
    // This reader gets no progress object, and a file that does not exist must give 0.
    CVrmlReader reader;
    reader.m_pDraw = &draw;
    EXPECT_EQ(reader.Read(folder.Wide("none.wrl")), 0);
}

TEST_F(VrmlTest, OneTriangleWithAxisChangeAndInitialValues)
{
    ASSERT_EQ(Read(kHeader + FaceSet("coord Coordinate { point [ 1 2 3, 4 5 6, 7 8 9 ] }\n"
                                     "coordIndex [ 0 1 2 -1 ]")),
              1);
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    CDxfSolid* s = Solid(0);
    ASSERT_NE(s, nullptr);
    // A point (x, y, z) arrives as (x, -z, y): 1 2 3 becomes (1, -3, 2). A triangle fills the
    // fourth corner of the solid with its first point again.
    EXPECT_EQ(s->GetPoint(0), V3f(1, -3, 2));
    EXPECT_EQ(s->GetPoint(1), V3f(4, -6, 5));
    EXPECT_EQ(s->GetPoint(2), V3f(7, -9, 8));
    EXPECT_EQ(s->GetPoint(3), V3f(1, -3, 2));
    for (int k = 0; k < 4; ++k) {
        // Without normals or texture coordinates in the text, initial values show. (0, -1, 0) is
        // what (0, 0, 1) becomes under the axis change, and (0, 1) is (0, 0) with v turned into 1
        // - v.
        EXPECT_EQ(s->GetNormal(k), V3f(0, -1, 0));
        EXPECT_EQ(s->GetTextureCoord(k), V2f(0, 1));
    }
    EXPECT_FALSE(draw.HasSelection());
    EXPECT_EQ(s->GetTextureEntry(), nullptr);
    // Progress by stage, the last one after the fields.
    const std::vector<std::wstring> expected = {L"ReadIndexedFaceSet", L"ReadCoord", L"ReadCoordIndex", L"UpdateDXF"};
    // Leaves out the first and last call, create and destroy, so that just the stages are
    // compared.
    EXPECT_EQ(std::vector<std::wstring>(progress.calls.begin() + 1, progress.calls.end() - 1), expected);
    EXPECT_GT(progress.fractions.back(), 0.5f);
}

TEST_F(VrmlTest, FacesNormalsAndTextureCoordinates)
{
    const std::string points = "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 5 5 5 ] }\n";
    // A dropped face is not a failed read: Read gives 1 for the rows with no solid too. 1e39 lies
    // above the largest float, about 3.4e38, so that corner has no finite value. The rows check
    // the number of solids, not which corners were taken.
    struct Case {
        const char* name;
        std::string fields;
        size_t solids;
    } cases[] = {
        {"five indices: the first four", points + "coordIndex [ 0 1 2 3 4 -1 ]", 1},
        {"a face not closed by -1", points + "coordIndex [ 0 1 2 -1 2 3 0 ]", 1},
        {"an index outside the list",
         "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 7 -1 0 1 2 -1 ]", 1},
        {"twelve indices", points + "coordIndex [ 0 1 2 3 4 4 4 4 4 4 4 4 -1 ]", 1},
        {"two indices", points + "coordIndex [ 0 1 -1 ]", 0},
        {"a corner that is not finite", "coord Coordinate { point [ 0 0 0, 1 0 0, 1e39 1 0 ] } coordIndex [ 0 1 2 -1 ]",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw.RemoveAllEntities();
        ASSERT_EQ(Read(kHeader + FaceSet(c.fields)), 1);
        EXPECT_EQ(draw.GetNumEntities(), c.solids);
    }
    // A bracket against the first number passes over that number: the
    // points shift by one value.
    draw.RemoveAllEntities();
    // With "[1" the 1 is lost and the list starts at 2: the points are (2, 3, 4), (5, 6, 7) and
    // (8, 9, 10), with 11 and 12 left over. The fourth point is needed here, since three points
    // would leave eight values, too few for a triangle. Other texts put a space after the bracket
    // for this reason.
    ASSERT_EQ(
        Read(kHeader + FaceSet("coord Coordinate { point [1 2 3, 4 5 6, 7 8 9, 10 11 12 ] } coordIndex [ 0 1 2 -1 ]")),
        1);
    ASSERT_EQ(draw.GetNumEntities(), 1u);
    EXPECT_EQ(Solid(0)->GetPoint(0), V3f(2, -4, 3));
    EXPECT_EQ(Solid(0)->GetPoint(2), V3f(8, -10, 9));

    // Normals and texture coordinates by their own indices; a face beyond
    // their lists keeps the previous face's values.
    draw.RemoveAllEntities();
    ASSERT_EQ(Read(kHeader + FaceSet(points + "coordIndex [ 0 1 2 3 -1 0 1 2 -1 ]\n"
                                              "normal Normal { vector [ 1 0 0, 0 1 0 ] } normalIndex [ 1 0 9 1 -1 ]\n"
                                              "texCoord TextureCoordinate { point [ 0.25 0.5, 1 1 ] }\n"
                                              "texCoordIndex [ 0 1 1 -1 ]")),
              1);
    ASSERT_EQ(draw.GetNumEntities(), 2u);
    // Both faces must give the same values, because the normal and texture index lists hold one
    // group each and the second face has none of its own.
    for (size_t j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        CDxfSolid* s = Solid(j);
        // Corner 0 uses index 1, the vector (0, 1, 0), which the axis change turns into (0, 0, 1).
        EXPECT_EQ(s->GetNormal(0), V3f(0, 0, 1));
        EXPECT_EQ(s->GetNormal(1), V3f(1, 0, 0));
        EXPECT_EQ(s->GetNormal(2), V3f(0, -1, 0)); // index 9: the initial value stays
        EXPECT_EQ(s->GetTextureCoord(0), V2f(0.25f, 0.5f));
        // v is flipped: (1, 1) becomes (1, 0). The index list names three corners, and the fourth
        // takes the value of the first, (0.25, 0.5).
        EXPECT_EQ(s->GetTextureCoord(1), V2f(1, 0));
        EXPECT_EQ(s->GetTextureCoord(3), V2f(0.25f, 0.5f));
    }
}

TEST_F(VrmlTest, ColourTexturesAndNodesPassedOver)
{
    const std::string triangle = "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]";
    // The bitmap is empty, so the texture entry checked below cannot depend on image data.
    folder.Write("tex/road.bmp", "");
    const std::string text =
        std::string(kHeader) +
        "# comment\n"
        "Transform { translation 100 0 0 children [\n"
        "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 }\n"
        "  texture ImageTexture { url \"tex\\road.bmp\" } }\n"
        "  geometry IndexedFaceSet { " +
        triangle +
        " } }\n"
        "] }\n"
        "Shape { appearance Appearance { texture ImageTexture { url \"../secret.bmp\" } } geometry IndexedFaceSet { " +
        triangle +
        " } }\n"
        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n"
        "  color Color { color [ 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n"
        "DEF X Shape { appearance Appearance { texture ImageTexture { url \"C:\\x.bmp\" } } geometry IndexedFaceSet { " +
        triangle + " } }\n";
    ASSERT_EQ(Read(text), 1);
    // The Color node ends its face set before coordIndex: three solids.
    ASSERT_EQ(draw.GetNumEntities(), 3u);
    // Only the first shape has a Material, with red 1 0 0, yet all three solids must have 255, red
    // in the lowest byte. Had the translation of 100 been applied, the x of point 1 in the first
    // solid would be 101.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Solid(i)->GetColor(), 255u);
        EXPECT_EQ(Solid(i)->GetFillColor(), 255u);
        // Transform is not applied.
        EXPECT_EQ(Solid(i)->GetPoint(1), V3f(1, 0, 0));
    }
    ASSERT_NE(Solid(0)->GetTextureEntry(), nullptr);
    // The url is taken relative to the folder of the model.
    EXPECT_EQ(Solid(0)->GetTextureEntry()->GetFName(), folder.Wide("tex/road.bmp"));
    // Names that would leave the folder give no texture.
    EXPECT_EQ(Solid(1)->GetTextureEntry(), nullptr);
    // Solid 2 comes from the fourth shape, as the third gives none.
    EXPECT_EQ(Solid(2)->GetTextureEntry(), nullptr);
    // The two refused names must not leave entries in the texture list either.
    EXPECT_EQ(draw.GetTextures().GetNrOfTextures(), 1u);
}

TEST_F(VrmlTest, CancelAndDamagedText)
{
    const std::string model = kHeader +
                              FaceSet("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]") +
                              FaceSet("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]");
    // Cancelling takes effect from the second step, which is ReadCoord of the first face set. The
    // read then gives 0 and leaves nothing in the drawing, but the dialog must still be destroyed.
    progress.cancelAfter = 1;
    EXPECT_EQ(Read(model), 0);
    EXPECT_EQ(draw.GetNumEntities(), 0u);
    EXPECT_EQ(draw.GetTextures().GetNrOfTextures(), 0u);
    EXPECT_EQ(progress.calls.back(), L"destroy");
    // The step count is already above 1, so the reads below would be cancelled at once without
    // this.
    progress.cancelAfter = -1;

    // Cut inside a face list, and random bytes behind a valid first line.
    EXPECT_EQ(Read(model.substr(0, model.find("0 1 2") + 3)), 1);
    // The text stops after "0 1" of the first face, so no face is complete; the read still counts
    // as done.
    EXPECT_EQ(draw.GetNumEntities(), 0u);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(121);
    // The noise starts inside an open index list, so the random bytes reach the number parsing and
    // not just the search for nodes.
    std::string noise = kHeader + std::string("Shape { geometry IndexedFaceSet { coordIndex [ ");
    for (int i = 0; i < (1 << 20); ++i) noise += static_cast<char>(random());
    EXPECT_EQ(Read(noise), 1);
    // Keywords without their braces, points out of range or not a number, and an index of 300
    // digits, far beyond any integer type. What counts is that the reader comes back with 1.
    std::string tokens = kHeader;
    for (int i = 0; i < 2000; ++i)
        tokens += "Shape IndexedFaceSet coord point [ 1e39 nan -1 ] coordIndex [ 0 -1 " + std::string(300, '7') + " ";
    EXPECT_EQ(Read(tokens), 1);
}

TEST(VrmlEntryPoint, ReadByExtension)
{
    TempFolder folder;
    // The extension is in capitals, so ReadIDF has to find the VRML reader whatever the case. The
    // same good file with a null drawing must give 0.
    folder.Write("m.WRL", std::string(kHeader) +
                              FaceSet("coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ]"));
    CDxfDraw draw;
    EXPECT_EQ(ReadIDF(folder.Wide("m.WRL"), &draw, false), 1);
    EXPECT_EQ(draw.GetNumEntities(), 1u);
    EXPECT_EQ(ReadWRL(folder.Wide("m.WRL"), nullptr), 0);
}
