/*
 * Checks the readers that turn W61 and FCE model files, XFRM angle files and model pictures into
 * data for a vehicle's 3D model. Most tests build a file's content in memory, change one detail
 * and pass it to a parser or, through a temporary folder, to the reader that also shows messages.
 * Good input is compared corner by corner with hand-computed positions, normals and texture
 * coordinates. Damaged input must return an error and leave the caller's triangles as they were.
 * The last test goes through C3DCarModel::Load, which picks the reader by the file's extension.
 */
#include "program/model/vehicle/Car3DModelFiles.h"

#include "platform/fw/MessageService.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/Car3DModel.h"
#include "tests/program/model/vehicle/FceWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using test_vehicle::FceWriter;
using test_vehicle::SmallCar;

// Four corners of a model 2 m long (x from -1 to 1), written y z x as the
// format stores them; two triangles, the second with an index beyond the list.
std::string W61(const std::string& header = "V62CAR", const std::string& counts = "4 2 0",
                const std::string& firstPosition = "0.5 0.2 -1")
{
    // The sections follow in a fixed order: header, counts, picture circle, positions, normals and
    // triangles, with a line of dashes between blocks. A triangle line holds three corner indices,
    // then three u and then three v values, so corner 1 of the first triangle has u 0.2 and v 0.5.
    std::string s = header + "\r\n" + counts + "\r\n0.5 0.5 0.25\r\n--\r\n";
    s += firstPosition + "\n-0.5 0.2 -1\n0.5 1.2 1\n-0.5 1.2 1\n--\n";
    s += "0 0 1\n0 0 1\n0 1 0\n0 1 0\n--\n";
    s += "0 1 2 0.1 0.2 0.3 0.25 0.5 0.75\n";
    s += "1 3 99 0 0 0 0 0 0\n";
    return s;
}

TEST(ModelFilesW61, ReadsStretchesAndMirrorsTexture)
{
    // The header check tolerates surrounding blanks, lower case and text after the name. Both
    // versions get the same content, so the v values may differ only by the V61 mirroring: 0.25
    // becomes 0.75.
    ModelTriangles v62, v61;
    ASSERT_TRUE(ParseW61(W61("  v62car  "), 4.0, v62).Ok());
    ASSERT_TRUE(ParseW61(W61("V61CAR extra"), 4.0, v61).Ok());
    ASSERT_EQ(v62.BodyTriangles(), 2);
    // Corner 0: file (y, z, x) = (0.5, 0.2, -1), stretched by 4 m / 2 m in x and y.
    const ModelVertex& c0 = v62.body[0];
    EXPECT_FLOAT_EQ(c0.x, -2.0f);
    EXPECT_FLOAT_EQ(c0.y, 1.0f);
    EXPECT_FLOAT_EQ(c0.z, 0.2f);
    EXPECT_FLOAT_EQ(c0.nx, 1.0f); // normal (y, z, x) = (0, 0, 1)
    EXPECT_FLOAT_EQ(v62.body[2].z, 1.2f);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(v62.body[size_t(c)].v, 0.25f * float(c + 1));
        EXPECT_FLOAT_EQ(v61.body[size_t(c)].v, 1 - 0.25f * float(c + 1));
        EXPECT_FLOAT_EQ(v62.body[size_t(c)].u, 0.1f * float(c + 1));
    }
    // Index 99 is clamped to the last corner.
    EXPECT_FLOAT_EQ(v62.body[5].x, 2.0f);
    // Entry 5 is the third corner of the second triangle. The last corner in the file is (y, z, x)
    // = (-0.5, 1.2, 1), which stretched by 2 gives x = 2 and y = -1; z is not stretched.
    EXPECT_FLOAT_EQ(v62.body[5].y, -1.0f);
    // The wheel: 80 triangles, the 40 of the faces textured from the circle.
    EXPECT_EQ(v62.WheelTriangles(), 80);
    EXPECT_EQ(v62.wheelFace, 40);
    EXPECT_FLOAT_EQ(v62.wheel[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v62.wheel[1].u, 0.75f); // cu + cr at angle 0
    EXPECT_FLOAT_EQ(v62.wheel[1].y, 1.0f);
    // Entry 60 starts triangle 20, which already lies on the wheel's other side, at y = -1.
    EXPECT_FLOAT_EQ(v62.wheel[60].y, -1.0f);
}

