/*
 * Sends finite-element models through text files and binary sub-chunks, compares what comes back,
 * and feeds damaged input to the readers, which must throw run::FEError and leave the model or
 * results as they were. AllChunks writes a model into one buffer, ReadChunks walks that buffer by
 * the size in each 12-byte header, and ExpectSameModel compares the outcome. The inputs are mainly
 * FullModel, built in memory, and the text kPlate, so the expected counts follow from those
 * fixtures. Each test that writes files makes its own temporary folder, so the tests share no
 * state.
 */
#include "platform/elastra/FEError.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/elastra/ResultsData.h"
#include "platform/elastra/SubChunk.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Compares the objects behind the pointers, since two models never own the same object and the
// pointers would always differ. Order counts, and neither list may hold a null pointer.
template <class T>
bool SameObjects(const std::vector<std::unique_ptr<T>>& a, const std::vector<std::unique_ptr<T>>& b)
{
    // Must come first: the loop indexes b with a's length.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(*a[i] == *b[i])) return false;
    return true;
}

// Uses EXPECT throughout, so one run reports each list that differs and not just the first. The
// file name is left out, because a model that was read carries the path it came from.
void ExpectSameModel(const run::ModelSmp& a, const run::ModelSmp& b)
{
    EXPECT_EQ(a.GetNodeList(), b.GetNodeList());
    EXPECT_EQ(a.GetElementList(), b.GetElementList());
    EXPECT_TRUE(SameObjects(a.GetMaterialList(), b.GetMaterialList()));
    EXPECT_TRUE(SameObjects(a.GetConstraintList(), b.GetConstraintList()));
    EXPECT_TRUE(SameObjects(a.GetLoadList(), b.GetLoadList()));
    EXPECT_EQ(a.GetTrackerList(), b.GetTrackerList());
    EXPECT_EQ(a.GetPartList(), b.GetPartList());
    EXPECT_EQ(a.GetControlset(), b.GetControlset());
}

// Mirrors the first 12 bytes of a sub-chunk: three 32-bit integers without padding, so HeaderAt
// can copy them in one go. The size counts these 12 bytes as well as the body.
struct Header {
    int32_t id, version, size;
};

// The caller must leave at least 12 bytes after the offset, as nothing is checked here.
Header HeaderAt(const std::vector<uint8_t>& bytes, size_t at)
{
    Header h{};
    // Copied, not cast: names of any length lie in the bodies, so a header need not start on a
    // 4-byte boundary.
    std::memcpy(&h, bytes.data() + at, 12);
    return h;
}

// Hands every sub-chunk of a buffer to the reader of its id.
void ReadChunks(run::ModelSmp& m, const std::vector<uint8_t>& bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        const Header h = HeaderAt(bytes, at);
        const uint8_t* body = bytes.data() + at + 12;
        // The readers get the body alone, so the header's 12 bytes come off: a sub-chunk of size
        // 100 hands over 88.
        const size_t size = static_cast<size_t>(h.size) - 12;
        switch (h.id) {
        case run::kChunkParts: m.ReadParts(h.version, body, size); break;
        case run::kChunkConstraints: m.ReadConstraint(h.version, body, size); break;
        case run::kChunkLoads: m.ReadLoad(h.version, body, size); break;
        case run::kChunkMaterials: m.ReadMaterial(h.version, body, size); break;
        case run::kChunkNodes: m.ReadNode(h.version, body, size); break;
        case run::kChunkElements: m.ReadElement(h.version, body, size); break;
        case run::kChunkTrackers: m.ReadTracker(h.version, body, size); break;
        case run::kChunkControlset: m.ReadControlset(h.version, body, size); break;
        // FAIL returns from the function at once, which is why ReadChunks has to return void. An
        // unknown id therefore ends the walk, and the chunks after it stay unread.
        default: FAIL() << "id " << h.id;
        }
        // Steps over header and body together. The sizes have to add up to the buffer's length for
        // the walk to end exactly at its end.
        at += static_cast<size_t>(h.size);
    }
}

