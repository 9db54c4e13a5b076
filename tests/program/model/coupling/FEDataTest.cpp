/*
 * Drives a CFEData document through loading, storing, running, drawing and its links to the rest
 * of the program, and checks the state it is left in. The fixture gives a test its own document, a
 * temporary folder for model files and a message service that records what is shown and replies
 * from a scripted list. Model files go through LoadModel, stored chunks through WriteToProFile and
 * ReadFromProFile, and simulated time is asked for in seconds but kept by the model in
 * milliseconds. Message level, event pump, frame link, couplings and profile are global to the
 * program, so tests that change them put them back or clear them before their local objects die.
 */
#include "program/model/coupling/FEData.h"

#include "platform/elastra/SubChunk.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/EventPump.h"
#include "platform/fw/KeyState.h"
#include "program/core/AppFrameLink.h"
#include "program/app/AppRunCouplings.h"
#include "program/app/ProgramLinks.h"
#include "program/app/ToolWindows.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/Profile.h"
#include "program/windows/frame/FEItemKey.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "program/project/ProjectLinks.h"
#include "program/model/coupling/OccupantLinks3D.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Constructing one is enough to be notified: no test hands it to the document. Where it is
// declared therefore matters, as changes made before that line are not counted.
class CountingListener : public CFEDataListener {
public:
    void OnModelChanged() override { ++calls; }
    int calls = 0;
};

// The program's default message level, whatever an earlier test left.
struct DefaultMessageLevel {
    // The member initializer of saved runs before this body, so saved holds the earlier level
    // although it is declared below. Assigning saved in the body after the change would keep
    // 0xFFFF instead.
    DefaultMessageLevel() { g_nMessageLevel = 0xFFFF; }
    ~DefaultMessageLevel() { g_nMessageLevel = saved; }
    const int32_t saved = g_nMessageLevel;
};

// Members are destroyed in reverse order, so the document goes first, while the recording service
// and the folder still exist, and the message level is restored last.
struct FEDataFixture : ::testing::Test {
    DefaultMessageLevel level;
    test_support::TempFolder folder;
    fw::ScopedRecordingMessages messages;
    CFEData doc;

    // Returns the full path in the wide form LoadModel takes, so writing and loading fit in one
    // expression.
    std::wstring Write(const char* name, const char* text)
    {
        folder.Write(name, text);
        return folder.Wide(name);
    }
    // Gives 0 both without a model and for a model without nodes; tests that must tell these apart
    // look at Model() as well.
    size_t Nodes() const { return doc.Model() ? doc.Model()->GetNodeList().size() : 0; }
    // Counts the yes/no boxes among the messages recorded since the list was last cleared. The
    // mask leaves only the button set, so an icon flag in the type does not hide a question.
    size_t Questions() const
    {
        size_t n = 0;
        for (const fw::MessageRecord& m : messages.service.shown) n += (m.type & fw::MB_TYPEMASK) == fw::MB_YESNO;
        return n;
    }
    // The op decides what is written: 0 includes stored results, while 103, 106 and 107 leave them
    // out.
    std::vector<uint8_t> Chunk(int op)
    {
        std::vector<uint8_t> out;
        doc.WriteToProFile(out, op);
        return out;
    }
};

// Walks a chunk as a 4-byte name length, the name, then records that start with a 12-byte header:
// id at offset 0, size at offset 8. The size counts the header too, so a record of size 20 at
// offset 12 is followed by one at 32. The body must hold at least the length field, so callers
// need a loaded model, and each size must be positive for the walk to advance.
std::vector<int32_t> SubChunkIds(const std::vector<uint8_t>& body)
{
    std::vector<int32_t> ids;
    int32_t nameLength;
    std::memcpy(&nameLength, body.data(), 4);
    // Stops as soon as less than a whole header remains, so the id and size can be read without
    // running past the end.
    for (size_t pos = 4 + static_cast<size_t>(nameLength); pos + 12 <= body.size();) {
        int32_t id, size;
        std::memcpy(&id, body.data() + pos, 4);
        std::memcpy(&size, body.data() + pos + 8, 4);
        // A run of equal ids is listed once, so 36, 36, 37 gives 36, 37. The expected lists then
        // show the order of the kinds and not how many objects the model has.
        if (ids.empty() || ids.back() != id) ids.push_back(id);
        pos += static_cast<size_t>(size);
    }
    return ids;
}