TEST(ModelFilesW61, GlassStartGivesOpaqueCount)
{
    const struct {
        const char* counts;
        int opaque;
    } cases[] = {{"4 2 0", 2}, {"4 2 -3", 2}, {"4 2 1", 0}, {"4 2 2", 1}, {"4 2 9", 2}};
    // The third count is the one-based number of the first glass triangle, so the opaque ones are
    // one fewer: 2 gives 1 and 1 gives 0. Zero and negative values mean no glass, and 9 is limited
    // to the two triangles present.
    for (const auto& c : cases) {
        ModelTriangles m;
        ASSERT_TRUE(ParseW61(W61("V62CAR", c.counts), 4.0, m).Ok()) << c.counts;
        EXPECT_EQ(m.bodyOpaque, c.opaque) << c.counts;
    }
}

TEST(ModelFilesW61, WrongHeaderAndDamagedFilesLeaveTheModelAlone)
{
    // Three corners, one opaque triangle and no wheel mark the model, so a parser that writes into
    // its result before the whole file has been checked is noticed.
    ModelTriangles kept;
    kept.body.resize(3);
    kept.bodyOpaque = 1;

    ModelFileResult r = ParseW61(W61("  V63CARX"), 4.0, kept);
    EXPECT_EQ(r.error, ModelFileError::BadHeader);
    // The message quotes the header trimmed and cut to six characters, so the trailing X is
    // missing.
    EXPECT_EQ(r.message, L"Invalid header (V63CAR)");

    std::string cut = W61();
    // The last triangle line has 19 characters with its line feed. Cutting 20 removes it and the
    // line feed before it, leaving one triangle where the count promises two.
    cut.resize(cut.size() - 20);
    const struct {
        const char* what;
        std::string text;
    } damaged[] = {
        {"empty", ""},
        {"cut short", cut},
        {"more lines promised", W61("V62CAR", "4 3 0")},
        {"count -1", W61("V62CAR", "-1 2 0")},
        {"count 10^9", W61("V62CAR", "1000000000 2 0")},
        {"count beyond 32 bits", W61("V62CAR", "4 99999999999 0")},
        {"count line not numbers", W61("V62CAR", "four two none")},
        {"count line short", W61("V62CAR", "4 2")},
        {"no corners for triangles", W61("V62CAR", "0 2 0")},
        {"nan position", W61("V62CAR", "4 2 0", "nan 0.2 -1")},
        {"inf position", W61("V62CAR", "4 2 0", "0.5 inf -1")},
        {"short position line", W61("V62CAR", "4 2 0", "0.5 0.2")},
        {"position stretched beyond the float range", W61("V62CAR", "4 2 0", "3e38 0.2 -1")},
        {"picture circle beyond the float range",
         [] {
             // The twelve characters are the picture circle line. Centre and radius of 3e38 are
             // each valid floats, but their sum of 6e38, needed for the wheel's texture
             // coordinates, is above the float limit of about 3.4e38. The 3e38 position in the row
             // before fails the same way once it is stretched by 2.
             std::string s = W61();
             return s.replace(s.find("0.5 0.5 0.25"), 12, "3e38 0.5 3e38");
         }()},
    };
    // The same kept model goes through all rows, so a single row that changes it also makes the
    // later rows fail.
    for (const auto& d : damaged) {
        r = ParseW61(d.text, 4.0, kept);
        EXPECT_EQ(r.error, ModelFileError::Damaged) << d.what;
        EXPECT_EQ(kept.body.size(), 3u) << d.what;
        EXPECT_EQ(kept.bodyOpaque, 1) << d.what;
        EXPECT_TRUE(kept.wheel.empty()) << d.what;
    }
}

