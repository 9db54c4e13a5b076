/*
 * Checks the entity that shows a 3D model file: finding the file, loading and scaling it, moving
 * and colouring it, storing it, and drawing and picking its plan symbol. A fake device stands in
 * for the 3D system and counts the meshes it has given out, while message boxes are recorded and
 * answered from a list set beforehand. Initialize is the usual way in: it returns 1 with a mesh
 * loaded, or 0 without one. What happens to a model without a mesh depends on whether its file is
 * missing or the device is, and several tests turn on that difference.
 */
#include "zeichna/entities/DXMeshObject.h"

#include "platform/fw/Archive.h"
#include "platform/util/CopyOp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/zeichna/document/SymbolTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/zeichna/entities/FakeModelDevice.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zeichna;
using symbol_test::RecordingListener;
using V3f = Tensa::Vector3f;
using V3d = Tensa::Vector3d;

namespace {

constexpr double kPi = 3.141592653589793;

// Gives every test its own profile, folder, fake device and message recorder. The library reaches
// some of these through global settings, so SetUp points those at the members and TearDown undoes
// it while the members still exist.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fw::SetAppProfile(&profile);
        CLibSettings::SetHostApplication(true);
        m_oldProject = g_LibSettings.m_strProjectFile;
        // The project file also decides where models are looked for, so a value left from
        // elsewhere could change what a test finds.
        g_LibSettings.m_strProjectFile.clear();
        messages.service.answers = {};
    }
    void TearDown() override
    {
        g_LibSettings.m_strProjectFile = m_oldProject;
        CLibSettings::SetHostApplication(false);
        fw::SetAppProfile(nullptr);
        // The hook of a test captures that test's local variables by reference. Removing it here
        // also covers a test that ends early at a failed assertion.
        CDXMeshObject::SetFileDialogHook(nullptr);
    }
    // A model file below the test's folder; its path.
    std::wstring Model(const std::string& relative)
    {
        // The text is no real model. That is enough, since the fake device takes the place of a
        // real loader and only the presence of the file matters.
        folder.Write(relative, "model");
        return folder.Wide(relative);
    }
    static Tensa::AxisAlignedBox3f World(const CDXMeshObject& model)
    {
        // The model must have a mesh, as the pointer is used without a test.
        Tensa::AxisAlignedBox3f box;
        model.GetMesh()->GetWorldBounds(box);
        return box;
    }
    // The placement as the mesh keeps it.
    static std::vector<float> Placement(const CDXMeshObject& model)
    {
        V3f s, t;
        Tensa::Quat4f r;
        model.GetMesh()->GetTransform(s, r, t);
        // Scale, rotation and translation in one list of ten floats, so that two placements can be
        // compared exactly with a single check.
        return {s.x, s.y, s.z, r.x, r.y, r.z, r.w, t.x, t.y, t.z};
    }

    fw::Profile profile;
    test_support::TempFolder folder;
    model_test::FakeModelDevice device;
    fw::ScopedRecordingMessages messages;

private:
    std::wstring m_oldProject;
};

} // namespace