// The first load finds no model and asks nothing. Answering no then appends, 4 + 1 = 5 nodes, and
// answering yes replaces, which brings the count back to 4. Each of the three loads notifies the
// listener once.
TEST_F(FEDataFixture, LoadModelAsksOnlyWhenAModelIsLoadedAndAppendsOrReplaces)
{
    CountingListener listener;
    const std::wstring plate = Write("plate.in", elastra_test::kPlate);

    doc.LoadModel(plate);
    EXPECT_EQ(Questions(), 0u);
    EXPECT_EQ(Nodes(), 4u);
    EXPECT_EQ(listener.calls, 1);

    // The answer has to be in place before the call, because the question is asked and answered
    // inside LoadModel.
    messages.service.answers = {fw::IDNO};
    doc.LoadModel(Write("free.in", elastra_test::kFreeNode));
    EXPECT_EQ(Questions(), 1u);
    EXPECT_EQ(Nodes(), 5u);

    messages.service.answers = {fw::IDYES};
    doc.LoadModel(plate);
    EXPECT_EQ(Nodes(), 4u);
    EXPECT_EQ(listener.calls, 3);
}

// A failed load reports through one message and does not notify listeners, whether or not a model
// was there before.
TEST_F(FEDataFixture, AFailedLoadLeavesTheModelItFound)
{
    CountingListener listener;
    // The header announces three nodes but only one row follows before the end mark.
    const std::wstring bad = Write("bad.in", "*NODES 3\n1 0 0 0 0 -1 -1\n*END\n");

    doc.LoadModel(bad);
    EXPECT_EQ(doc.Model(), nullptr);
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(messages.service.shown.size(), 1u);

    const std::wstring plate = Write("plate.in", elastra_test::kPlate);
    doc.LoadModel(plate);
    // Appending an unreadable file keeps the user's model and its file name.
    messages.service.answers = {fw::IDNO};
    doc.LoadModel(bad);
    ASSERT_NE(doc.Model(), nullptr);
    EXPECT_EQ(Nodes(), 4u);
    EXPECT_EQ(doc.GetModelFileName(), plate);
    // The one call comes from the good load; neither failure adds to it.
    EXPECT_EQ(listener.calls, 1);
}

TEST_F(FEDataFixture, GmshImportNamesTheModelAfterTheMeshAndSetsTheRun)
{
    CountingListener listener;
    // Four corner nodes and two triangles that share the edge from 1 to 3. In an element row the
    // second number, 2, is the Gmsh type for a three-node triangle, and the last three are its
    // nodes.
    const std::wstring mesh =
        Write("mesh.msh", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n4\n1 0 0 0\n2 1 0 0\n3 1 1 0\n"
                          "4 0 1 0\n$EndNodes\n$Elements\n2\n1 2 2 0 1 1 2 3\n2 2 2 0 1 1 3 4\n$EndElements\n");
    doc.ImportGmshModel(mesh);
    ASSERT_NE(doc.Model(), nullptr) << (messages.service.shown.empty() ? ""
                                                                       : fw::ToUtf8(messages.service.shown[0].text));
    // Only the extension changes: mesh.msh in the folder gives mesh.in in the same folder.
    EXPECT_EQ(doc.GetModelFileName(), folder.Wide("mesh.in"));
    EXPECT_EQ(doc.Model()->GetElementList().size(), 2u);
    const run::Controlset& c = doc.Model()->GetControlset();
    EXPECT_EQ(c.m_dTimeStep, 0.0);
    EXPECT_EQ(c.m_dEndTime, 100.0);
    EXPECT_EQ(c.m_dOutputInterval, 1.0);
    EXPECT_EQ(listener.calls, 1);
}

// Id 43 carries the results and comes last, so a chunk without them simply ends at 42.
TEST_F(FEDataFixture, ModelChunkKeepsItsOrderAndLeavesResultsOutOfCopiesAndSnapshots)
{
    doc.LoadModel(Write("plate.in", elastra_test::kPlate));
    EXPECT_EQ(SubChunkIds(Chunk(0)), (std::vector<int32_t>{48, 40, 41, 39, 36, 37, 38, 42}));
    doc.StoreStep();
    EXPECT_EQ(SubChunkIds(Chunk(0)).back(), 43);
    for (int op : {103, 106, 107}) EXPECT_EQ(SubChunkIds(Chunk(op)).back(), 42) << op;

    const std::vector<uint8_t> withResults = Chunk(0);
    const std::vector<uint8_t> copy = Chunk(103);
    // Created after the load and the stored step, so that only the clears and reads below can
    // reach it.
    CountingListener listener;
    doc.Clear();
    ASSERT_EQ(doc.ReadFromProFile(copy.data(), copy.size()), 1);
    // A reversed range that no real result would give. If lo is still -7 afterwards, the copy
    // brought no results and the call left its arguments alone.
    double lo = -7, hi = 7;
    doc.GetMinMaxTime(lo, hi);
    EXPECT_EQ(lo, -7);
    doc.Clear();
    doc.ReadFromProFile(withResults.data(), withResults.size());
    EXPECT_EQ(listener.calls, 2); // the two clears, not the reads
    EXPECT_EQ(Nodes(), 4u);
    EXPECT_EQ(doc.GetModelFileName(), folder.Wide("plate.in"));
    ASSERT_NE(doc.Results(), nullptr);
    EXPECT_EQ(doc.Results()->StepCount(), 1u);
    // Writing what was read must give the same bytes, which also covers fields that no other check
    // here looks at.
    EXPECT_EQ(Chunk(0), withResults);

    doc.Clear();
    EXPECT_TRUE(Chunk(0).empty());
}

