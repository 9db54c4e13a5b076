// Traffic lights, point clouds, survey meshes and limit-method diagrams in
// their stored forms, and the point-cloud text import, from files the
// program writes itself.
#include "tests/fuzz/FuzzDriver.h"

#include "platform/fw/Archive.h"
#include "platform/fw/File.h"
#include "platform/fw/FwException.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/survey/DxfTrafficLight.h"
#include "zeichna/survey/LimitMethodObject.h"
#include "zeichna/survey/Mesh3Object.h"
#include "zeichna/survey/Mesh4Object.h"
#include "zeichna/survey/PointCloud.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

// Gives the bytes that f stores in an archive. The archive is closed before the data is taken, so
// that nothing it may still hold back is missing.
template <class F>
std::string Stored(F f)
{
    fw::CMemFile file;
    fw::CArchive ar(&file, fw::CArchive::store);
    f(ar);
    ar.Close();
    return file.GetData();
}

// Reads the bytes into the object; false when the reader refused them.
template <class T>
bool Read(T& object, const std::string& bytes)
{
    // Archive and file exceptions are the two ways a reader may refuse; another exception leaves
    // the function and fails the test. After a refusal the object may be half filled, and the
    // callers use it no further.
    try {
        fw::CMemFile file(bytes);
        fw::CArchive ar(&file, fw::CArchive::load);
        object.Serialize(ar);
        ar.Close();
        return true;
    } catch (const fw::ArchiveException&) {
        return false;
    } catch (const fw::FileException&) {
        return false;
    }
}

// What a write into the binary stream leaves in a file.
template <class F>
std::string Written(F write)
{
    test_support::TempFolder dir;
    {
        CBinOutputFile out;
        out.Open(dir.Wide("w.bin"));
        write(out);
        out.Close();
    }
    return test_support::ReadFile(dir.Path("w.bin"));
}

// Hands a file of the bytes to the reader; false when it refused them.
template <class F>
bool ReadStream(const std::string& bytes, F read)
{
    test_support::TempFolder dir;
    test_support::WriteFile(dir.Path("r.bin"), bytes);
    CBinInputFile in;
    if (!in.Open(dir.Wide("r.bin"))) return false;
    try {
        // Success needs both a result of 1 and a file that did not run short: a reader that
        // returns 1 after one short read counts as refusing. The reader is called on the left so
        // that its short reads are in the number fetched on the right.
        return read(in) == 1 && in.GetShortReads() == 0;
    } catch (const fw::FileException&) {
        return false;
    }
}

// Nothing is compared here: the object only has to get through drawing and the update of its
// bounds. Drawing goes to a recording context, with a square of 100 units mapped to 200 pixels,
// two to a unit.
void DrawOnce(Entity& e)
{
    RecordingDrawContext dc;
    dc.SetMapping(fRect(0, 100, 100, 0), RECT{0, 0, 200, 200}, 1);
    e.Draw2D(dc, TravContext(nullptr, 0, nullptr, nullptr), TravState());
    e.UpdateBounds();
}

} // namespace

TEST(Fuzz, TrafficLightArchives)
{
    // The list of traffic lights is shared by the whole process, so it is emptied before the test
    // and after it. The static m_fT0 goes back to 0 at the end for the same reason, lest a case
    // reach later tests.
    CDxfTrafficLight::GetGlobTrafficLights().clear();
    util::ref_ptr<CDxfTrafficLight> full(new CDxfTrafficLight(Vector3f(1, 2, 3), 0.3f));
    full->SetDirection(1.5f);
    full->SetTLIndex(1);
    full->SetDrawMode(5);
    full->SetTimeOffset(2.5f);
    const std::vector<std::string> valid = {
        Stored([&](fw::CArchive& ar) { full->Serialize(ar); }),
        Stored([&](fw::CArchive& ar) { util::ref_ptr<CDxfTrafficLight>(new CDxfTrafficLight)->Serialize(ar); }),
    };
    // This check returns no fault of its own; a case fails by what goes wrong inside reading or
    // drawing.
    const auto check = [&](const std::string& bytes) -> std::string {
        util::ref_ptr<CDxfTrafficLight> l(new CDxfTrafficLight);
        if (Read(*l, bytes)) DrawOnce(*l);
        return {};
    };
    fuzz::Run("traffic-light archives", valid, check, fuzz::SettingsFor(400));
    CDxfTrafficLight::GetGlobTrafficLights().clear();
    CDxfTrafficLight::m_fT0 = 0;
}