// The writers append to the buffer, so the order of these calls is the order of the chunks.
// SubChunksRoundTripAlsoWhenOneIdIsSplit checks the ids in that order, so a call moved here must
// be moved there too.
std::vector<uint8_t> AllChunks(const run::ModelSmp& m)
{
    std::vector<uint8_t> bytes;
    m.WriteParts(bytes);
    m.WriteConstraints(bytes);
    m.WriteLoads(bytes);
    m.WriteMaterials(bytes);
    m.WriteNodes(bytes);
    m.WriteElements(bytes);
    m.WriteTrackers(bytes);
    m.WriteControlsets(bytes);
    return bytes;
}

} // namespace

TEST(ElastraFiles, SaveModelThenReadModelGivesEqualLists)
{
    test_support::TempFolder dir;
    const auto model = elastra_test::FullModel();
    model->SaveModel(dir.Path("full.in").string());
    // The model starts with an empty name, so the file name checked below can only come from
    // ReadModel.
    run::ModelSmp back(1, "");
    back.ReadModel(dir.Path("full.in").string());
    ExpectSameModel(*model, back);
    EXPECT_EQ(back.getFilename(), dir.Path("full.in").string());
    // Written again, the file is the same byte for byte.
    back.SaveModel(dir.Path("again.in").string());
    EXPECT_EQ(dir.Read("again.in"), dir.Read("full.in"));
}

// Files and chunks written before the result switch existed store results.
TEST(ElastraFiles, ControlSetsWithoutTheResultSwitchStoreResults)
{
    test_support::TempFolder dir;
    dir.Write("old.in", elastra_test::kPlate);
    run::ModelSmp model(1, "");
    model.ReadModel(dir.Path("old.in").string());
    // The control line of kPlate is "5 0 0.5 0.9": four numbers and no fifth field for the switch.
    EXPECT_TRUE(model.GetControlset().m_bStoreResults);
    EXPECT_EQ(model.GetControlset().m_dEndTime, 5);

    std::vector<uint8_t> older;
    run::ModelSmp off(1, "");
    // The switch starts as false, so finding it true at the end proves that the reader set it and
    // did not just leave it alone.
    off.GetControlset().m_bStoreResults = false;
    off.WriteControlsets(older);
    // Turns the written chunk into a version 1 chunk: the version lies at byte 4, the size at byte
    // 8, and the switch fills the last 4 bytes. The size is worked out before the resize below, so
    // the 4 must be taken off here too.
    const int32_t version = 1, size = static_cast<int32_t>(older.size()) - 4;
    std::memcpy(older.data() + 4, &version, 4);
    std::memcpy(older.data() + 8, &size, 4);
    older.resize(older.size() - 4);
    // Called directly with the version as an argument. ReadChunks would take it from the patched
    // header.
    off.ReadControlset(1, older.data() + 12, older.size() - 12);
    EXPECT_TRUE(off.GetControlset().m_bStoreResults);

    // The fifth field may only be 0 or 1, and nothing may follow it: the three lines hold a 2, a
    // sixth field and a letter.
    for (const char* bad : {"5 0 0.5 0.9 2", "5 0 0.5 0.9 1 1", "5 0 0.5 0.9 x"}) {
        dir.Write("bad.in", std::string("*CONTROL\n") + bad + "\n*END\n");
        run::ModelSmp refused(1, "");
        EXPECT_THROW(refused.ReadModel(dir.Path("bad.in").string()), run::FEError) << bad;
    }
}