TEST_F(FEDataFixture, DamagedModelChunkFailsAndLeavesNoModel)
{
    doc.LoadModel(Write("plate.in", elastra_test::kPlate));
    const std::vector<uint8_t> good = Chunk(0);
    // Builds a minimal chunk of 16 bytes: a name length of zero and one record header. The size is
    // whatever the case needs and may contradict the bytes that follow.
    auto header = [](int32_t id, int32_t size) {
        std::vector<uint8_t> b(4, 0); // empty name
        const int32_t h[3] = {id, 0, size};
        const auto* p = reinterpret_cast<const uint8_t*>(h);
        b.insert(b.end(), p, p + 12);
        return b;
    };
    // The record claims 10000 bytes in a buffer of 200.
    std::vector<uint8_t> beyond = header(36, 10000);
    beyond.resize(200, 0);
    // The name length becomes the largest 32-bit signed value, so adding the offset of the name in
    // 32 bits would overflow.
    std::vector<uint8_t> longName = good;
    const int32_t huge = 0x7FFFFFFF;
    std::memcpy(longName.data(), &huge, 4);
    // Five bytes are missing at the end, so the last record is shorter than its size says.
    std::vector<uint8_t> cut(good.begin(), good.end() - 5);
    // The zero byte is added as a one-character string because a plain literal would end there.
    // Anything that treats the name as a C string would see only the path ending in x, which is
    // why that file is looked for after the loop.
    doc.SetModelFileName(folder.Path("x").string() + std::string(1, '\0') + "y.in");
    const std::vector<uint8_t> zeroByte = Chunk(0);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"size 0", header(36, 0)},
        {"size 11", header(36, 11)},
        {"beyond the chunk", beyond},
        {"name beyond the chunk", longName},
        {"cut", cut},
        {"a name with a zero byte", zeroByte},
    };
    for (const auto& c : cases) {
        // A fresh model is loaded each round; otherwise the null check would pass merely because
        // the round before had already dropped it.
        doc.LoadModel(Write("plate.in", elastra_test::kPlate));
        // Unlike LoadModel, which shows a message, reading a damaged chunk throws to its caller.
        EXPECT_THROW(doc.ReadFromProFile(c.bytes.data(), c.bytes.size()), run::FEError) << c.what;
        EXPECT_EQ(doc.Model(), nullptr) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path("x")));
    // An unknown id ends the model's part of the chunk.
    std::vector<uint8_t> unknown = good;
    // The first four bytes, the name length, are skipped since this header joins a chunk that
    // already has one. The record claims 5000 bytes that do not exist, yet the read succeeds: the
    // size after an unknown id is not held against the chunk, whereas the oversized record with id
    // 36 above fails.
    const std::vector<uint8_t> tail = header(99, 5000);
    unknown.insert(unknown.end(), tail.begin() + 4, tail.end());
    EXPECT_EQ(doc.ReadFromProFile(unknown.data(), unknown.size()), 1);
    EXPECT_EQ(Nodes(), 4u);
}