TEST(ModelFilesW61, FileReaderShowsItsMessages)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    ModelTriangles m;
    dir.Write("bad.w61", W61("V62CAR", "4 7 0"));
    EXPECT_EQ(ReadW61File(dir / "bad.w61", 4.0, m).error, ModelFileError::Damaged);
    dir.Write("hdr.w61", W61("XYZ"));
    EXPECT_EQ(ReadW61File(dir / "hdr.w61", 4.0, m).error, ModelFileError::BadHeader);
    EXPECT_EQ(ReadW61File(dir / "none.w61", 4.0, m).error, ModelFileError::CannotOpen);
    // Each of the three failures shows exactly one message, and for W61 that includes the missing
    // file. ReadFCEFile stays silent in that case.
    ASSERT_EQ(messages.service.shown.size(), 3u);
    EXPECT_NE(messages.service.shown[0].text.find(L"bad.w61"), std::wstring::npos);
    EXPECT_EQ(messages.service.shown[1].text, L"Invalid header (XYZ)");
    EXPECT_NE(messages.service.shown[2].text.find(L"none.w61"), std::wstring::npos);
    EXPECT_EQ(m.BodyTriangles(), 0);
    dir.Write("good.W61", W61());
    EXPECT_TRUE(ReadW61File(dir / "good.W61", 4.0, m).Ok());
    EXPECT_EQ(m.BodyTriangles(), 2);
}

// ---------------------------------------------------------------- FCE

TEST(ModelFilesFCE, ReadsBodyGlassLastAndTheWheel)
{
    // File coordinates (a, b, c) become (c, -a, b). For corner 0 the sum of vertex and part
    // position is (1, 3, 3), which turns into (3, -1, 3).
    ModelTriangles m;
    ASSERT_TRUE(ParseFCE(SmallCar().Bytes(), m).Ok());
    // The skipped parts give nothing; the glass triangle goes after both opaque ones.
    ASSERT_EQ(m.BodyTriangles(), 3);
    EXPECT_EQ(m.bodyOpaque, 2);
    // Opaque triangle of :HB, corner 0 is file vertex 2 (0, 1, 0) + part (1, 2, 3), axes (c, -a, b).
    EXPECT_FLOAT_EQ(m.body[0].x, 3);
    EXPECT_FLOAT_EQ(m.body[0].y, -1);
    EXPECT_FLOAT_EQ(m.body[0].z, 3);
    // Corner 2 is the last vertex, 5 (2, 0, 0) -> (0, -2, 0) + part (3, -1, 2).
    EXPECT_FLOAT_EQ(m.body[2].y, -3);
    // Normals: (0, 0, 0) cannot be normalised and NaN is not finite: both point up.
    EXPECT_FLOAT_EQ(m.body[0].nz, 1);
    EXPECT_FLOAT_EQ(m.body[1].nz, 1);
    // The second opaque one is :HM's; the glass one keeps its texture coordinates.
    EXPECT_FLOAT_EQ(m.body[3].y, -1);
    EXPECT_FLOAT_EQ(m.body[6].u, 0.1f);
    EXPECT_FLOAT_EQ(m.body[8].v, 0.6f);
    EXPECT_FLOAT_EQ(m.body[6].nx, 1); // file normal (0, 0, 3) normalised, (c, -a, b)
    // The wheel triangle (vertices 3, 4, 5) moved into the unit cube.
    ASSERT_EQ(m.WheelTriangles(), 1);
    EXPECT_EQ(m.wheelFace, 1);
    for (const ModelVertex& v : m.wheel) {
        EXPECT_LE(std::abs(v.x), 1.0f);
        EXPECT_LE(std::abs(v.y), 1.0f);
        EXPECT_LE(std::abs(v.z), 1.0f);
    }
    EXPECT_FLOAT_EQ(m.wheel[2].x, -1); // file (2, 0, 0): the smallest c of the three
    EXPECT_FLOAT_EQ(m.wheel[1].x, 1);  // file (0, 4, 6)
    // The three corners' c values run from 0 to 6, so the middle is 3 and half the range is 3. A
    // result of -1/3 belongs to a c of 2, as (2 - 3) / 3.
    EXPECT_FLOAT_EQ(m.wheel[0].x, -1.0f / 3);
}