TEST(ElastraFiles, SubChunksRoundTripAlsoWhenOneIdIsSplit)
{
    const auto model = elastra_test::FullModel();
    const std::vector<uint8_t> bytes = AllChunks(*model);
    // Header: id, version, size of the whole sub-chunk; the ids in the writers' order.
    std::vector<int32_t> ids;
    // Steps by the size in each header, so the walk also proves that the sizes written are those
    // of whole sub-chunks.
    for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(HeaderAt(bytes, at).size)) {
        ids.push_back(HeaderAt(bytes, at).id);
        // The control set's version 2 carries the result switch.
        EXPECT_EQ(HeaderAt(bytes, at).version, HeaderAt(bytes, at).id == run::kChunkControlset ? 2 : 1);
    }
    // One entry per call in AllChunks, given as plain numbers so that a changed constant shows up
    // here: files already written depend on these ids.
    EXPECT_EQ(ids, (std::vector<int32_t>{48, 40, 41, 39, 36, 37, 38, 42}));
    run::ModelSmp back(1, "");
    ReadChunks(back, bytes);
    ExpectSameModel(*model, back);

    // Nodes in two sub-chunks: the second appends.
    run::ModelSmp firstHalf(1, ""), secondHalf(1, "");
    // FullModel has four nodes, so each half gets two, in their old order.
    for (size_t i = 0; i < model->GetNodeList().size(); ++i)
        (i < 2 ? firstHalf : secondHalf).GetNodeList().push_back(model->GetNodeList()[i]);
    std::vector<uint8_t> split;
    firstHalf.WriteNodes(split);
    secondHalf.WriteNodes(split);
    run::ModelSmp joined(1, "");
    // ReadNode runs twice on the same model. Had the second call replaced the list, only the last
    // two nodes would be left.
    ReadChunks(joined, split);
    EXPECT_EQ(joined.GetNodeList(), model->GetNodeList());
}

TEST(ElastraFiles, DamagedSubChunksThrowAndAddNothing)
{
    const auto model = elastra_test::FullModel();
    std::vector<uint8_t> nodes, elements, materials;
    model->WriteNodes(nodes);
    model->WriteElements(elements);
    model->WriteMaterials(materials);
    // Drops the header, as the readers expect, and takes the given number of bytes off the end.
    const auto body = [](const std::vector<uint8_t>& b, size_t cut = 0) {
        return std::vector<uint8_t>(b.begin() + 12, b.end() - static_cast<std::ptrdiff_t>(cut));
    };
    // The count is the first integer of a body. The buffer comes in by value, so the shared
    // originals stay whole for the other cases.
    const auto withCount = [&](std::vector<uint8_t> b, int32_t count) {
        b = body(b);
        std::memcpy(b.data(), &count, 4);
        return b;
    };
    const struct {
        const char* name;
        int id;
        std::vector<uint8_t> bytes;
        int version;
    } cases[] = {
        {"nodes cut short", 36, body(nodes, 1), 1},
        {"nodes count 0x7FFFFFFF", 36, withCount(nodes, 0x7FFFFFFF), 1},
        {"nodes count -1", 36, withCount(nodes, -1), 1},
        {"nodes with bytes left over", 36,
         [&] {
             // The count still matches the nodes here; the one extra byte alone must be enough for
             // a refusal.
             auto b = body(nodes);
             b.push_back(0);
             return b;
         }(),
         1},
        {"elements count -1", 37, withCount(elements, -1), 1},
        {"elements cut short", 37, body(elements, 4), 1},
        {"material name beyond the body", 39,
         [&] {
             // After the 4-byte count comes the length of the first material's name. 1 << 30
             // promises about a gigabyte that the body does not hold, so the length has to be
             // checked against the bytes left before it is used.
             auto b = body(materials);
             int32_t n = 1 << 30;
             std::memcpy(b.data() + 4, &n, 4);
             return b;
         }(),
         1},
        {"unknown version", 36, body(nodes), 2},
        {"empty body", 39, {}, 1},
    };
    // Each case gets a fresh model that already holds objects, so a reader that cleared its list
    // before failing would be caught as well as one that added a few objects first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = elastra_test::FullModel();
        const size_t nodeCount = m->GetNodeList().size(), elementCount = m->GetElementList().size(),
                     materialCount = m->GetMaterialList().size();
        // Each case has one of these three ids, so one reader runs. For the empty body, data() may
        // be null with size 0.
        const auto read = [&] {
            if (c.id == 36) m->ReadNode(c.version, c.bytes.data(), c.bytes.size());
            if (c.id == 37) m->ReadElement(c.version, c.bytes.data(), c.bytes.size());
            if (c.id == 39) m->ReadMaterial(c.version, c.bytes.data(), c.bytes.size());
        };
        EXPECT_THROW(read(), run::FEError);
        EXPECT_EQ(m->GetNodeList().size(), nodeCount);
        EXPECT_EQ(m->GetElementList().size(), elementCount);
        EXPECT_EQ(m->GetMaterialList().size(), materialCount);
    }
}