// On another machine the model file's folder may be missing, and an old
// project may hold a relative name: the model opens all the same, without
// result or tracker files, and keeps its name for the next save.
TEST_F(FEDataFixture, AModelWhoseFileHasNoPlaceOpensKeepsItsNameAndNamesTheFileOnce)
{
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"a missing folder", folder.Path("gone/plate.in").string()},
        {"a relative name", "fe-relative.in"},
        {"a Windows path", "C:\\Daten\\FE\\plate.in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc.Clear();
        doc.LoadModel(Write("plate.in", elastra_test::kPlate));
        doc.StoreStep();
        // Set after loading, so the model comes from a readable file while the stored chunk
        // carries the name that has no place here.
        doc.SetModelFileName(c.name);
        const std::vector<uint8_t> stored = Chunk(0);
        doc.Clear();
        // Messages from loading are dropped, so the single message counted below must come from
        // the read.
        messages.service.shown.clear();
        ASSERT_EQ(doc.ReadFromProFile(stored.data(), stored.size()), 1);
        ASSERT_NE(doc.Model(), nullptr);
        EXPECT_EQ(Nodes(), 4u);
        ASSERT_NE(doc.Results(), nullptr);
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_NE(messages.service.shown[0].text.find(fw::FromUtf8(c.name)), std::wstring::npos);
        // Saved again, the record is the one read.
        EXPECT_EQ(Chunk(0), stored);
        // The run and the reset go on without files and without a further word.
        doc.RunToEnd();
        EXPECT_NEAR(doc.Model()->getCurSimTime(), 5.0, 1e-9);
        doc.ResetSimulation();
        EXPECT_EQ(doc.Results(), nullptr);
        EXPECT_EQ(messages.service.shown.size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path("gone")));
    // A relative name would resolve against the current directory, so that is where stray files
    // would appear. Comparing rfind from position 0 with 0 tests for a prefix and so catches the
    // name with any extension.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        EXPECT_NE(entry.path().filename().string().rfind("fe-relative", 0), 0u) << entry.path();

    // Messages about files switched off: nothing is shown.
    const int32_t level = g_nMessageLevel;
    // The last round left its model in the document, so the chunk written below is not empty.
    g_nMessageLevel = 0;
    doc.SetModelFileName("fe-relative.in");
    const std::vector<uint8_t> stored = Chunk(0);
    messages.service.shown.clear();
    EXPECT_EQ(doc.ReadFromProFile(stored.data(), stored.size()), 1);
    EXPECT_TRUE(messages.service.shown.empty());
    g_nMessageLevel = level;
}

// Clear notifies even when there was nothing to clear, and it reaches both listeners.
TEST_F(FEDataFixture, WithoutAModelTheRunOperationsDoNothing)
{
    CountingListener a, b;
    doc.SimulateTo(0.01);
    doc.RunToEnd();
    doc.ResetSimulation();
    doc.StoreStep();
    EXPECT_EQ(doc.Results(), nullptr);
    double lo = -7, hi = 7;
    doc.GetMinMaxTime(lo, hi);
    EXPECT_EQ(lo, -7);
    EXPECT_EQ(hi, 7);
    doc.Clear();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    // Without a model the bounds are inverted, left above right and bottom above top. Minimum and
    // maximum merging with any ordinary box then yields that box.
    const FEBounds bounds = doc.GetBounds({});
    EXPECT_EQ(bounds.left, 1e30f);
    EXPECT_EQ(bounds.bottom, 1e30f);
    EXPECT_EQ(bounds.right, -1e30f);
    EXPECT_EQ(bounds.top, -1e30f);
}

TEST_F(FEDataFixture, SimulationAdvancesInMillisecondsStoresStepsAndResets)
{
    doc.LoadModel(Write("free.in", elastra_test::kFreeNode));
    // 0.005 s is 5 ms of model time.
    doc.SimulateTo(0.005);
    EXPECT_NEAR(doc.Model()->getCurSimTime(), 5.0, 1e-9);
    ASSERT_NE(doc.Results(), nullptr);
    double lo = 0, hi = 0;
    doc.GetMinMaxTime(lo, hi);
    EXPECT_NEAR(hi, 5.0, 1e-9);
    doc.RunToEnd();
    EXPECT_NEAR(doc.Model()->getCurSimTime(), 10.0, 1e-9);
    doc.ResetSimulation();
    EXPECT_EQ(doc.Model()->getCurSimTime(), 0.0);
    EXPECT_EQ(doc.Results(), nullptr);

    // With the control set's result switch off the run stores nothing.
    doc.Model()->GetControlset().m_bStoreResults = false;
    doc.SimulateTo(0.005);
    EXPECT_NEAR(doc.Model()->getCurSimTime(), 5.0, 1e-9);
    EXPECT_EQ(doc.Results(), nullptr);
}

// The loaded model has two materials, and two more make the four checked at the end. The added
// "steel" becomes "steel_2", since "Steel_1" takes the first number despite its capital. Null
// objects are ignored without notifying.
TEST_F(FEDataFixture, AddedObjectsGetAFreeNameIgnoringCase)
{
    doc.LoadModel(Write("plate.in", elastra_test::kPlate));
    CountingListener listener;
    auto named = [](const char* name) {
        auto m = std::make_unique<run::Material>();
        m->m_strName = name;
        return m;
    };
    doc.AddMaterial(named("Steel_1"));
    doc.AddMaterial(named("steel"));
    // A reference to the model's own list, so the size read at the end includes whatever the later
    // calls might have added.
    const auto& list = doc.Model()->GetMaterialList();
    EXPECT_EQ(list.back()->m_strName, "steel_2");
    EXPECT_EQ(listener.calls, 2);
    doc.AddMaterial(nullptr);
    doc.AddLoad(nullptr);
    doc.AddConstraint(nullptr);
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(list.size(), 4u);
}