TEST(Fuzz, PointCloudArchives)
{
    util::ref_ptr<PointCloud> cloud(new PointCloud);
    // The colour bytes are i, 2i and 3i, so the points differ in colour: the last, i = 39, has
    // 0x274E75, still without a carry between bytes. The y values run from 0 to 6 and start again.
    for (int i = 0; i < 40; ++i) cloud->AddPoint(Vector3f(float(i), float(i % 7), 0.5f), uint32_t(i * 0x010203));
    cloud->SetPointSize(3);
    const std::vector<std::string> valid = {Stored([&](fw::CArchive& ar) { cloud->Serialize(ar); })};
    const auto check = [&](const std::string& bytes) -> std::string {
        util::ref_ptr<PointCloud> c(new PointCloud);
        if (!Read(*c, bytes)) return {};
        int n = 0;
        std::string wrong;
        // The callback cannot stop the walk, so a later fault replaces an earlier one and wrong
        // holds the last. It is returned after drawing, which means a cloud with a bad point is
        // drawn as well.
        c->ForEachPoint([&](const PointCloud::Point& p, bool) {
            ++n;
            if (!std::isfinite(p.first.x) || !std::isfinite(p.first.y) || !std::isfinite(p.first.z))
                wrong = "a point without a place";
            if (p.second & PointCloud::kMark) wrong = "a stored selection mark";
        });
        if (n != c->GetNumPoints()) return "a count that is not the tree's";
        DrawOnce(*c);
        return wrong;
    };
    fuzz::Run("point-cloud archives", valid, check, fuzz::SettingsFor(400));
}

TEST(Fuzz, PointCloudTextImport)
{
    PointCloud::RegisterKind();
    test_support::TempFolder dir;
    // A file as the cloud tool saves it, and one of three numbers a line.
    util::ref_ptr<PointCloud> cloud(new PointCloud);
    for (int i = 0; i < 30; ++i) cloud->AddPoint(Vector3f(0.5f * float(i), 2, -1), 0x00FF8040);
    cloud->SelectAll(0);
    const auto saved = dir.Path("colvex_saved.asc").string();
    FILE* f = std::fopen(saved.c_str(), "w");
    ASSERT_NE(f, nullptr);
    cloud->SaveSelectedPoints(f);
    // Closing writes out what stdio still buffers, which the read of this file for the seed needs.
    std::fclose(f);
    const std::vector<std::string> valid = {dir.Read("colvex_saved.asc"), "1 2 3\n4 5 6\n7 8 9\n-1e3 2.5 0\n"};
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("colvex_case.xyz"), bytes);
        fw::ScopedRecordingMessages messages;
        CDxfDraw draw;
        ImportPointCloudText(dir.Wide("colvex_case.xyz"), &draw);
        // An import that adds nothing passes. What it does add must be point clouds, so another
        // kind of entity is a fault.
        for (const auto& e : draw.GetEntities()) {
            auto* c = dynamic_cast<PointCloud*>(e.get());
            if (!c) return "an entity that is not a cloud";
            std::string wrong;
            c->ForEachPoint([&](const PointCloud::Point& p, bool) {
                if (!std::isfinite(p.first.x) || !std::isfinite(p.first.y) || !std::isfinite(p.first.z))
                    wrong = "a point without a place";
            });
            if (!wrong.empty()) return wrong;
        }
        return {};
    };
    fuzz::Run("point-cloud text import", valid, check, fuzz::SettingsFor(300));
}

namespace {

// Builds a tree of four objects: the root has two children, and the first of them, a, has one of
// its own. Children are passed as bare pointers and live on through their parent, which is why a
// can still be used after it was added. The points are updated last, when the whole tree is in
// place.
util::ref_ptr<CMesh4Object> MeshChain()
{
    util::ref_ptr<CMesh4Object> root(new CMesh4Object());
    root->SetOffsetPoint(Tensa::Vector2d(2, 3));
    root->SetLineColor(0x123456);
    auto* a = new CMesh4Object(0, 3.0, 1);
    root->AddSubObject(a);
    a->AddSubObject(new CMesh4Object(2, 2.0, 0));
    root->AddSubObject(new CMesh4Object(3, 4.0, 0));
    root->UpdateMeshPoints();
    return root;
}

} // namespace