TEST(ModelFilesFCE, WithoutWheelPartThereIsNoWheel)
{
    FceWriter w = SmallCar();
    // The wheel part is recognised by its whole name. One extra letter makes it an ordinary body
    // part, and its triangle joins the other three.
    w.parts[2].name = ":HLFWX";
    ModelTriangles m;
    ASSERT_TRUE(ParseFCE(w.Bytes(), m).Ok());
    EXPECT_EQ(m.WheelTriangles(), 0);
    EXPECT_EQ(m.BodyTriangles(), 4); // the renamed part is body now
}

TEST(ModelFilesFCE, WrongVersionAndDamagedFilesLeaveTheModelAlone)
{
    const std::wstring wrong = L"Wrong File version (only NFS 4 supported)!";
    ModelTriangles kept;
    kept.body.resize(6);
    kept.bodyOpaque = 2;

    FceWriter w = SmallCar();
    // One above the version number that SmallCar writes. A complete but different number gives
    // BadHeader, whereas the three-byte file below is too short to hold a number and counts as
    // Damaged.
    w.version = 0x00101015;
    ModelFileResult r = ParseFCE(w.Bytes(), kept);
    EXPECT_EQ(r.error, ModelFileError::BadHeader);
    EXPECT_EQ(r.message, wrong);

    // Applies one change to a fresh SmallCar and returns its bytes, so each row differs from a
    // valid file in just the named detail.
    const auto with = [](auto change) {
        FceWriter d = SmallCar();
        change(d);
        return d.Bytes();
    };
    std::string cutHeader = SmallCar().Bytes().substr(0, 0x1000);
    std::string cutTable = SmallCar().Bytes();
    cutTable.resize(cutTable.size() - 30);
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"three bytes", std::string("\x14\x10\x10", 3)},
        {"header cut short", cutHeader},
        {"triangle table cut short", cutTable},
        {"65 parts", with([](FceWriter& d) { d.partCount = 65; })},
        {"negative part count", with([](FceWriter& d) { d.partCount = -1; })},
        {"vertex table past the file", with([](FceWriter& d) { d.vertexOffset = 1000; })},
        {"normal table past the file", with([](FceWriter& d) { d.normalOffset = 0x7FFFFFF0; })},
        {"triangle table past the file", with([](FceWriter& d) { d.triangleOffset = 200; })},
        {"part counts beyond T", with([](FceWriter& d) { d.triangleCount = 5; })},
        {"negative part triangles", with([](FceWriter& d) { d.parts[0].triangles = -2; })},
        {"vertex count beyond the file", with([](FceWriter& d) { d.vertexCount = 1000000; })},
        {"no vertices for triangles", with([](FceWriter& d) {
             d.vertexCount = 0;
             d.triangleOffset = 0;
         })},
        {"nan vertex", with([](FceWriter& d) { d.vertices[1][0] = std::numeric_limits<float>::quiet_NaN(); })},
        {"inf part position", with([](FceWriter& d) { d.parts[0].position[1] = INFINITY; })},
        {"nan texture coordinate", with([](FceWriter& d) { d.triangles[5].v[2] = NAN; })},
        {"vertex index beyond N", with([](FceWriter& d) { d.triangles[1].index[2] = 6; })},
        {"negative vertex index", with([](FceWriter& d) { d.triangles[0].index[1] = -1; })},
        {"part's first vertex beyond N", with([](FceWriter& d) { d.parts[4].firstVertex = 5; })},
        {"wheel index beyond N", with([](FceWriter& d) { d.triangles[3].index[0] = 3; })},
        {"vertex and part position beyond the float range together", with([](FceWriter& d) {
             // Both numbers are finite floats and pass a check of their own; their sum of 6e38 is
             // not. The check therefore has to look at the placed vertex as well.
             d.vertices[2][1] = 3e38f;
             d.parts[0].position[1] = 3e38f;
         })},
    };
    // Offsets and counts come straight from the file. A normal offset of 0x7FFFFFF0 is 15 below
    // the largest 32-bit integer, so adding a table size in 32 bits would overflow and could seem
    // to lie inside the file. Vertex indices are valid from 0 to 5 here, counted after the part's
    // first vertex is added.
    for (const auto& d : damaged) {
        r = ParseFCE(d.bytes, kept);
        EXPECT_EQ(r.error, ModelFileError::Damaged) << d.what;
        // Damage shows the same text as a wrong version, so callers must tell the two apart by the
        // error code.
        EXPECT_EQ(r.message, wrong) << d.what;
        EXPECT_EQ(kept.body.size(), 6u) << d.what;
        EXPECT_EQ(kept.bodyOpaque, 2) << d.what;
    }
}