TEST_F(FEDataFixture, TheProgramsResetAndTheForwardRunReachTheDocument)
{
    doc.LoadModel(Write("free.in", elastra_test::kFreeNode));
    // From here the program's global links lead to this document. They must be removed before the
    // document is destroyed.
    InstallFEDataLinks(doc);
    ApplicationRunCouplings().FiniteElementsSimulateTo(0.002);
    EXPECT_NEAR(doc.Model()->getCurSimTime(), 2.0, 1e-9);
    double first = -7, last = 7;
    EXPECT_TRUE(ProjectLink().GetFEResultTimeRange(first, last));
    EXPECT_NEAR(last, 2.0, 1e-9);
    EXPECT_TRUE(ProjectLink().SaveFEModel(folder.Wide("saved.in")));
    ProgramLinks().ClearFEModel();
    EXPECT_EQ(doc.Model(), nullptr);
    EXPECT_FALSE(ProjectLink().GetFEResultTimeRange(first, last));
    EXPECT_FALSE(ProjectLink().SaveFEModel(folder.Wide("none.in")));
    // The document is empty after the clear, so this load asks no question and needs no scripted
    // answer.
    EXPECT_TRUE(ProjectLink().LoadFEModel(folder.Wide("saved.in")));
    EXPECT_EQ(Nodes(), 1u);
    // The 3D window draws the same model through its link.
    Zeichna::RecordingDrawContext dc;
    FiniteElementLink3D::Get().Draw(dc, 0.002);
    EXPECT_FALSE(dc.calls.empty());
    ProgramLinks().ClearFEModel();
    RemoveFEDataLinks(doc);
    EXPECT_EQ(FiniteElementLink3D::Installed(), nullptr);
    EXPECT_FALSE(ProjectLink().LoadFEModel(folder.Wide("saved.in")));
    doc.LoadModel(Write("free.in", elastra_test::kFreeNode));
    ApplicationRunCouplings().FiniteElementsSimulateTo(0.002);
    ProgramLinks().ClearFEModel();
    // Both calls above went through removed links: the time is still 0, and the model is still
    // there to be asked.
    EXPECT_EQ(doc.Model()->getCurSimTime(), 0.0);
}

class TimeEditFrame : public AppFrameLink {
public:
    // A call without repaint is stored as -1, so it fails the comparison with the expected time
    // instead of passing unnoticed.
    void SetTimeEdit(double t, bool repaint) override { shown.push_back(repaint ? t : -1); }
    std::vector<double> shown;
};

TEST_F(FEDataFixture, RefreshShowsTheModelTimeAndEscStopsTheRunAtTheNextOutput)
{
    TimeEditFrame frame;
    SetFrameLink(&frame);
    fw::ScriptedEventPump pump;
    fw::SetEventPump(&pump);
    doc.LoadModel(Write("free.in", elastra_test::kFreeNode));
    doc.SimulateTo(0.002);
    ASSERT_FALSE(frame.shown.empty());
    EXPECT_NEAR(frame.shown.back(), 0.002, 1e-12);

    // The run goes on from 2 ms, sees the key at the next output and stops at 3 ms. The frame
    // receives the same time in seconds, 0.003.
    pump.queue.push_back({fw::PendingEvent::KeyDown, fw::VK_ESCAPE});
    doc.RunToEnd();
    EXPECT_NEAR(doc.Model()->getCurSimTime(), 3.0, 1e-9);
    EXPECT_NEAR(frame.shown.back(), 0.003, 1e-12);
    // The pump and the frame are locals, so the global pointers are cleared before they go out of
    // scope.
    fw::SetEventPump(nullptr);
    SetFrameLink(nullptr);
}

// Outputs may be far apart: Esc is looked at after every tenth of a second of work.
TEST_F(FEDataFixture, EscStopsALongRunBetweenItsOutputs)
{
    TimeEditFrame frame;
    SetFrameLink(&frame);
    fw::ScopedEventPump events;
    doc.LoadModel(Write("long.in", elastra_test::kLongFreeNode));
    ASSERT_NE(doc.Model(), nullptr);
    const elastra_test::ScopedTickingClock clock;
    events.pump.queue.push_back({fw::PendingEvent::KeyDown, fw::VK_ESCAPE});
    doc.RunToEnd();
    // Ten or eleven steps of 0.1 ms of the 10^7 to the end.
    EXPECT_GT(doc.Model()->getCurSimTime(), 0.0);
    // Eleven steps of 0.1 ms make 1.1 ms; the small addition allows for rounding in the summed
    // steps.
    EXPECT_LE(doc.Model()->getCurSimTime(), 1.1 + 1e-9);
    EXPECT_TRUE(doc.Model()->WasStopped());
    // Only looked at: the Esc is still there for the program's own loops.
    EXPECT_EQ(events.pump.queue.size(), 1u);
    SetFrameLink(nullptr);
}

