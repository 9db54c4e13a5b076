/*
 * Saves drawings with 3D models to a file, reads the bytes back and checks which entities survive
 * when a model's file is gone, the device cannot load it or no device exists. DrawingFiles
 * provides the round trip and records the messages shown; DrawingModels adds a fake device for the
 * length of a test. Both storage versions are covered where the outcome could depend on the
 * layout. Device failures and message answers have to be set up before Read, since loading happens
 * inside it.
 */
#include "zeichna/document/DxfDraw.h"

#include "platform/fw/MessageService.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/Block.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DXMeshObject.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"

#include "tests/support/TempFolder.h"
#include "tests/zeichna/entities/FakeModelDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace Zeichna;
using V3f = Tensa::Vector3f;

namespace {

constexpr int32_t kNewestArchive = 0x13131442;
constexpr int32_t kNewestChunks = 0x13131430;

class DrawingFiles : public ::testing::Test {
protected:
    // Each call overwrites the same file, so a caller keeps the returned bytes rather than the
    // file.
    std::string Save(const CDxfDraw& draw, int32_t version)
    {
        {
            // The inner scope closes and destroys the output before the file is read back, so the
            // bytes are complete.
            CBinOutputFile out;
            out.Open(folder.Wide("d.bin"));
            EXPECT_EQ(draw.SaveObjects(out, version), 1);
            out.Close();
        }
        return folder.Read("d.bin");
    }
    // Reads the bytes, followed by a marker, into the drawing; true when the
    // stream stands at the marker afterwards.
    bool Read(CDxfDraw& draw, const std::string& bytes)
    {
        // The marker exposes a reader that stops early or runs on. With 100 saved bytes the file
        // has 104, and the position must be exactly 100.
        folder.Write("r.bin", bytes + "TAIL");
        CBinInputFile in;
        EXPECT_TRUE(in.Open(folder.Wide("r.bin")));
        // Success is expected even when models are left out; a lost model does not fail the
        // drawing.
        EXPECT_EQ(draw.ReadObjects(in, false), 1);
        return in.GetPosition() == bytes.size();
    }
    std::wstring Model(const std::string& name)
    {
        // The content is no real model. It only has to exist, as the fake device decides whether
        // loading works.
        folder.Write(name, "model");
        return folder.Wide(name);
    }
    // Names come in drawing order, so one comparison checks kind, number and sequence.
    static std::vector<std::string> Classes(const CDxfDraw& draw)
    {
        std::vector<std::string> names;
        for (const auto& e : draw.GetEntities()) names.push_back(e->GetRuntimeClass()->m_lpszClassName);
        return names;
    }

    test_support::TempFolder folder;
    // Stands in for the message display: questions are answered from service.answers, and
    // service.shown collects what appeared.
    fw::ScopedRecordingMessages messages;
};

class DrawingModels : public DrawingFiles {
protected:
    // As a member of the derived fixture it is created after the folder and the message recorder
    // and destroyed before them.
    model_test::FakeModelDevice device;
};

} // namespace

// A missing file raises one question, answered here with No. The line stored behind the model must
// still load, which shows that the model's record was passed over completely.
TEST_F(DrawingModels, AModelThatCannotBeFoundIsLeftOutAndTheRestLoads)
{
    for (const int32_t version : {kNewestArchive, kNewestChunks}) {
        SCOPED_TRACE(version);
        // Made anew in each round, because the round removes the file before reading.
        const std::wstring path = Model("car.x");
        CDxfDraw draw;
        draw.AddDXMesh(path, false);
        draw.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, 1), 0.0f), false);
        ASSERT_NE(static_cast<CDXMeshObject*>(draw.GetEntity(0))->GetMesh(), nullptr);
        const std::string bytes = Save(draw, version);
        std::filesystem::remove(folder.Path("car.x"));

        messages.service.shown.clear();
        messages.service.answers = {fw::IDNO};
        CDxfDraw back;
        EXPECT_TRUE(Read(back, bytes));
        EXPECT_EQ(Classes(back), std::vector<std::string>{"CDxfLine"});
        EXPECT_EQ(messages.service.shown.size(), 1u);
    }
    // The drawings of both rounds are gone here, so a count above zero would mean a mesh that was
    // never released.
    EXPECT_EQ(device.liveMeshes, 0);
}