TEST(ModelFilesFCE, WheelNearTheFloatLimitsStillFitsTheUnitCube)
{
    FceWriter w = SmallCar();
    // The range between these two vertices is 6e38, more than a float can hold. Scaling to the
    // unit cube must not form that difference in float, or the result would be infinite or NaN.
    w.vertices[3] = {-3e38f, 0, 0};
    w.vertices[4] = {3e38f, -3e38f, 1};
    ModelTriangles m;
    ASSERT_TRUE(ParseFCE(w.Bytes(), m).Ok());
    ASSERT_EQ(m.WheelTriangles(), 1);
    for (const ModelVertex& v : m.wheel) {
        EXPECT_LE(std::abs(v.x), 1.0f);
        EXPECT_LE(std::abs(v.y), 1.0f);
        EXPECT_LE(std::abs(v.z), 1.0f);
    }
}

TEST(ModelFilesFCE, FileReaderShowsDamageAndIgnoresMissingFile)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    ModelTriangles m;
    EXPECT_EQ(ReadFCEFile(dir / "none.fce", m).error, ModelFileError::CannotOpen);
    // A missing FCE file returns CannotOpen without a message, so the caller has to react to the
    // code.
    EXPECT_TRUE(messages.service.shown.empty());
    const std::string whole = SmallCar().Bytes();
    dir.Write("car.fce", whole.substr(0, whole.size() - 30));
    EXPECT_EQ(ReadFCEFile(dir / "car.fce", m).error, ModelFileError::Damaged);
    EXPECT_EQ(messages.service.shown.size(), 1u);
    dir.Write("car.fce", SmallCar().Bytes());
    EXPECT_TRUE(ReadFCEFile(dir / "car.fce", m).Ok());
    EXPECT_EQ(m.BodyTriangles(), 3);
}

// ---------------------------------------------------------------- xfrm, pictures

TEST(ModelFilesXfrm, AnglesFromTheSideFile)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    // The nines are impossible results here: a call that leaves the array untouched is told apart
    // from one that writes zeros.
    std::array<float, 3> angles{9, 9, 9};
    // Missing side file: three zero angles, nothing shown.
    EXPECT_TRUE(ReadXfrmFile(dir / "car.x", angles).Ok());
    EXPECT_EQ(angles, (std::array<float, 3>{0, 0, 0}));

    // The side file is found although its name differs in case from car.x. The first number on
    // each of the first three lines counts, text after it is skipped, and the fourth line is not
    // read.
    dir.Write("Car.XFRM", "1.5708 rotate\r\n\r\n-0.25\r\nignored\r\n");
    EXPECT_TRUE(ReadXfrmFile(dir / "car.x", angles).Ok());
    EXPECT_FLOAT_EQ(angles[0], 1.5708f);
    EXPECT_FLOAT_EQ(angles[1], 0); // no number on the line
    EXPECT_FLOAT_EQ(angles[2], -0.25f);
    EXPECT_TRUE(messages.service.shown.empty());

    // No lines, two lines instead of three, a NaN and a value beyond the float range. The good
    // numbers of a rejected file are dropped as well, so 1 and 2 do not survive in the second one.
    for (const char* bad : {"", "1\n2\n", "0\nnan\n0\n", "0\n0\n1e300\n"}) {
        dir.Write("Car.XFRM", bad);
        angles = {9, 9, 9};
        EXPECT_EQ(ReadXfrmFile(dir / "car.x", angles).error, ModelFileError::Damaged) << bad;
        EXPECT_EQ(angles, (std::array<float, 3>{0, 0, 0})) << bad;
    }
    EXPECT_EQ(messages.service.shown.size(), 4u);
}