// The bitmap is stored bottom row first, so value 1.0 lies in row 0 of memory and value 0.0 in row
// 255.
TEST(FEDataTexture, IsAFalseColourScaleOf256RowsFromTheBottom)
{
    CFEData doc;
    Zeichna::CTextureEntry* texture = doc.Texture();
    ASSERT_NE(texture, nullptr);
    HDIB dib = texture->GetHDib();
    ASSERT_EQ(texture->GetDibWidth(), 1);
    ASSERT_EQ(texture->GetDibHeight(), 256);
    {
        fw::GlobalLockScope lock(dib);
        // 40-byte header, rows of 3 bytes padded to 4, blue first.
        auto stored = [&](int row) {
            // One pixel takes 3 bytes, padded to 4 per row, so row 255 starts at 40 + 1020 = 1060.
            // COLORREF has red in its low byte while the bitmap stores blue first, hence the
            // swapped order.
            const uint8_t* p = lock.bytes() + 40 + 4 * row;
            return static_cast<COLORREF>(p[2] | p[1] << 8 | p[0] << 16);
        };
        EXPECT_EQ(stored(255), GetFalseColor(0.0));
        EXPECT_EQ(stored(0), GetFalseColor(1.0));
        // Guards the two checks above, which a scale of one single colour would also pass.
        EXPECT_NE(GetFalseColor(0.0), GetFalseColor(1.0));
    }
    // Taking the texture hands over ownership: the document no longer has it, and the caller must
    // release it.
    Zeichna::CTextureEntry* taken = doc.TakeTexture();
    EXPECT_EQ(doc.Texture(), nullptr);
    taken->Release();
}

TEST_F(FEDataFixture, TheMultiThreadSwitchIsKeptInTheProfile)
{
    fw::AppProfile().WriteInt(L"SETTINGS", L"FEUSEMULTITHREAD", 0);
    doc.Load();
    EXPECT_FALSE(doc.GetMultiThread());
    EXPECT_EQ(doc.ThreadCount(), 1);
    // With the key missing, Load falls back to multithreading switched on. The thread count
    // depends on the machine, so only its lower limit is checked.
    fw::AppProfile().DeleteKey(L"SETTINGS", L"FEUSEMULTITHREAD");
    doc.Load();
    EXPECT_TRUE(doc.GetMultiThread());
    EXPECT_GE(doc.ThreadCount(), 1);
    doc.SetMultiThread(false);
    doc.Save();
    // The default of 7 tells a stored 0 from a key that was never written.
    EXPECT_EQ(fw::AppProfile().GetInt(L"SETTINGS", L"FEUSEMULTITHREAD", 7), 0);
    fw::AppProfile().DeleteKey(L"SETTINGS", L"FEUSEMULTITHREAD");
}