// Unlike a missing file, a file that cannot be loaded gives an error with only an OK button, so no
// answer is prepared.
TEST_F(DrawingModels, AModelTheDeviceCannotLoadCostsOnlyThatModel)
{
    const std::wstring path = Model("broken.x");
    CDxfDraw draw;
    draw.AddEntityImpl(new CDxfPoint(V3f(1, 2, 0), 0.5f, CDxfPoint::StyleCross), false);
    // This one loads; the second, added after the path is marked broken, stays in the drawing
    // without a mesh.
    draw.AddDXMesh(path, true);
    // Added, selected, without a mesh, once the file has become unreadable.
    device.broken.insert(path);
    draw.AddDXMesh(path, true);
    ASSERT_EQ(draw.GetNumEntities(), 3u);
    EXPECT_TRUE(draw.GetEntity(2)->IsSelected());
    EXPECT_EQ(static_cast<CDXMeshObject*>(draw.GetEntity(2))->GetMesh(), nullptr);
    device.broken.clear();
    // The model without a mesh is written as well, which is why reading reports two records later.
    const std::string bytes = Save(draw, kNewestArchive);

    device.broken.insert(path);
    messages.service.shown.clear();
    CDxfDraw back;
    EXPECT_TRUE(Read(back, bytes));
    EXPECT_EQ(Classes(back), std::vector<std::string>{"CDxfPoint"});
    ASSERT_EQ(messages.service.shown.size(), 2u); // once per model record
    EXPECT_EQ(messages.service.shown[0].type, fw::MB_OK | fw::MB_ICONERROR);
}

TEST_F(DrawingModels, AModelIsStoredAndReadWithItsPlacement)
{
    const std::wstring path = Model("car.x");
    CDxfDraw draw;
    draw.AddDXMesh(path, false);
    auto* model = static_cast<CDXMeshObject*>(draw.GetEntity(0));
    model->Translate(V3f(5, 6, 0));
    for (const int32_t version : {kNewestArchive, kNewestChunks}) {
        SCOPED_TRACE(version);
        CDxfDraw back;
        EXPECT_TRUE(Read(back, Save(draw, version)));
        ASSERT_EQ(Classes(back), std::vector<std::string>{"CDXMeshObject"});
        EXPECT_EQ(back.GetEntity(0)->GetBasePoint(), model->GetBasePoint());
    }
}

// LOOP holds a point and a reference to LOOP. Reading drops that inner reference with one message
// and keeps the point as well as the reference from the main block.
TEST_F(DrawingModels, ABlockThatContainsItselfLosesTheClosingReferenceWhenRead)
{
    CDxfDraw draw;
    util::ref_ptr<Block> block(new Block(L"LOOP"));
    draw.AddBlock(block.get());
    block->AddEntity(new CDxfPoint(V3f(1, 0, 0), 0.5f, CDxfPoint::StyleCross));
    util::ref_ptr<BlockRef> inner(
        new BlockRef(block.get(), Tensa::Vector3d(5, 0, 0), Tensa::Vector3d::UNIT_Z, 0, 1, 1, 1));
    block->AddEntity(inner.get());
    draw.AddEntityImpl(new BlockRef(block.get(), Tensa::Vector3d::ZERO, Tensa::Vector3d::UNIT_Z, 0, 1, 1, 1), false);
    const std::string bytes = Save(draw, kNewestArchive);
    // The saved bytes already contain the loop, so it is undone in the source, which is still in
    // use until the test ends.
    block->RemoveEntity(inner.get());

    CDxfDraw back;
    EXPECT_TRUE(Read(back, bytes));
    EXPECT_EQ(messages.service.shown.size(), 1u);
    Block* loop = back.GetBlock(L"LOOP");
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(loop->GetNumEntities(), 1u);
    EXPECT_EQ(Classes(back), std::vector<std::string>{"BlockRef"});
    EXPECT_EQ(static_cast<BlockRef*>(back.GetEntity(0))->GetBlock(), loop);
    // Computing the bounds follows the reference into LOOP, so it ends only if the loop is really
    // gone, and the point makes the result non-empty.
    EXPECT_FALSE(back.GetBounds().IsEmpty());
}