// A stored path that no longer exists is cut after its folder "3DDxf", and the rest is looked for
// below the model folder from the profile and below the project's own folder. So
// D:\old\3DDxf\cars\a.x is found as cars/a.x in the model folder.
TEST_F(ModelTest, AMovedModelIsFoundBelowTheModelFolderOrTheProjectsFolder)
{
    const std::wstring models = Model("models/cars/a.x");
    const std::wstring project = Model("cases/c1/3DDxf/cars/b.x");
    profile.WriteString(L"DIRECTORIES", L"3DCARPATH", folder.Wide("models"));
    // The project file itself is not written; its name is enough. From cases/c1.pro comes the
    // folder cases/c1/3DDxf.
    g_LibSettings.m_strProjectFile = folder.Wide("cases/c1.pro");
    // This file exists, so the case with an absolute path after the marker fails because of the
    // rule and not for want of a file.
    folder.Write("outside.x", "model");

    const struct {
        const char* name;
        std::wstring stored;
        std::wstring found; // empty: not found, the user is asked
    } cases[] = {
        {"model folder", L"D:\\old\\3DDxf\\cars\\a.x", models},
        {"model folder, other case", L"D:\\old\\3DDxf\\CARS\\A.X", models},
        {"project folder, forward separators", L"D:/old/3DDxf/cars/b.x", project},
        {"leads out of the folders", L"D:\\old\\3DDxf\\..\\..\\outside.x", L""},
        {"absolute after the marker", L"D:\\old\\3DDxf\\" + folder.Wide("outside.x"), L""},
        {"no marker", L"D:\\old\\cars\\a.x", L""},
        {"marker only as part of a name", L"D:\\old\\my3DDxf\\cars\\a.x", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.service.shown.clear();
        // The answer is set anew in each round. With No, a model that is not found ends in one
        // question and no file dialog.
        messages.service.answers = {fw::IDNO};
        util::ref_ptr<CDXMeshObject> model(new CDXMeshObject());
        const int loaded = model->Initialize(c.stored);
        if (c.found.empty()) {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(model->GetMesh(), nullptr);
            ASSERT_EQ(messages.service.shown.size(), 1u);
            EXPECT_EQ(messages.service.shown[0].type, fw::MB_YESNO | fw::MB_ICONQUESTION);
        } else {
            EXPECT_EQ(loaded, 1);
            // The entity takes over the path where the file was found, so the old path is not
            // stored again.
            EXPECT_EQ(model->GetPath(), c.found);
            EXPECT_TRUE(messages.service.shown.empty());
        }
    }
    // The models of the loop have been released by now, and each has to have given its mesh back
    // to the device.
    EXPECT_EQ(device.liveMeshes, 0);
}

TEST_F(ModelTest, AMissingModelIsChosenInTheDialogOnlyAfterYes)
{
    const std::wstring chosen = Model("picked.x");
    // The path goes into the question as text, never as its format.
    const std::wstring missing = L"/nowhere/%s%n%ls/car.x";
    int dialogs = 0;
    // The hook stands for the file dialog. It receives the missing path as its starting value,
    // replaces it with the choice, and returns true for OK.
    CDXMeshObject::SetFileDialogHook([&](std::wstring& path, uint32_t flags) {
        ++dialogs;
        EXPECT_EQ(path, missing);
        EXPECT_EQ(flags, 0x6u);
        path = chosen;
        return true;
    });
    messages.service.answers = {fw::IDNO};
    CDXMeshObject declined;
    EXPECT_EQ(declined.Initialize(missing), 0);
    // After No the dialog must not open at all. The question still has to name the missing file,
    // character by character, percent signs included.
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(missing), std::wstring::npos);

    messages.service.answers = {fw::IDYES};
    CDXMeshObject accepted;
    EXPECT_EQ(accepted.Initialize(missing), 1);
    // The chosen path replaces the missing one, so the record will name the new file from now on.
    EXPECT_EQ(accepted.GetPath(), chosen);
    EXPECT_EQ(dialogs, 1);

    // Without a dialog (a headless run) the choice counts as cancelled.
    CDXMeshObject::SetFileDialogHook(nullptr);
    messages.service.answers = {fw::IDYES};
    CDXMeshObject cancelled;
    EXPECT_EQ(cancelled.Initialize(missing), 0);
    EXPECT_EQ(cancelled.GetMesh(), nullptr);
}