TEST(ElastraFiles, GmshMeshOfTwoTrianglesImports)
{
    test_support::TempFolder dir;
    // An element line holds id, type, number of tags, the tags and then the nodes. In "4 2 2 5 1 1
    // 3 4", element 4 is of type 2, a triangle, has the two tags 5 and 1, and joins nodes 1, 3 and
    // 4. Types 15 and 1 are the point and the line.
    dir.Write("mesh.msh",
              "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n2 5 \"skin\"\n$EndPhysicalNames\n"
              "$Nodes\n4\n1 0 0 0\n2 10 0 0\n3 10 10 0\n4 0 10 0\n$EndNodes\n"
              "$Elements\n4\n1 15 2 0 1 1\n2 1 2 0 1 1 2\n3 2 2 5 1 1 2 3\n4 2 2 5 1 1 3 4\n$EndElements\n");
    run::ModelSmp model(1, "");
    model.ImportGmsh(dir.Path("mesh.msh").string());
    // The imported model is named after the mesh but with the ending .in, so a later save does not
    // land on the mesh file.
    EXPECT_EQ(model.getFilename(), dir.Path("mesh.in").string());
    ASSERT_EQ(model.GetNodeList().size(), 4u);
    EXPECT_EQ(model.GetNodeList()[2].m_Pos, (run::Vec3{10, 10, 0}));
    ASSERT_EQ(model.GetElementList().size(), 2u); // the point and the line are left out
    EXPECT_EQ(model.GetElementList()[1].m_Nodes[2], 4);
    ASSERT_EQ(model.GetPartList().size(), 1u);
    // Both triangles carry 5 as their first tag and so share one part. Its name is made from that
    // number; "skin" from the physical names is not used.
    EXPECT_EQ(model.GetPartList()[0].m_strName, "Group 5");
    // The mesh holds no materials, thicknesses or control values, so the import has to supply
    // whatever PrepareModel asks for.
    EXPECT_NO_THROW(model.PrepareModel());
}

TEST(ElastraFiles, ShippedLibraryOffersMaterialsConstraintsAndLoads)
{
    run::ModelSmp library(1, "");
    // Reads the real file from the source tree, so an edit to that file can fail this test.
    library.ReadModel((test_support::SourceDir() / "resources/data/FELibrary.in").string());
    EXPECT_GE(library.GetMaterialList().size(), 2u);
    EXPECT_GE(library.GetConstraintList().size(), 2u);
    EXPECT_GE(library.GetLoadList().size(), 2u);
    EXPECT_EQ(library.GetMaterialList()[0]->m_strName, "Steel");
    EXPECT_FALSE(library.GetLoadList()[0]->description(-2).empty());
    // Copies live on after the library model.
    auto copy = library.GetConstraintList()[1]->copy();
    // Compares the objects, not the pointers: the copy is an object of its own with equal content.
    EXPECT_EQ(*copy, *library.GetConstraintList()[1]);
}