TEST_F(FEDataFixture, DrawingScalesToMetresAndColoursByPartOrResults)
{
    Zeichna::RecordingDrawContext dc;
    const double t = 0.002;
    doc.Draw(dc, &t);
    EXPECT_TRUE(dc.calls.empty());

    doc.LoadModel(Write("plate.in", elastra_test::kPlate));
    // A copy, because GetWorldMatrix refers to the context's own matrix and a reference would
    // later be compared with itself. The comparison shows that Draw puts the matrix back, so its
    // scaling does not leak into later drawing.
    const D3DXMATRIX before = dc.GetWorldMatrix();
    doc.m_nDisplayMode = run::kDisplayParts;
    doc.Draw(dc, nullptr);
    // The hidden element is left out; the other carries its part's red.
    auto polygons = dc.Find("DrawPolygon");
    ASSERT_EQ(polygons.size(), 1u);
    // The colour has red in its low byte, so 0x0000FF is pure red; the mask drops the top byte.
    EXPECT_EQ(dc.Find("SetBrush").back()->brush.color & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(polygons[0]->model[1].x, 100.0);
    EXPECT_EQ(std::memcmp(&before, &dc.GetWorldMatrix(), sizeof before), 0);

    // With results and a time the results are drawn, without a time the elements.
    doc.StoreStep();
    doc.m_nDisplayMode = 0;
    dc.Clear();
    doc.Draw(dc, nullptr);
    ASSERT_EQ(dc.Find("DrawPolygon").size(), 1u);
    EXPECT_EQ(dc.Find("SetBrush").back()->brush.color & 0xFFFFFF, 0xFFFFFFu);
    dc.Clear();
    doc.Draw(dc, &t);
    EXPECT_FALSE(dc.Find("DrawPolygon").empty());
}

TEST_F(FEDataFixture, OnlyALargeModelFileShowsTheWaitCursor)
{
    fw::ScopedRecordingCursors cursors;
    doc.LoadModel(Write("plate.in", elastra_test::kPlate));
    EXPECT_TRUE(cursors.service.shown.empty());
    // Eleven megabytes of comment lines in front of the plate make the file large without changing
    // the model.
    std::string large(11 * 1024 * 1024, ' ');
    // Lines are 80 characters including the newline, and each starts with '#'. The length is not a
    // multiple of 80, so 16 characters are left over as an open comment; the newline added
    // afterwards closes it, or the plate's first line would be swallowed.
    for (size_t i = 79; i < large.size(); i += 80) large[i] = '\n';
    large[0] = '#';
    for (size_t i = 80; i < large.size(); i += 80) large[i] = '#';
    large += "\n";
    large += elastra_test::kPlate;
    messages.service.answers = {fw::IDYES};
    doc.LoadModel(Write("large.in", large.c_str()));
    EXPECT_EQ(Nodes(), 4u);
    ASSERT_FALSE(cursors.service.shown.empty());
    EXPECT_EQ(cursors.service.shown.front(), fw::CursorShape::Wait);
}

TEST(FETags, PartTagsAreSignExtendedInItemValues)
{
    EXPECT_EQ(FETag(kFEPart, 5), 0x80000005u);
    // The tag has its top bit set, so widening it as a signed value fills the upper half with
    // ones. Decoding has to accept that form and still find index 5.
    EXPECT_EQ(static_cast<uint64_t>(FETagItemValue(FETag(kFEPart, 5))), 0xFFFFFFFF80000005ull);
    const FEItem part = DecodeFEItemKey(static_cast<uint64_t>(FETagItemValue(FETag(kFEPart, 5))));
    EXPECT_EQ(part.kind, FEItemKind::Part);
    EXPECT_EQ(part.index, 5);
    const FEItem node = DecodeFEItemKey(static_cast<uint64_t>(FETagItemValue(FETag(kFENode, 3))));
    EXPECT_EQ(node.kind, FEItemKind::Node);
    EXPECT_EQ(node.index, 3);
    // Without a kind the index is ignored.
    EXPECT_EQ(DecodeFEItemKey(static_cast<uint64_t>(FETagItemValue(FETag(kFENone, 3)))).kind, FEItemKind::None);
}

TEST_F(FEDataFixture, TreeListsEveryObjectUnderItsHeadingWithItsTag)
{
    doc.LoadModel(Write("plate.in", elastra_test::kPlate));
    std::vector<FETreeItem> roots;
    doc.FillTree(roots);
    ASSERT_EQ(roots.size(), 8u);
    EXPECT_EQ(roots[0].text, L"Nodes");
    EXPECT_EQ(roots[0].children.size(), 4u);
    EXPECT_EQ(roots[0].children[0].text, L"Node ID=1");
    EXPECT_EQ(roots[1].children[0].text, L"Tria ID=1");
    EXPECT_EQ(roots[3].children[1].text, L"Alu minium");
    // Tags carry the zero-based position in the model's list, not the ID in the label: the second
    // material has index 1.
    EXPECT_EQ(roots[3].children[1].tag, FETag(kFEMaterial, 1));
    EXPECT_EQ(roots[6].children[1].tag, FETag(kFEPart, 1));
    EXPECT_EQ(roots[7].children[0].text, L"Controlset");
    EXPECT_EQ(roots[7].children[0].tag, FETag(kFEControlset, 0));

    // The part is also given by zero-based position, and selecting it marks the elements that
    // belong to it and no others.
    doc.SelectPart(1);
    EXPECT_FALSE(doc.Model()->GetElementList()[0].m_bSelected);
    EXPECT_TRUE(doc.Model()->GetElementList()[1].m_bSelected);
}

// A run of the library alone leaves its results file beside the model file.
std::string RunToResultsFile(const test_support::TempFolder& folder, const char* name, const char* text)
{
    folder.Write(name, text);
    const std::string path = folder.Path(name).string();
    run::ModelSmp model(1, path);
    model.ReadModel(path);
    model.PrepareModel();
    model.InitSimulation();
    model.InitFileWriters();
    // The limit lies far beyond the end time in the model file, and the run stops at that end: the
    // plate's results finish at 5 ms.
    model.Simulate(1e6);
    // Cuts the three characters of ".in", so plate.in gives plate.res. The name passed in must
    // therefore end in ".in".
    return path.substr(0, path.size() - 3) + ".res";
}

TEST_F(FEDataFixture, AResultsFileIsKeptOnlyWhenItFitsTheModel)
{
    const std::string plate = RunToResultsFile(folder, "plate.in", elastra_test::kPlate);
    const std::string other = RunToResultsFile(folder, "free.in", elastra_test::kFreeNode);
    doc.LoadModel(folder.Wide("plate.in"));
    ASSERT_NE(doc.Model(), nullptr);
    {
        fw::ScopedRecordingCursors cursors;
        doc.ReadResultsFile(fw::FromUtf8(plate));
        ASSERT_FALSE(cursors.service.shown.empty());
        EXPECT_EQ(cursors.service.shown.front(), fw::CursorShape::Wait);
    }
    ASSERT_NE(doc.Results(), nullptr);
    EXPECT_TRUE(messages.service.shown.empty());
    double first = -7, last = 7;
    doc.GetMinMaxTime(first, last);
    EXPECT_EQ(first, 0.0);
    EXPECT_NEAR(last, 5.0, 1e-9);

    std::string cut = test_support::ReadFile(plate);
    // Half of a valid file: it can be opened, but its contents break off.
    cut.resize(cut.size() / 2);
    folder.Write("cut.res", cut);
    const struct {
        std::string path;
        const wchar_t* text;
    } refused[] = {
        {other, L"belongs to another model"},
        {folder.Path("cut.res").string(), L""},
        {folder.Path("none.res").string(), L"cannot be opened"},
    };
    for (const auto& c : refused) {
        // Good results are read first each round, so a null afterwards shows that the refused file
        // also removed the earlier ones. The model itself stays.
        doc.ReadResultsFile(fw::FromUtf8(plate));
        ASSERT_NE(doc.Results(), nullptr);
        messages.service.shown.clear();
        doc.ReadResultsFile(fw::FromUtf8(c.path));
        EXPECT_EQ(doc.Results(), nullptr) << c.path;
        ASSERT_EQ(messages.service.shown.size(), 1u) << c.path;
        EXPECT_NE(messages.service.shown[0].text.find(c.text), std::wstring::npos) << c.path;
        EXPECT_FALSE(messages.service.shown[0].text.empty());
        EXPECT_EQ(doc.Model()->GetNodeList().size(), 4u);
    }
}

// The 3D window as the tool-window table holds it: it counts its redraws.
class Recording3DWindow : public ToolWindow {
public:
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return visible; }
    int32_t Show(int32_t) override { return 0; }
    bool Enable(bool) override { return true; }
    void Close() override {}
    void Destroy() override {}
    void Update() override { ++redraws; }
    bool visible = true;
    int redraws = 0;
};

