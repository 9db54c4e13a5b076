// Finite-element model files and Gmsh meshes.
#include "tests/fuzz/FuzzDriver.h"

#include "platform/elastra/FEError.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/model/coupling/FEData.h"
#include "tests/platform/elastra/ElastraFixtures.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// A read either throws the library's error or gives a model that prepares or
// refuses with that error, and that saves and reads back unchanged.
std::string CheckModelRead(const test_support::TempFolder& dir, const std::string& bytes, bool gmsh)
{
    // The flag picks both the file name and the importer; what follows the read is the same for
    // both formats.
    const std::string path = dir.Path(gmsh ? "case.msh" : "case.in").string();
    test_support::WriteFile(path, bytes);
    run::ModelSmp model(1, "");
    try {
        if (gmsh)
            model.ImportGmsh(path);
        else
            model.ReadModel(path);
    } catch (const run::FEError&) {
        // A refusal is proper behaviour only if it leaves neither nodes nor elements behind.
        return model.GetNodeList().empty() && model.GetElementList().empty() ? "" : "a refused file left objects";
    }
    try {
        model.PrepareModel();
        model.InitSimulation();
        // A step of zero or less in the file falls back to the automatic one, so the run covers a
        // span of three steps either way.
        const double step = model.GetControlset().m_dTimeStep;
        model.Simulate(3 * (step > 0 ? step : model.GetAutoTimeStep()));
    } catch (const run::FEError&) {}
    // The save also happens when preparing or simulating was refused: a model that was read must
    // be storable even if it cannot run.
    model.SaveModel(dir.Path("again.in").string());
    run::ModelSmp again(1, "");
    // Not guarded on purpose of the check: an error thrown while reading the model's own save
    // escapes to fuzz::Run and fails the case.
    again.ReadModel(dir.Path("again.in").string());
    if (again.GetNodeList() != model.GetNodeList() || again.GetElementList() != model.GetElementList())
        return "saved and read again, the model differs";
    return {};
}

// A chunk either fails with the library's error and leaves no model, or gives
// a model whose chunk, read again, is written the same.
std::string CheckModelChunk(CFEData& doc, const std::string& bytes)
{
    // The document is shared by all cases, so it is emptied first; otherwise a model from the case
    // before could pass for one left by a refused chunk.
    doc.Clear();
    try {
        doc.ReadFromProFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const run::FEError&) {
        return doc.Model() ? "a refused chunk left a model" : "";
    }
    if (!doc.Model()) return "an accepted chunk left no model";
    std::vector<uint8_t> again;
    doc.WriteToProFile(again, 0);
    // Emptied again, so that the third chunk can draw only on what the second one carried.
    doc.Clear();
    try {
        doc.ReadFromProFile(again.data(), again.size());
    } catch (const std::exception& e) {
        return std::string("written again, the chunk is refused: ") + e.what();
    }
    std::vector<uint8_t> third;
    doc.WriteToProFile(third, 0);
    // The second and third chunks are compared, not the damaged input, because an accepted input
    // need not be in the form that the writer produces.
    return third == again ? "" : "written, read and written again, the chunk differs";
}

// Makes a valid chunk from a model text: write the file, load it, simulate, store the step, then
// serialize. The time is given in milliseconds and passed on in seconds, so 2 becomes 0.002. A
// message shown during this setup is reported as a test failure.
std::string ChunkOf(CFEData& doc, const test_support::TempFolder& dir, const char* name, const char* text, double runMs)
{
    test_support::WriteFile(dir.Path(name), text);
    doc.Clear();
    fw::ScopedRecordingMessages messages;
    doc.LoadModel(fw::FromUtf8(dir.Path(name).string()));
    for (const fw::MessageRecord& m : messages.service.shown) ADD_FAILURE() << fw::ToUtf8(m.text);
    doc.ResetSimulation();
    doc.SimulateTo(runMs / 1000);
    doc.StoreStep();
    std::vector<uint8_t> body;
    doc.WriteToProFile(body, 0);
    return std::string(body.begin(), body.end());
}

} // namespace

TEST(Fuzz, FiniteElementModelChunks)
{
    test_support::TempFolder dir;
    CFEData doc;
    const std::vector<std::string> valid = {
        ChunkOf(doc, dir, "plate.in", elastra_test::kPlate, 1),
        ChunkOf(doc, dir, "free.in", elastra_test::kFreeNode, 2),
    };
    // A guard on the setup: if a chunk is too short to hold a real model, the test stops here
    // instead of fuzzing nearly empty input.
    for (const std::string& v : valid) ASSERT_GT(v.size(), 100u);
    fuzz::Run(
        "finite-element model chunks", valid, [&](const std::string& bytes) { return CheckModelChunk(doc, bytes); },
        fuzz::SettingsFor(400));
}

TEST(Fuzz, FiniteElementModelFiles)
{
    test_support::TempFolder dir;
    // The second input has one node, numbered 7, and no element section, so node numbers that do
    // not start at 1 and models without elements are covered too.
    const std::vector<std::string> valid = {
        "# two triangles\n*CONTROL\n5 0 0.5 0.9\n*MATERIALS 2\n210 0.3 7.85e-06 Steel\n70 0.33 2.7e-06 Alu\n"
        "*CONSTRAINTS 2\n7 Clamp\n4 Slide\n*LOADS 1\n0 0 -1 push\n*PARTS 2\n16711680 Left\n255 Right\n"
        "*NODES 4\n1 0 0 0 0 0 -1\n2 100 0 0 0 -1 0\n3 100 100 0 0.5 1 -1\n4 0 100 0 0 0 -1\n"
        "*ELEMENTS 2\n1 0 0 1.5 0.3 100 3 1 2 3\n2 1 1 2 0.2 50 4 1 3 4 2 hidden\n"
        "*TRACKERS 1\n2 3 3 corner\n*END\n",
        "*CONTROL\n10 0.1 1 0.9\n*LOADS 1\n1 0 0 pull\n*NODES 1\n7 0 0 0 2 -1 0\n*TRACKERS 1\n7 1 1 v\n*END\n",
    };
    fuzz::Run(
        "finite-element models", valid, [&](const std::string& bytes) { return CheckModelRead(dir, bytes, false); },
        fuzz::SettingsFor(400));
}

TEST(Fuzz, GmshMeshes)
{
    test_support::TempFolder dir;
    // Element lines hold number, type, tag count, tags and nodes: "3 2 2 5 1 1 2 3" is element 3,
    // a triangle with tags 5 and 1 on nodes 1, 2 and 3. The point and the line stand beside the
    // triangle and the quadrangle, and group 6 has no name while group 5 has one.
    const std::vector<std::string> valid = {
        "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$PhysicalNames\n1\n2 5 \"skin\"\n$EndPhysicalNames\n"
        "$Nodes\n4\n1 0 0 0\n2 10 0 0\n3 10 10 0\n4 0 10 0\n$EndNodes\n"
        "$Elements\n4\n1 15 2 0 1 1\n2 1 2 0 1 1 2\n3 2 2 5 1 1 2 3\n4 3 2 6 1 1 2 3 4\n$EndElements\n",
    };
    fuzz::Run(
        "Gmsh meshes", valid, [&](const std::string& bytes) { return CheckModelRead(dir, bytes, true); },
        fuzz::SettingsFor(400));
}