// Until the program registers a 3D device, a model whose file is there keeps
// its whole record and the drawing is written back as it was read; a model
// whose file is gone is still left out.
TEST_F(DrawingFiles, ModelsSurviveReadingAndSavingWithoutADevice)
{
    const std::wstring car = Model("car.x");
    std::filesystem::create_directories(folder.Path("vans"));
    const std::wstring van = Model("vans/van.x");
    const int32_t versions[] = {kNewestArchive, kNewestChunks};
    std::vector<std::string> saved;
    // Held in an optional so that reset can end it before the test does.
    std::optional<model_test::FakeModelDevice> device(std::in_place);
    {
        // The scope ends the drawing and its meshes before the device goes.
        CDxfDraw draw;
        draw.AddDXMesh(car, false);
        draw.AddEntityImpl(new CDxfLine(V3f(0, 0, 0), V3f(1, 0, 0), V3f(0, 0, 1), 0.0f), false);
        draw.AddDXMesh(van, false);
        auto* model = static_cast<CDXMeshObject*>(draw.GetEntity(2));
        // Placement and colours are changed from their defaults so that a field lost without a
        // device shows up in the byte comparison.
        model->SetSRT(V3f(2, 3, 4), Tensa::Vector3d(0.1, -0.2, 0.5), V3f(3, 4, 5));
        CDXMesh::ColorItem colors;
        model->GetMeshColor(colors);
        colors.colors[1] = 0xABCDEF;
        colors.children[0].colors[0] = 0x010203;
        model->SetMeshColor(colors);
        // saved[k] belongs to versions[k]; the loops below rely on this pairing.
        for (const int32_t version : versions) saved.push_back(Save(draw, version));
    }
    device.reset();
    ASSERT_EQ(CDXRenderDevice::Get(), nullptr);

    for (size_t k = 0; k < saved.size(); ++k) {
        SCOPED_TRACE(versions[k]);
        CDxfDraw back;
        EXPECT_TRUE(Read(back, saved[k]));
        ASSERT_EQ(Classes(back), (std::vector<std::string>{"CDXMeshObject", "CDxfLine", "CDXMeshObject"}));
        const auto* model = static_cast<const CDXMeshObject*>(back.GetEntity(2));
        EXPECT_EQ(model->GetPath(), van);
        EXPECT_EQ(model->GetMesh(), nullptr);
        // Nothing knows the model's box: it is neither drawn nor counted in the bounds.
        EXPECT_TRUE(model->GetBounds().IsEmpty());
        // Byte for byte equality proves that everything in the record was kept, including what has
        // no use without a mesh.
        EXPECT_EQ(Save(back, versions[k]), saved[k]);
    }
    EXPECT_TRUE(messages.service.shown.empty());

    // Only the car goes. The van's file remains, so its model must stay although neither can be
    // loaded.
    std::filesystem::remove(folder.Path("car.x"));
    messages.service.answers = {fw::IDNO};
    for (size_t k = 0; k < saved.size(); ++k) {
        SCOPED_TRACE(versions[k]);
        messages.service.shown.clear();
        CDxfDraw back;
        EXPECT_TRUE(Read(back, saved[k]));
        EXPECT_EQ(Classes(back), (std::vector<std::string>{"CDxfLine", "CDXMeshObject"}));
        EXPECT_EQ(messages.service.shown.size(), 1u);
    }
}