TEST_F(FEDataFixture, RefreshRedrawsTheVisible3DWindowOnlyWhenAskedTo)
{
    CRefreshParams params;
    CRefreshParams* saved = g_pRefreshParams;
    g_pRefreshParams = &params;
    // The application's couplings redraw the 3D window.
    RunCouplings* couplings = SetRunCouplings(&ApplicationRunCouplings());
    Recording3DWindow window;
    ToolWindows().Add(ToolSlot::View3DWnd, &window);
    doc.LoadModel(Write("free.in", elastra_test::kFreeNode));

    const struct {
        int16_t when2Save;
        bool visible;
        bool redrawn;
    } cases[] = {{8, true, true}, {0, true, false}, {~8, true, false}, {8, false, false}};
    for (const auto& c : cases) {
        params.m_nWhen2Save = c.when2Save;
        window.visible = c.visible;
        window.redraws = 0;
        // The callback returns true whether or not it redraws.
        EXPECT_TRUE(doc.FERefreshCallback());
        EXPECT_EQ(window.redraws, c.redrawn ? 1 : 0) << c.when2Save << " " << c.visible;
    }
    // A run redraws it once per output interval and at the end.
    params.m_nWhen2Save = 8;
    window.visible = true;
    window.redraws = 0;
    doc.SimulateTo(0.003);
    // The 3 ms run gives three redraws in total, the one at the end included.
    EXPECT_EQ(window.redraws, 3);

    // The window and the parameters are locals known to global tables, so they are taken out
    // before the test returns.
    ToolWindows().Remove(ToolSlot::View3DWnd, &window);
    SetRunCouplings(couplings);
    g_pRefreshParams = saved;
}

} // namespace