// A file TrueLength.txt beside the model gives its real length in metres on the first line. The
// fake model is 2.25 long, so 4.5 scales it by 2. Lengths below a millimetre, text that is no
// number and a missing file leave the size as it is.
TEST_F(ModelTest, TrueLengthScalesTheModelAndItStandsOnTheGround)
{
    const struct {
        const char* name;
        const char* firstLine; // null: no file; "fifo": a pipe of that name
        float length;          // along x after loading; the model is 2.25 long
    } cases[] = {
        {"no file", nullptr, 2.25f},
        {"4.5 m", "4.5\nsecond line\n", 4.5f},
        {"below a millimetre", "0.0005\n", 2.25f},
        {"not a number", "long\n", 2.25f},
        {"a pipe", "fifo", 2.25f},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, because the length file belongs to the model's folder and would
        // otherwise carry over to the next case.
        const std::string dir = "m" + std::to_string(n++) + "/";
        const std::wstring path = Model(dir + "car.x");
        if (c.firstLine && std::string(c.firstLine) == "fifo")
            ASSERT_EQ(::mkfifo(folder.Path(dir + "TrueLength.txt").c_str(), 0600), 0);
        else if (c.firstLine)
            folder.Write(dir + "TrueLength.txt", c.firstLine);
        CDXMeshObject model;
        ASSERT_EQ(model.Initialize(path), 1);
        const Tensa::AxisAlignedBox3f box = World(model);
        EXPECT_NEAR(box.maximum.x - box.minimum.x, c.length, 1e-5);
        // Whatever the scale, the lowest point is raised or lowered to z = 0, so the scaling has
        // to be taken into account before the model is stood on the ground.
        EXPECT_FLOAT_EQ(box.minimum.z, 0.0f);
        // The device is told the folder of the model file itself.
        EXPECT_EQ(device.folders.back(), folder.Wide(dir));
        EXPECT_EQ(static_cast<model_test::FakeMesh*>(model.GetMesh())->marks, 1);
    }
}

TEST_F(ModelTest, AModelTheDeviceCannotLoadIsReportedAndLeftWithoutMesh)
{
    const std::wstring path = Model("broken.x");
    // The file is there but the device refuses it, so there is nothing to ask: a single message
    // names the path, and no answer is prepared because none is needed.
    device.broken.insert(path);
    CDXMeshObject model;
    EXPECT_EQ(model.Initialize(path), 0);
    EXPECT_EQ(model.GetMesh(), nullptr);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_NE(messages.service.shown[0].text.find(path), std::wstring::npos);
}

// Without the program's 3D device a model is not loaded, nor reported one by
// one: it waits with its record kept, as before a device is registered.
TEST_F(ModelTest, AModelWaitsWhileTheProgramHasNo3DDevice)
{
    device.canLoad = false;
    const std::wstring path = Model("car.x");
    CDXMeshObject model;
    EXPECT_EQ(model.Initialize(path), 0);
    EXPECT_EQ(model.GetMesh(), nullptr);
    EXPECT_EQ(model.GetPath(), path);
    // The device is not even asked for the file. The path is kept all the same, so that the model
    // can be loaded later.
    EXPECT_TRUE(device.files.empty());
    EXPECT_TRUE(messages.service.shown.empty());
    device.canLoad = true;
    // The same object loads on a second call once the device can, so the first attempt must leave
    // nothing behind that stands in the way.
    EXPECT_EQ(model.Initialize(path), 1);
    EXPECT_NE(model.GetMesh(), nullptr);
}