TEST(ModelFilesPicture, TgaThenJpgThenBmpWhateverTheCase)
{
    test_support::TempFolder dir;
    const std::filesystem::path model = dir / "Car.w61";
    EXPECT_FALSE(FindModelPicture(model));
    // The pictures appear from the least to the most preferred, so each new file must take over
    // from the one before while the older ones are still there.
    dir.Write("CAR.BMP", "b");
    EXPECT_EQ(FindModelPicture(model)->filename(), "CAR.BMP");
    dir.Write("car.JPG", "j");
    EXPECT_EQ(FindModelPicture(model)->filename(), "car.JPG");
    dir.Write("Car.tga", "t");
    EXPECT_EQ(FindModelPicture(model)->filename(), "Car.tga");
    // Another model's picture does not count.
    EXPECT_FALSE(FindModelPicture(dir / "truck.w61"));
}

} // namespace

// ---------------------------------------------------------------- the vehicle's model

TEST(ModelFilesVehicle, LoadingReadsTrianglesByExtension)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    CCar car;
    // The W61 model is 2 m long in its file, so this length gives the stretch factor 2 that the
    // first vertex below shows. It has to be set before Load.
    car.m_dLength = 4;
    dir.Write("car.W61", W61());
    dir.Write("truck.fce", SmallCar().Bytes());
    dir.Write("broken.w61", W61("V62CAR", "4 9 0"));
    dir.Write("bus.x", "xof ");
    dir.Write("bus.xfrm", "0.5\n0\n0\n");

    const auto wide = [&](const char* name) { return dir.Wide(name); };
    C3DCarModel model;
    ASSERT_TRUE(model.Load(car, wide("car.W61")));
    EXPECT_EQ(model.m_nKind, C3DCarModel::kW61);
    C3DTriangleList list = model.GetTriangleList();
    ASSERT_EQ(list.count, 2);
    EXPECT_FLOAT_EQ(list.vertices[0], -2.0f);    // x of the first corner, stretched to 4 m
    // A vertex takes eight floats: position, normal, then u and v. Index 8 + 6 is therefore u of
    // the second vertex.
    EXPECT_FLOAT_EQ(list.vertices[8 + 6], 0.2f); // u of the second corner

    ASSERT_TRUE(model.Load(car, wide("truck.fce")));
    EXPECT_EQ(model.m_nKind, C3DCarModel::kFCE);
    EXPECT_EQ(model.GetTriangleList().count, 3);
    EXPECT_EQ(model.m_nWheelFace, 1);

    // A damaged file: the name is kept, the triangles are gone.
    EXPECT_TRUE(model.Load(car, wide("broken.w61")));
    EXPECT_EQ(model.GetFileName(), wide("broken.w61"));
    EXPECT_EQ(model.GetTriangleList().count, 0);
    EXPECT_EQ(model.GetTriangleList().vertices, nullptr);
    EXPECT_EQ(messages.service.shown.size(), 1u);

    ASSERT_TRUE(model.Load(car, wide("bus.x")));
    EXPECT_EQ(model.m_nKind, C3DCarModel::kX);
    EXPECT_FLOAT_EQ(model.m_XfrmAngles[0], 0.5f);
    EXPECT_EQ(model.m_strXFile, wide("bus.x"));
    model.Clear();
    // Clear must also drop the X file's name and angles, or they would stay behind when the object
    // is used for another model.
    EXPECT_EQ(model.m_XfrmAngles[0], 0.0f);
    EXPECT_TRUE(model.m_strXFile.empty());
}