TEST(Fuzz, SurveyMeshForms)
{
    util::ref_ptr<CMesh3Object> three(new CMesh3Object());
    three->AddSubObject(new CMesh3Object(1, 4.0));
    util::ref_ptr<CMesh4Object> four = MeshChain();
    // WriteObject also stores which class the object has, so one reader can take both seeds and
    // make the right kind of mesh from the bytes.
    const std::vector<std::string> archives = {
        Stored([&](fw::CArchive& ar) { ar.WriteObject(three.get()); }),
        Stored([&](fw::CArchive& ar) { ar.WriteObject(four.get()); }),
    };
    fuzz::Run(
        "survey mesh archives", archives,
        [](const std::string& bytes) -> std::string {
            // Drawing stands inside the try as well, so an archive or file exception from it
            // counts as a refusal. The mesh may be null and is then not drawn.
            try {
                fw::CMemFile file(bytes);
                fw::CArchive ar(&file, fw::CArchive::load);
                util::ref_ptr<CMeshObject> mesh(ar.ReadObjectOf<CMeshObject>());
                ar.Close();
                if (mesh) DrawOnce(*mesh);
            } catch (const fw::ArchiveException&) {
            } catch (const fw::FileException&) {}
            return {};
        },
        fuzz::SettingsFor(400));

    const std::vector<std::string> chunks = {Written([&](CBinOutputFile& out) { four->SaveChunk(out, nullptr); })};
    fuzz::Run(
        "four-point mesh chunks", chunks,
        [](const std::string& bytes) -> std::string {
            util::ref_ptr<CMesh4Object> mesh(new CMesh4Object());
            // The header comes first and fills chunk, which ReadChunk is then given. A header that
            // cannot be read gives 0, which ReadStream takes as a refusal.
            if (ReadStream(bytes, [&](CBinInputFile& in) {
                    CKZVChunk chunk;
                    return chunk.ReadChunkHeader(&in) ? mesh->ReadChunk(in, chunk) : 0;
                }))
                DrawOnce(*mesh);
            return {};
        },
        fuzz::SettingsFor(400));

    // The number 111 is given to the writer and again to the reader; the two have to match for the
    // seed to be read as it was written.
    const std::vector<std::string> records = {
        Written([&](CBinOutputFile& out) { four->SaveObject(out, nullptr, 111, 0); })};
    fuzz::Run(
        "four-point mesh records", records,
        [](const std::string& bytes) -> std::string {
            util::ref_ptr<CMesh4Object> mesh(new CMesh4Object());
            if (ReadStream(bytes, [&](CBinInputFile& in) { return mesh->ReadObject(in, 111); })) DrawOnce(*mesh);
            return {};
        },
        fuzz::SettingsFor(400));
}

TEST(Fuzz, LimitMethodForms)
{
    util::ref_ptr<CLimitMethodObject> diagram(new CLimitMethodObject());
    // The values are a copy, so the changes reach the diagram only with SetValues. The flags 0x7F
    // set the lowest seven bits.
    LimitMethodValues v = diagram->GetValues();
    v.m_nFlags = 0x7F;
    v.m_Origin = Tensa::Vector2d(4, 5);
    v.m_bMirrorX = 1;
    diagram->SetValues(v);
    fuzz::Run(
        "limit-method archives", {Stored([&](fw::CArchive& ar) { diagram->Serialize(ar); })},
        [](const std::string& bytes) -> std::string {
            util::ref_ptr<CLimitMethodObject> d(new CLimitMethodObject());
            if (Read(*d, bytes)) DrawOnce(*d);
            return {};
        },
        fuzz::SettingsFor(200));
    fuzz::Run(
        "limit-method chunks", {Written([&](CBinOutputFile& out) { diagram->SaveChunk(out, nullptr); })},
        [](const std::string& bytes) -> std::string {
            util::ref_ptr<CLimitMethodObject> d(new CLimitMethodObject());
            if (ReadStream(bytes, [&](CBinInputFile& in) {
                    CKZVChunk chunk;
                    return chunk.ReadChunkHeader(&in) ? d->ReadChunk(in, chunk) : 0;
                }))
                DrawOnce(*d);
            return {};
        },
        fuzz::SettingsFor(200));
    const std::string record = Written([&](CBinOutputFile& out) { diagram->SaveObject(out, nullptr, 0x13131420, 1); });
    // ReadObject is given the record from its third byte on, so the seed drops the first two; the
    // mesh records above are handed over whole.
    fuzz::Run(
        "limit-method records", {record.substr(2)},
        [](const std::string& bytes) -> std::string {
            util::ref_ptr<CLimitMethodObject> d(new CLimitMethodObject());
            if (ReadStream(bytes, [&](CBinInputFile& in) { return d->ReadObject(in, 0x13131420); })) DrawOnce(*d);
            return {};
        },
        fuzz::SettingsFor(200));
}