// Until a device is registered, a model whose file is there has no mesh but
// keeps its record: stored again, and by a copy, it gives the same bytes.
TEST(ModelWithoutDevice, KeepsItsWholeRecord)
{
    using test_support::Bytes;
    using test_support::LeFloat;
    // Uses no fixture, since the fixture would bring the fake device with it.
    test_support::TempFolder folder;
    folder.Write("car.x", "model");
    const std::wstring path = folder.Wide("car.x");
    CDXMeshObject model;
    EXPECT_EQ(model.Initialize(path), 0);
    EXPECT_EQ(model.GetMesh(), nullptr);

    const std::string head = Bytes({0, 0}); // the common part of a default entity
    const std::string pathTag = Bytes({1}) + symbol_test::WideString(fw::ToUtf8(path));
    // Tag 2 is the rotation as a quaternion, 3 the translation, 4 the scale. The quaternion is
    // deliberately not of unit length, its squares adding up to 0.95, so that normalising it on
    // the way through would show in the bytes.
    const std::string placement = Bytes({2}) + LeFloat(0.1f) + LeFloat(0.2f) + LeFloat(0.3f) + LeFloat(0.9f) +
                                  Bytes({3}) + LeFloat(-7.5f) + LeFloat(2) + LeFloat(0.25f) + Bytes({4}) + LeFloat(2) +
                                  LeFloat(1) + LeFloat(0.5f);
    // Two colours and one child of one colour and no children.
    const std::string colors = Bytes({5}) + test_support::Le32(2) + test_support::Le32(0x0000FF) +
                               test_support::Le32(0xABCDEF) + test_support::Le32(1) + test_support::Le32(1) +
                               test_support::Le32(0x010203) + test_support::Le32(0);
    const std::string written = head + pathTag + placement + colors + Bytes({0});
    // Tags come in any order; they are written back in the usual one.
    for (const std::string& record : {written, head + colors + placement + pathTag + Bytes({0})}) {
        CDXMeshObject read;
        // Reading must not raise here. With a device present and the file missing the same read
        // does raise, which makes the block drop the model; without a device the model has to
        // survive.
        ASSERT_NO_THROW(symbol_test::Load(record, [&](fw::CArchive& ar) { read.Serialize(ar); }));
        EXPECT_EQ(read.GetPath(), path);
        EXPECT_EQ(read.GetMesh(), nullptr);
        EXPECT_EQ(symbol_test::Store([&](fw::CArchive& ar) { read.Serialize(ar); }), written);
        // Clone hands out a new object with no owner yet, so the ref_ptr takes it over at once.
        util::ref_ptr<CDXMeshObject> copy(static_cast<CDXMeshObject*>(read.Clone(util::CopyOp())));
        EXPECT_EQ(symbol_test::Store([&](fw::CArchive& ar) { copy->Serialize(ar); }), written);
    }
}

// The ids are 2801 for the position, 2802 for the rotation, 2803 for the scale and 2804 for the
// part colours. A change that touches several reports the position last.
TEST_F(ModelTest, PlacementChangesReportTheirKindsInOrder)
{
    CDXMeshObject model;
    ASSERT_EQ(model.Initialize(Model("car.x")), 1);
    RecordingListener heard;
    for (int id = CDXMeshObject::PropPosition; id <= CDXMeshObject::PropPartColors; ++id) model.Connect(id, &heard, 0);

    // A zero move is reported too, as Translate does not compare.
    model.Translate(V3f(0, 0, 0));
    EXPECT_EQ(heard.Ids(), std::vector<int>{2801});
    heard.heard.clear();
    Tensa::AffineTransformation3d turn;
    turn.matrix.RotZ(kPi / 2);
    turn.translation = V3d(10, 0, 0);
    // The flags name both parts, and both are reported, the rotation before the translation. The
    // base point starts at x = 0, so the turn leaves it there and the translation takes it to 10.
    model.Transform3D(turn, Entity::TransformRotates | Entity::TransformTranslates);
    EXPECT_EQ(heard.Ids(), (std::vector<int>{2802, 2801}));
    EXPECT_NEAR(model.GetBasePoint().x, 10, 1e-5);
    EXPECT_NEAR(model.GetBasePoint().z, 0.25, 1e-6); // stood on the ground first
    heard.heard.clear();
    // The centre of scaling has the x and y of the base point, so only its height changes, yet the
    // position is reported along with the scale.
    model.Scale3D_(2, 2, 2, V3f(10, 0, 0));
    EXPECT_EQ(heard.Ids(), (std::vector<int>{2803, 2801}));
    heard.heard.clear();
    model.Rotate_(kPi / 2, Tensa::Vector2f(10, 0));
    EXPECT_EQ(heard.Ids(), (std::vector<int>{2802, 2801}));
    // Half a turn about z in all: the model's x axis points along -x.
    Tensa::AffineTransformation3f world;
    model.GetMesh()->GetWorldTransform(world);
    // Two quarter turns make the cosine -1, and the scale 2 gives -2 in the first place of the
    // matrix.
    EXPECT_NEAR(world.matrix.m[0][0], -2, 1e-5);

    util::PodVector<Grip> grips;
    ASSERT_EQ(model.GetGrips(grips), 1u);
    model.MoveGrip(0, grips[0].position, grips[0].position + V3f(1, 2, 0), fRect(), 0);
    EXPECT_NEAR(model.GetBasePoint().y, 2, 1e-5);

    // Angles within 1e-6 of 0 read back as exactly 0.
    model.SetSRT(V3f(1, 1, 1), V3d(5e-7, 0.25, -0.5), V3f(1, 2, 3));
    V3f scale, translation;
    V3d angles;
    model.GetSRT(scale, angles, translation);
    EXPECT_EQ(angles.x, 0.0);
    EXPECT_NEAR(angles.y, 0.25, 1e-6);
    EXPECT_NEAR(angles.z, -0.5, 1e-6);
    EXPECT_EQ(translation, V3f(1, 2, 3));
}