// Every damaged file throws with the library's text and leaves the model it was read into as it was.
TEST(ElastraFiles, DamagedModelAndMeshFilesThrowAndChangeNothing)
{
    test_support::TempFolder dir;
    const std::string plate = elastra_test::kPlate;
    // One triangle, smaller than the plate's two, so a mesh taken over by mistake would change the
    // counts checked at the end.
    const std::string mesh =
        "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n3\n1 0 0 0\n2 10 0 0\n3 10 10 0\n$EndNodes\n"
        "$Elements\n1\n1 2 2 0 1 1 2 3\n$EndElements\n";
    std::vector<std::pair<std::string, std::string>> inCases = {
        {"count 0x7FFFFFFF", "*NODES 2147483647\n1 0 0 0 0 -1 -1\n*END\n"},
        {"count -1", "*NODES -1\n*END\n"},
        {"unknown node",
         "*MATERIALS 1\n1 0.3 1e-6 m\n*PARTS 1\n0 p\n*NODES 3\n1 0 0 0 0 -1 -1\n2 1 0 0 0 -1 -1\n3 0 1 0 0 -1 -1\n*ELEMENTS 1\n1 0 0 1 0 0 3 1 2 9\n*END\n"},
        {"repeated node id", "*NODES 2\n1 0 0 0 0 -1 -1\n1 1 0 0 0 -1 -1\n*END\n"},
        {"text for a number", "*NODES 1\n1 zero 0 0 0 -1 -1\n*END\n"},
        {"number out of range", "*NODES 1\n1 1e999 0 0 0 -1 -1\n*END\n"},
        {"unknown constraint", "*NODES 1\n1 0 0 0 0 3 -1\n*END\n"},
        {"unknown keyword", "*WHEELS 0\n*END\n"},
        {"keyword twice", "*NODES 0\n*NODES 0\n*END\n"},
        {"no end", "*NODES 0\n"},
        {"empty", ""},
    };
    // Cut at every line: the *END line goes with the cut.
    for (size_t at = plate.find('\n'); at + 1 < plate.size(); at = plate.find('\n', at + 1))
        inCases.push_back({"cut after byte " + std::to_string(at), plate.substr(0, at + 1)});
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // 100 << 20 is 104857600 bytes, a multiple of 4, so the last 4-byte copy ends exactly at the
    // end of the string.
    std::string noise(100u << 20, '\0');
    for (size_t i = 0; i < noise.size(); i += 4) {
        const uint32_t r = random();
        std::memcpy(noise.data() + i, &r, 4);
    }
    inCases.push_back({"random bytes", noise});

    // The same kinds of damage in the mesh format, plus two headers that are well formed but not
    // supported: file type 1, which is binary, and version 4.1.
    std::vector<std::pair<std::string, std::string>> mshCases = {
        {"node count 0x7FFFFFFF", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n2147483647\n1 0 0 0\n$EndNodes\n"},
        {"node count -1", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n-1\n$EndNodes\n"},
        {"unknown node",
         "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n1\n1 0 0 0\n$EndNodes\n$Elements\n1\n1 2 0 1 1 7\n$EndElements\n"},
        {"text for a number", "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n1\n1 x 0 0\n$EndNodes\n"},
        {"binary mesh", "$MeshFormat\n2.2 1 8\n$EndMeshFormat\n"},
        {"version 4", "$MeshFormat\n4.1 0 8\n$EndMeshFormat\n"},
        {"NaN node",
         "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n3\n1 nan 0 0\n2 1 0 0\n3 0 1 0\n$EndNodes\n$Elements\n1\n1 2 0 1 2 3\n$EndElements\n"},
        {"random bytes", noise},
    };
    // The text must end in a newline: the last find then gives size - 1 and the condition ends the
    // loop, which also keeps the whole, valid file out of the cases. Without it find would give
    // npos, and npos + 1 wraps to 0.
    for (size_t at = mesh.find('\n'); at + 1 < mesh.size(); at = mesh.find('\n', at + 1))
        mshCases.push_back({"cut after byte " + std::to_string(at), mesh.substr(0, at + 1)});

    dir.Write("plate.in", plate);
    for (const bool gmsh : {false, true})
        for (const auto& [name, text] : gmsh ? mshCases : inCases) {
            SCOPED_TRACE((gmsh ? "msh: " : "in: ") + name);
            dir.Write("bad.file", text);
            run::ModelSmp model(1, "");
            // The plate goes in first, so there is something to lose when the second read fails.
            model.ReadModel(dir.Path("plate.in").string());
            try {
                if (gmsh)
                    model.ImportGmsh(dir.Path("bad.file").string());
                else
                    model.ReadModel(dir.Path("bad.file").string());
                // Only reached when nothing was thrown. It records a failure and goes on, so the
                // remaining cases still run.
                ADD_FAILURE() << "accepted";
            } catch (const run::FEError& e) {
                // The message has to name the file that was refused, in both formats.
                EXPECT_NE(std::string(e.what()).find("bad.file"), std::string::npos) << e.what();
            }
            EXPECT_EQ(model.GetNodeList().size(), 4u);
            EXPECT_EQ(model.GetElementList().size(), 2u);
            // The name has to stay with the old content, or the next save would write the plate
            // over the damaged file.
            EXPECT_EQ(model.getFilename(), dir.Path("plate.in").string());
        }
}

TEST(ElastraFiles, AppendModelCopiesAndRenumbersOrChangesNothing)
{
    test_support::TempFolder dir;
    dir.Write("plate.in", elastra_test::kPlate);
    run::ModelSmp model(1, ""), other(1, "");
    model.ReadModel(dir.Path("plate.in").string());
    other.ReadModel(dir.Path("plate.in").string());
    // Node ids and list positions both move: the plate's ids 1 to 4 become 5 to 8, and its two
    // constraints, materials and parts land at positions 2 and 3.
    model.AppendModel(other);
    ASSERT_EQ(model.GetNodeList().size(), 8u);
    EXPECT_EQ(model.GetNodeList()[4].m_nId, 5);
    // Node 3 of the plate uses constraint 1; behind the two already there it becomes 1 + 2 = 3.
    EXPECT_EQ(model.GetNodeList()[6].m_nConstraint, 3);
    EXPECT_EQ(model.GetElementList()[3].m_nMaterial, 3);
    EXPECT_EQ(model.GetElementList()[3].m_nPart, 3);
    // The second triangle ends at node 4, which is now node 8.
    EXPECT_EQ(model.GetElementList()[3].m_Nodes[2], 8);
    EXPECT_EQ(model.GetTrackerList()[1].m_nNode, 6);
    // Part 3 is the copy of part 1, whose colour in kPlate is 255.
    EXPECT_EQ(model.GetPartColor(3), 255u);
    EXPECT_NO_THROW(model.PrepareModel());

    // Numbers that would overflow: nothing is appended.
    run::ModelSmp big(1, "");
    big.ReadModel(dir.Path("plate.in").string());
    // The model's ids now reach 8, and moving this id up by as many would pass INT32_MAX.
    big.GetNodeList()[0].m_nId = INT32_MAX - 1;
    EXPECT_THROW(model.AppendModel(big), run::FEError);
    EXPECT_EQ(model.GetNodeList().size(), 8u);
    // Still the four materials of the first append.
    EXPECT_EQ(model.GetMaterialList().size(), 4u);
}

TEST(ElastraFiles, ResultsFileRoundTripsAndRefusesDamage)
{
    test_support::TempFolder dir;
    dir.Write("plate.in", elastra_test::kPlate);
    run::ModelSmp model(1, dir.Path("plate.in").string());
    model.ReadModel(model.getFilename());
    model.PrepareModel();
    model.InitSimulation();
    model.InitFileWriters();
    // Far more time than the plate's 5 ms, so the run ends at its end time and the results file is
    // complete.
    model.Simulate(1e6);
    run::CResultsData results;
    results.ReadFile(dir.Path("plate.res").string(), model);
    // Start values that no run gives, so the checks below prove that both were written.
    double lo = -7, hi = 7;
    ASSERT_TRUE(results.GetMinMaxTime(lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 5);
    // Outputs every 0.5 ms from 0 to 5 ms make 10 intervals and so 11 steps, counting the one at
    // 0.
    EXPECT_EQ(results.StepCount(), 11u);
    run::ElDisplayMode mode{3, 0, 0};
    results.UpdateMinMax(mode);
    // The pushed corner goes down; the clamped node stays at 0.
    EXPECT_LT(results.Value(10, 3, 1), 0);
    EXPECT_LE(mode.m_dMin, results.Value(10, 3, 1));
    EXPECT_EQ(results.Value(10, 3, 0), 0);
    EXPECT_GE(mode.m_dMax, 0);

    const std::string good = dir.Read("plate.res");
    // Overwrites one integer in a copy of the good file. As the last case lays out, the id lies at
    // byte 0, the size at 8, the node count at 12 and the step count at 20.
    const auto withInt = [&](size_t at, int32_t v) {
        std::string s = good;
        std::memcpy(s.data() + at, &v, 4);
        return s;
    };
    // The sizes 0 and 11 are both smaller than the 12-byte header that the size has to include.
    const std::pair<const char*, std::string> cases[] = {
        {"cut", good.substr(0, good.size() - 3)},
        {"size 0", withInt(8, 0)},
        {"size 11", withInt(8, 11)},
        {"node count 0x7FFFFFFF", withInt(12, 0x7FFFFFFF)},
        {"step count -1", withInt(20, -1)},
        {"wrong id", withInt(0, 44)},
        {"another model's node count",
         [&] {
             // A whole, consistent file for 3 nodes and no steps.
             std::string s(24, '\0');
             const int32_t v[6] = {43, 1, 24, 3, 0, 0};
             std::memcpy(s.data(), v, 24);
             return s;
         }()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        dir.Write("bad.res", bytes);
        // A copy with 11 steps for each case, so a reader that cleared its data before checking
        // the file would be seen.
        run::CResultsData kept = results;
        EXPECT_THROW(kept.ReadFile(dir.Path("bad.res").string(), model), run::FEError);
        EXPECT_EQ(kept.StepCount(), 11u);
    }
    run::CResultsData none;
    EXPECT_THROW(none.ReadFile(dir.Path("missing.res").string(), model), run::FEError);
    double a = -7, b = 7;
    // Without steps there is no time range: the answer is false and both arguments keep their
    // values.
    EXPECT_FALSE(none.GetMinMaxTime(a, b));
    EXPECT_EQ(a, -7);
    EXPECT_EQ(b, 7);
}

TEST(ElastraFiles, SaveThatCannotWriteThrows)
{
    test_support::TempFolder dir;
    const auto model = elastra_test::FullModel();
    // Saving does not create the missing folder.
    EXPECT_THROW(model->SaveModel(dir.Path("missing/x.in").string()), run::FEError);
    // A folder in the file's place stays a folder.
    std::filesystem::create_directory(dir.Path("taken.in"));
    EXPECT_THROW(model->SaveModel(dir.Path("taken.in").string()), run::FEError);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("taken.in")));
}

TEST(ElastraFiles, AppendingAModelThatDoesNotHoldTogetherChangesNothing)
{
    test_support::TempFolder dir;
    dir.Write("plate.in", elastra_test::kPlate);
    run::ModelSmp model(1, ""), broken(1, "");
    model.ReadModel(dir.Path("plate.in").string());
    broken.ReadModel(dir.Path("plate.in").string());
    // A material position that names nothing, and one that would overflow if the two materials
    // already present were added to it.
    broken.GetElementList()[0].m_nMaterial = INT32_MAX;
    EXPECT_THROW(model.AppendModel(broken), run::FEError);
    // These are the plate's own counts. All four lists are checked, because a copy that stopped at
    // the bad element could already have added nodes, materials or parts.
    EXPECT_EQ(model.GetNodeList().size(), 4u);
    EXPECT_EQ(model.GetElementList().size(), 2u);
    EXPECT_EQ(model.GetMaterialList().size(), 2u);
    EXPECT_EQ(model.GetPartList().size(), 2u);
}