TEST_F(ModelTest, PartColoursReportOnlyRealChanges)
{
    CDXMeshObject model;
    ASSERT_EQ(model.Initialize(Model("car.x")), 1);
    RecordingListener heard;
    model.Connect(CDXMeshObject::PropPartColors, &heard, 0);
    CDXMesh::ColorItem colors;
    model.GetMeshColor(colors);
    // The root of the colour tree is named after the model file, without its extension.
    EXPECT_EQ(colors.name, L"car");
    // Setting back what was just read must stay silent; the comparison has to go down into the
    // children, as the real change below is made in one of them.
    model.SetMeshColor(colors);
    EXPECT_TRUE(heard.heard.empty());
    colors.children[0].colors[0] = 0x123456;
    model.SetMeshColor(colors);
    EXPECT_EQ(heard.Ids(), std::vector<int>{2804});
}

TEST_F(ModelTest, WithoutMeshTheEntitySitsAtTheIdentityAndStoresACompleteRecord)
{
    messages.service.answers = {fw::IDNO};
    CDXMeshObject model;
    EXPECT_EQ(model.Initialize(L"/nowhere/car.x"), 0);
    RecordingListener heard;
    for (int id = CDXMeshObject::PropPosition; id <= CDXMeshObject::PropPartColors; ++id) model.Connect(id, &heard, 0);
    util::PodVector<Grip> grips;
    EXPECT_EQ(model.GetGrips(grips), 0u);
    // With no mesh there is nothing to place, so these calls neither act nor report. They must not
    // fail either, because such an entity can still be part of a selection that is moved.
    model.Translate(V3f(1, 0, 0));
    model.Transform3D(Tensa::AffineTransformation3d(), Entity::TransformTranslates);
    model.Rotate_(1.0, Tensa::Vector2f());
    model.SetMeshColor(CDXMesh::ColorItem());
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_EQ(model.GetBasePoint(), V3d::ZERO);
    EXPECT_TRUE(model.GetBounds().IsEmpty());
    V3f scale, translation;
    V3d angles;
    model.GetSRT(scale, angles, translation);
    EXPECT_EQ(scale, V3f(1, 1, 1));

    // The archive record: path, identity placement, an empty colour tree.
    const std::string bytes = symbol_test::Store([&](fw::CArchive& ar) { model.Serialize(ar); });
    // The path is kept although no file was found. The rotation is the identity quaternion 0, 0,
    // 0, 1; the 12 zero bytes are the translation.
    std::string expected = test_support::Bytes({0, 0, 1}) + symbol_test::WideString("/nowhere/car.x");
    expected += test_support::Bytes({2}) + test_support::LeFloat(0) + test_support::LeFloat(0) +
                test_support::LeFloat(0) + test_support::LeFloat(1);
    expected += test_support::Bytes({3}) + std::string(12, '\0');
    expected +=
        test_support::Bytes({4}) + test_support::LeFloat(1) + test_support::LeFloat(1) + test_support::LeFloat(1);
    // The 8 zero bytes are two counts of 0: no colours and no children.
    expected += test_support::Bytes({5}) + std::string(8, '\0') + test_support::Bytes({0});
    EXPECT_EQ(bytes, expected);

    // Read back while the model is still missing, the record raises the
    // exception that makes its block leave it out.
    messages.service.answers = {fw::IDNO};
    CDXMeshObject read;
    EXPECT_THROW(symbol_test::Load(bytes, [&](fw::CArchive& ar) { read.Serialize(ar); }), fw::NotSupportedException);
}

TEST_F(ModelTest, ArchiveChunkAndObjectRecordsKeepPathPlacementAndColours)
{
    const std::wstring path = Model("car.x");
    CDXMeshObject model;
    ASSERT_EQ(model.Initialize(path), 1);
    model.SetSRT(V3f(2, 2, 2), V3d(0, 0, 0.5), V3f(3, 4, 5));
    CDXMesh::ColorItem colors;
    model.GetMeshColor(colors);
    colors.colors[1] = 0xABCDEF;
    colors.children[0].colors[0] = 0x010203;
    // Placement and colours are changed after loading, so a reader that merely loaded the model
    // afresh would not pass the comparisons below.
    model.SetMeshColor(colors);

    const std::string bytes = symbol_test::Store([&](fw::CArchive& ar) { model.Serialize(ar); });
    CDXMeshObject read;
    symbol_test::Load(bytes, [&](fw::CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(read.GetPath(), path);
    // Compared without tolerance: the record has to keep the floats of the placement bit for bit,
    // not recompute them from angles.
    EXPECT_EQ(Placement(read), Placement(model));
    CDXMesh::ColorItem back;
    read.GetMeshColor(back);
    EXPECT_EQ(back.colors, colors.colors);
    EXPECT_EQ(back.children[0].colors, colors.children[0].colors);

    // Chunk: version 1 keeps the placement; version 0 keeps what loading gave.
    const std::wstring file = folder.Wide("chunk.bin");
    {
        CBinOutputFile out;
        out.Open(file);
        model.SaveChunk(out, nullptr);
        out.Close();
    }
    const std::string chunk = folder.Read("chunk.bin");
    // The chunk begins with its id, its version and its size, four bytes each.
    ASSERT_EQ(chunk.substr(0, 8), test_support::Le32(7) + test_support::Le32(1));
    for (const int version : {1, 0}) {
        SCOPED_TRACE(version);
        std::string stored = chunk;
        // Only the version is overwritten, so the placement is still in the bytes. A reader of
        // version 0 has to ignore it and leave the model as loading placed it.
        stored.replace(4, 4, test_support::Le32(static_cast<uint32_t>(version)));
        folder.Write("in.bin", stored);
        CBinInputFile in;
        ASSERT_TRUE(in.Open(folder.Wide("in.bin")));
        CKZVChunk header;
        ASSERT_EQ(header.ReadChunkHeader(&in), 1);
        CDXMeshObject fromChunk;
        EXPECT_EQ(fromChunk.ReadChunk(in, header), 1);
        CDXMeshObject fresh;
        ASSERT_EQ(fresh.Initialize(path), 1);
        EXPECT_EQ(Placement(fromChunk), Placement(version ? model : fresh));
    }

    // A section cut short before its placement loses the model.
    std::string cut = chunk.substr(0, chunk.size() - 4);
    // The size at offset 8 covers the whole chunk, header included. It is set to the shortened
    // length so that the chunk agrees with the file and the missing bytes are noticed inside the
    // section.
    cut.replace(8, 4, test_support::Le32(static_cast<uint32_t>(cut.size())));
    folder.Write("cut.bin", cut);
    CBinInputFile in;
    ASSERT_TRUE(in.Open(folder.Wide("cut.bin")));
    CKZVChunk header;
    ASSERT_EQ(header.ReadChunkHeader(&in), 1);
    CDXMeshObject fromCut;
    EXPECT_EQ(fromCut.ReadChunk(in, header), 0);
    // The result 0 comes with no mesh, so a model whose placement is incomplete is not left
    // standing in the wrong place.
    EXPECT_EQ(fromCut.GetMesh(), nullptr);
}

TEST_F(ModelTest, CopiesOwnTheirMeshAndEveryMeshGoesBack)
{
    {
        util::ref_ptr<CDXMeshObject> model(new CDXMeshObject());
        ASSERT_EQ(model->Initialize(Model("car.x")), 1);
        model->Translate(V3f(5, 0, 0));
        util::ref_ptr<CDXMeshObject> copy(static_cast<CDXMeshObject*>(model->Clone(util::CopyOp())));
        // Each copy has a mesh of its own, placed like the first. Sharing one would let a move of
        // the original carry the copy along, and freeing it would leave the copy with nothing.
        EXPECT_NE(copy->GetMesh(), model->GetMesh());
        EXPECT_EQ(copy->GetBasePoint(), model->GetBasePoint());
        EXPECT_EQ(device.liveMeshes, 2);
        model->FreeAll();
        EXPECT_TRUE(model->GetPath().empty());
        // FreeAll gives back only the original's mesh and also empties its path; the copy keeps
        // its own until the end of the scope.
        EXPECT_EQ(device.liveMeshes, 1);
    }
    EXPECT_EQ(device.liveMeshes, 0);
}

TEST_F(ModelTest, PlanSymbolIsTheBoxWithAFrontMarkerAndPicksByItsEdges)
{
    CDXMeshObject model;
    ASSERT_EQ(model.Initialize(Model("car.x")), 1);
    RecordingDrawContext dc;
    // 10 pixels a metre, world y upwards; (0, 0) at pixel (500, 500).
    dc.SetMapping(fRect(-50, 50, 50, -50), RECT{0, 0, 1000, 1000}, 0);
    TravContext ctx(nullptr, 0, nullptr, nullptr);
    model.Draw2D(dc, ctx, TravState());
    const auto lines = dc.Find("DrawLineT");
    // Seen from above the upright edges are points and the top face lies on
    // the bottom face: four edges remain.
    ASSERT_EQ(lines.size(), 4u);
    const auto marker = dc.Find("DrawPolylineT");
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_TRUE(marker[0]->closed);
    ASSERT_EQ(marker[0]->window.size(), 3u);
    // Middle of x on the face of maximum y, maximum x, back to the middle.
    EXPECT_EQ(marker[0]->window[0], Tensa::Vector2f(500, 495));
    EXPECT_EQ(marker[0]->window[1], Tensa::Vector2f(511, 495));
    // Whatever drawing has pushed on the matrix stack must be taken off again, or later entities
    // would be drawn in the wrong place.
    EXPECT_EQ(dc.GetMatrixStackDepth(), 0u);

    util::PodVector<char> picks;
    const Tensa::Vector2f near(1.2f, 0.0f);
    TravContext pickCtx(nullptr, &picks, &near, 0);
    // The square of 4 pixels is centred on (512, 500), the pixel of the near point (1.2, 0). The
    // edge at x = 1.125 runs through it, while the second square, around pixel 702, meets no edge.
    dc.BeginSelect(RECT{510, 498, 514, 502});
    EXPECT_TRUE(model.Pick(dc, pickCtx, TravState()));
    dc.EndSelect();
    EXPECT_FALSE(picks.Empty());
    dc.BeginSelect(RECT{700, 700, 704, 704});
    EXPECT_FALSE(model.Pick(dc, pickCtx, TravState()));
    dc.EndSelect();
}
