/*
 * Checks that meshes and limit diagrams come back from their stored forms as they went in: the
 * tagged archive record, the nested chunk, the record with a version number, and whole documents
 * in three generations. Exact layouts are spelled out with Le16, Le32 and LeDouble; round trips
 * read into fresh objects and compare fields and corners, often on the chain from Chain4. Similar
 * bytes are then cut short, given bad sizes or references, or nested 10,000 deep, and the reader
 * has to answer with a failed result, an exception or a counted short read.
 */
#include "zeichna/survey/Mesh3Object.h"
#include "zeichna/survey/Mesh4Object.h"
#include "zeichna/survey/LimitMethodObject.h"

#include "platform/fw/Archive.h"
#include "platform/fw/FwException.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"

#include "tests/zeichna/entities/CurveStorageSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Zeichna;
using symbol_test::Bytes;
using symbol_test::Le16;
using symbol_test::Le32;
using symbol_test::LeDouble;
using symbol_test::LeFloat;
using symbol_test::Load;
using symbol_test::Store;
using V2d = Tensa::Vector2d;

namespace {

using Mesh3 = util::ref_ptr<CMesh3Object>;
using Mesh4 = util::ref_ptr<CMesh4Object>;

// The tolerance is there because corners are computed from sides, offset and angle. The loop runs
// over the corners of `a`, so `b` must have at least as many.
void ExpectSameCorners(const CMeshObject& a, const CMeshObject& b)
{
    for (int i = 0; i < a.GetNumCorners(); ++i) {
        EXPECT_NEAR(a.GetGlobPoint(i).x, b.GetGlobPoint(i).x, 1e-9) << i;
        EXPECT_NEAR(a.GetGlobPoint(i).y, b.GetGlobPoint(i).y, 1e-9) << i;
    }
}

// The qualified call bypasses the virtual Serialize and so yields just the base-class bytes that
// stand in front of a mesh's own tags. Expected strings start with them instead of spelling them
// out.
std::string Common(const CDxfObject& o)
{
    return Store([&](fw::CArchive& ar) { const_cast<CDxfObject&>(o).CDxfObject::Serialize(ar); });
}

// A mesh read back as the archive's object record.
template <class T>
util::ref_ptr<T> ReadRecord(const std::string& bytes)
{
    util::ref_ptr<T> back;
    Load(bytes, [&](fw::CArchive& ar) { back = ar.template ReadObjectOf<T>(); });
    return back;
}

// A chain: root, a sub-mesh on side 1 and one on side 2 of that.
Mesh4 Chain4()
{
    // Insertion positions count from 0, so position 0 is side 1 and position 1 is side 2. Colour
    // is set on the root alone, yet the sub-meshes are expected to show it too. The corners are
    // worked out last, once all three meshes are attached, since a sub-mesh lies against its
    // parent's side.
    Mesh4 root(new CMesh4Object());
    root->SetOffsetPoint(V2d(1, 2));
    root->SetRotationAngle(0.25);
    root->SetLineColor(0x102030);
    root->SetTextSize(0.5f);
    auto* a = new CMesh4Object(0, 4.0, 1);
    root->AddSubObject(a);
    auto* b = new CMesh4Object(1, 3.0, 0);
    a->AddSubObject(b);
    root->UpdateMeshPoints();
    return root;
}

} // namespace

TEST(Mesh3Archive, WritesOnlyTheTagsThatDifferAndReadsChainsBack)
{
    Mesh3 m(new CMesh3Object());
    m->SetShowDistances(1);
    m->SetShowMeshNumber(0);
    m->SetShowPointNames(1);
    const std::string bytes = Store([&](fw::CArchive& ar) { m->Serialize(ar); });
    // After the base bytes come tags, each with its value. Tags 2, 3 and 4 hold the show settings
    // made above (1, 0, 1), 30 to 32 one side each as a double, and 50 the 32-bit number of
    // sub-meshes, whose records would follow it; 0 ends the list.
    EXPECT_EQ(bytes, Common(*m) + Bytes({1, 1, 2, 1, 3, 0, 4, 1, 10}) + Le32(2) + Bytes({25, 0, 30}) + LeDouble(4) +
                         Bytes({31}) + LeDouble(4) + Bytes({32}) + LeDouble(4) + Bytes({50}) + Le32(0) + Bytes({0}));

    Mesh3 root(new CMesh3Object());
    root->SetOffsetPoint(V2d(0, 5));
    root->SetRotationAngle(0.5);
    root->SetTextSize(0.4f);
    root->SetMeshNumberColor(0x00FF00);
    CMesh3Data data(3.0);
    data.m_dSide[2] = 5.0;
    data.m_bMirrored = true;
    root->SetData(data);
    auto* sub = new CMesh3Object(4, 2.0);
    root->AddSubObject(sub);
    root->UpdateMeshPoints();
    const std::string record = Store([&](fw::CArchive& ar) { ar.WriteObject(root.get()); });
    Mesh3 back = ReadRecord<CMesh3Object>(record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetData(), root->GetData());
    EXPECT_EQ(back->GetTextSize(), 0.4f);
    EXPECT_EQ(back->GetMeshNumberColor(), 0x00FF00u);
    ExpectSameCorners(*back, *root);
    ASSERT_EQ(back->GetNumSubObjects(), 1);
    auto* backSub = static_cast<CMesh3Object*>(back->GetSubMeshAt(0));
    EXPECT_EQ(backSub->GetInsertionPos(), 4);
    EXPECT_EQ(backSub->GetData(), sub->GetData());
    ExpectSameCorners(*backSub, *sub);
}

TEST(Mesh4Archive, RoundTripsAChain)
{
    Mesh4 root = Chain4();
    const std::string record = Store([&](fw::CArchive& ar) { ar.WriteObject(root.get()); });
    Mesh4 back = ReadRecord<CMesh4Object>(record);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetRecNrOfObjects(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each call gets its own counter starting at 0, so the two chains are walked independently
        // and matched in visiting order.
        int n = 0, m = 0;
        CMesh4Object* x = back->GetDxfObject(i, &n);
        CMesh4Object* y = root->GetDxfObject(i, &m);
        EXPECT_EQ(x->GetData(), y->GetData());
        EXPECT_EQ(x->GetInsertionPos(), y->GetInsertionPos());
        EXPECT_EQ(x->GetLineColor(), 0x102030u);
        ExpectSameCorners(*x, *y);
    }
}

TEST(MeshArchive, RefusesDamagedRecords)
{
    Mesh3 plain(new CMesh3Object());
    const std::string common = Common(*plain);
    // 18 bytes are the 6 in front of the class name plus its 12 characters. Later objects of the
    // class use the two-byte `known` instead.
    const std::string header = Store([&](fw::CArchive& ar) { ar.WriteObject(plain.get()); }).substr(0, 18);
    ASSERT_EQ(header.substr(6), "CMesh3Object");
    const std::string known = Le16(0x8001); // the class again; objects count from 2
    // A tag list with fixed settings, then tag 50 with the count `n` and the records in `subs`.
    // The two are passed separately so that a count can disagree with what follows.
    auto tags = [](const std::string& subs, uint32_t n) {
        return Bytes({1, 1, 2, 0, 3, 0, 4, 0, 25, 0, 50}) + Le32(n) + subs + Bytes({0});
    };
    const std::string valid = Store([&](fw::CArchive& ar) {
        Mesh3 root(new CMesh3Object());
        root->AddSubObject(new CMesh3Object(0, 4.0));
        ar.WriteObject(root.get());
    });

    struct Case {
        std::string name;
        std::string bytes;
        int cause;
    };
    // Index 1 is the class and 2 the root. Le16(2) inside the root therefore names the root
    // itself, and inside the first sub-mesh it names the parent. That sub-mesh is object 3, so
    // Le16(3) after it would attach it twice. Le16(1) names a class where an object is due, and
    // 0xFFFFFFFF is -1 as a signed count.
    std::vector<Case> cases = {
        {"itself", header + common + tags(Le16(2), 1), fw::ArchiveException::badIndex},
        {"its parent", header + common + tags(known + common + tags(Le16(2), 1), 1), fw::ArchiveException::badIndex},
        {"one already attached", header + common + tags(known + common + tags("", 0) + Le16(3), 2),
         fw::ArchiveException::badIndex},
        {"another class", header + common + tags(Le16(1), 1), fw::ArchiveException::badIndex},
        {"negative count", header + common + tags("", 0xFFFFFFFF), fw::ArchiveException::genericException},
        {"tag 35", header + common + Bytes({35, 0}), fw::ArchiveException::genericException},
    };
    // Nested far deeper than any network: refused, not a stack overflow.
    std::string deep = header;
    // The first level follows the full class header, so it leaves `known` out. Each level
    // announces one sub-mesh, which sends the reader a step deeper.
    for (int i = 0; i < 10000; ++i) deep += (i ? known : "") + common + Bytes({50}) + Le32(1);
    cases.push_back({"10,000 levels", deep, fw::ArchiveException::genericException});
    for (size_t k = 0; k < valid.size(); ++k)
        cases.push_back({"cut at " + std::to_string(k), valid.substr(0, k), fw::ArchiveException::endOfFile});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReadRecord<CMesh3Object>(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const fw::ArchiveException& e) {
            // For a cut or a wrong class any ArchiveException will do; the other cases must give
            // the exact cause. An exception of another type is not caught here and fails the test.
            if (c.name.rfind("cut", 0) != 0 && c.name != "another class") {
                EXPECT_EQ(e.m_cause, c.cause);
            }
        }
    }
}

TEST(Mesh4Chunk, NestsTheChainAndReadsItBack)
{
    Mesh4 root = Chain4();
    const std::string bytes = curve_test::Written([&](CBinOutputFile& out) { root->SaveChunk(out, nullptr); });
    // Header, the common chunk of 32 bytes, 93 bytes of fields, then the sub-mesh's chunk.
    constexpr size_t kLevel = 12 + 32 + 93;
    // The third header word is the size of the whole chunk, header and nested chunks included. A
    // level takes 12 + 32 + 93 = 137 bytes, so the root's word is 411 and the sub-meshes start at
    // 137 and 274. The two bytes before 137 are the root's sub-mesh count.
    EXPECT_EQ(bytes.substr(0, 12), Le32(5) + Le32(0) + Le32(uint32_t(bytes.size())));
    EXPECT_EQ(bytes.substr(kLevel - 2, 2), Le16(1));
    EXPECT_EQ(bytes.substr(kLevel, 8), Le32(5) + Le32(0));
    EXPECT_EQ(bytes.substr(2 * kLevel, 8), Le32(5) + Le32(0));
    EXPECT_EQ(bytes.size(), 3 * kLevel);

    Mesh4 back(new CMesh4Object());
    ASSERT_EQ(curve_test::ReadChunkFrom(bytes, *back), 1);
    // The corners have to be worked out again after the read before they can be compared.
    back->UpdateMeshPoints();
    ASSERT_EQ(back->GetRecNrOfObjects(), 3);
    for (int i = 0; i < 3; ++i) {
        int n = 0, m = 0;
        ExpectSameCorners(*back->GetDxfObject(i, &n), *root->GetDxfObject(i, &m));
    }
    EXPECT_EQ(back->GetTextSize(), 0.5f);

    // One sub-mesh: the count word sits just before its chunk.
    Mesh4 one(new CMesh4Object());
    one->AddSubObject(new CMesh4Object(0, 4.0, 0));
    const std::string pair = curve_test::Written([&](CBinOutputFile& out) { one->SaveChunk(out, nullptr); });
    const std::string head = pair.substr(0, kLevel - 2), sub = pair.substr(kLevel);
    // Rebuilds the root's chunk around a chosen tail and count and works out the outer size
    // afresh, so a mismatch can lie only in the tail or the count.
    auto outer = [&](const std::string& tail, int n) {
        std::string body = head.substr(12) + Le16(uint16_t(n)) + tail;
        return Le32(5) + Le32(0) + Le32(uint32_t(12 + body.size())) + body;
    };
    // `subs` is the number attached afterwards, even when the read fails. The chunk with id 9
    // counts towards the 2 announced but is stepped over. A size of 0 or 11 is below the 12-byte
    // header, and the last case claims one byte more than the outer chunk holds. With the header
    // cut, the first sub-mesh has already been read and stays attached.
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        int subs;
    } cases[] = {
        {"another id skipped", outer(curve_test::Chunk(9, 0, "abcd") + sub, 2), 1, 1},
        {"header cut", outer(sub + Bytes({5, 0, 0}), 2), 0, 1},
        {"size 0", outer(Le32(5) + Le32(0) + Le32(0) + sub.substr(12), 1), 0, 0},
        {"size 11", outer(Le32(5) + Le32(0) + Le32(11) + sub.substr(12), 1), 0, 0},
        {"beyond the outer chunk", outer(Le32(5) + Le32(0) + Le32(uint32_t(sub.size() + 1)) + sub.substr(12), 1), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh4 m(new CMesh4Object());
        EXPECT_EQ(curve_test::ReadChunkFrom(c.bytes, *m), c.result);
        EXPECT_EQ(m->GetNumSubObjects(), c.subs);
    }

    // Cut anywhere: no read beyond the bytes there are; a section reaching
    // past the end is the stream's seek error.
    for (size_t k = 12; k < bytes.size(); ++k) {
        Mesh4 m(new CMesh4Object());
        try {
            curve_test::ReadFrom(bytes.substr(0, k), [&](CBinInputFile& in) {
                CKZVChunk chunk;
                chunk.ReadChunkHeader(&in);
                const int result = m->ReadChunk(in, chunk);
                // Cuts start at 12, so the header is whole and only the body is short. A result of
                // 1 is accepted only if the stream has counted short reads.
                EXPECT_TRUE(result != 1 || in.GetShortReads() > 0) << k;
                return result;
            });
        } catch (const fw::FileException& e) {
            EXPECT_EQ(e.m_cause, fw::FileException::badSeek);
        }
    }

    // 10,000 levels: the file is refused.
    const std::string level = bytes.substr(12, kLevel - 14);
    std::string deep;
    // The sizes shrink by 137 a level, from 1,370,000 outside to 137 inside, so each chunk fits
    // its parent exactly and the depth is what gets the file refused.
    for (int i = 0; i < 10000; ++i)
        deep += Le32(5) + Le32(0) + Le32(uint32_t(kLevel * size_t(10000 - i))) + level + Le16(i < 9999 ? 1 : 0);
    Mesh4 m(new CMesh4Object());
    EXPECT_THROW(curve_test::ReadChunkFrom(deep, *m), fw::FileException);
}

TEST(Mesh4Record, FieldsByVersionAndDamagedRecords)
{
    Mesh4 root(new CMesh4Object());
    root->SetOffsetPoint(V2d(1, 2));
    root->SetRotationAngle(0.5);
    root->SetShowDistances(1);
    root->SetShowMeshNumber(1);
    root->SetTextSize(0.75f);
    root->SetLineColor(0x0A0B0C);
    root->AddSubObject(new CMesh4Object(3, 2.0, 1));
    // With 1 as the last argument a 16-bit word comes first that ReadObject does not expect, hence
    // the substr(2) below. With 0, as for version 111, the record is read from its first byte.
    const std::string bytes = curve_test::Written([&](CBinOutputFile& out) { root->SaveObject(out, nullptr, 105, 1); });
    const CMesh4Data& d = root->GetData();
    std::string expected = Le16(1) + Le32(0) + Le32(0) + Le16(1) + Le16(0);
    for (double s : d.m_dSide) expected += LeDouble(s);
    expected +=
        LeDouble(d.m_dDiagonal) + LeDouble(0.5) + LeDouble(1) + LeDouble(2) + Bytes({1}) + LeFloat(0.75f) + Le16(1);
    expected += Le32(0) + Le32(0) + Le16(1) + Le16(1);
    for (int i = 0; i < 4; ++i) expected += LeDouble(2.0);
    const CMeshObject* sub = root->GetSubMeshAt(0);
    expected += LeDouble(2.0 * 1.4142135623730951) + LeDouble(sub->GetRotationAngle()) +
                LeDouble(sub->GetOffsetPoint().x) + LeDouble(sub->GetOffsetPoint().y) + Bytes({1}) + LeFloat(0.75f) +
                Le16(0);
    EXPECT_EQ(bytes, expected);

    Mesh4 back(new CMesh4Object());
    // A version 105 record does not carry this setting, so the 0 must survive the read although
    // the root was saved with 1. The line colour is left out in the same way and stays 0; version
    // 111 brings both back.
    back->SetShowMeshNumber(0);
    ASSERT_EQ(curve_test::ReadFrom(bytes.substr(2), [&](CBinInputFile& in) { return back->ReadObject(in, 105); }), 1);
    EXPECT_EQ(back->GetTextSize(), 0.75f);
    EXPECT_EQ(back->GetShowDistances(), 1);
    EXPECT_EQ(back->GetShowMeshNumber(), 0);
    EXPECT_EQ(back->GetLineColor(), 0u);
    EXPECT_EQ(back->GetInsertionPos(), 2);
    ASSERT_EQ(back->GetNumSubObjects(), 1);
    back->UpdateMeshPoints();
    root->UpdateMeshPoints();
    ExpectSameCorners(*back, *root);

    // The newest record keeps everything.
    const std::string full = curve_test::Written([&](CBinOutputFile& out) { root->SaveObject(out, nullptr, 111, 0); });
    Mesh4 all(new CMesh4Object());
    curve_test::ReadFrom(full, [&](CBinInputFile& in) { return all->ReadObject(in, 111); });
    EXPECT_EQ(all->GetLineColor(), 0x0A0B0Cu);
    EXPECT_EQ(all->GetShowMeshNumber(), 1);
    EXPECT_EQ(static_cast<CMesh4Object*>(all->GetSubMeshAt(0))->GetInsertionPos(), 3);

    // Cut anywhere: a short read, never a read beyond the bytes.
    for (size_t k = 0; k < full.size(); ++k) {
        Mesh4 m(new CMesh4Object());
        uint64_t shortReads = 0;
        curve_test::ReadFrom(full.substr(0, k), [&](CBinInputFile& in) {
            m->ReadObject(in, 111);
            shortReads = in.GetShortReads();
            return 0;
        });
        // Even one missing byte at the end must count as a short read; the result of ReadObject
        // itself is not looked at.
        EXPECT_GT(shortReads, 0u) << k;
    }

    // 10,000 levels of version 100 records: refused.
    std::string level = Le16(1) + Le16(0);
    for (int i = 0; i < 5; ++i) level += LeDouble(4);
    std::string deep;
    // These records hold no size, so nesting is plain concatenation: 2 + 2 + 5 * 8 + 2 = 46 bytes
    // a level, the last word announcing one more sub-mesh until the innermost says 0.
    for (int i = 0; i < 10000; ++i) deep += level + Le16(i < 9999 ? 1 : 0);
    Mesh4 m(new CMesh4Object());
    EXPECT_THROW(curve_test::ReadFrom(deep, [&](CBinInputFile& in) { return m->ReadObject(in, 100); }),
                 fw::FileException);
}

TEST(SurveyDocument, EveryGenerationKeepsDiagramsChainsAndSubMeshLayers)
{
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder dir;
    for (const int32_t version : {0x13131442, 0x13131425, 0x13131405}) {
        SCOPED_TRACE(version);
        CDxfDraw draw;
        Layer* a = draw.GetOrCreateLayer(L"A");
        Mesh4 root = Chain4();
        root->SetLayer(a);
        draw.AddEntityImpl(root.get(), false);
        // Adding the root enters its two sub-meshes as well, so one call makes three entities.
        ASSERT_EQ(draw.GetNumEntities(), 3u);
        // With its own layer taken away, the sub-mesh must get the root's layer on the way through
        // the file.
        static_cast<CMeshObject*>(root->GetSubMeshAt(0))->SetLayer(nullptr);
        Mesh3 three(new CMesh3Object());
        three->SetLayer(a);
        three->AddSubObject(new CMesh3Object(0, 4.0));
        draw.AddEntityImpl(three.get(), false);
        static_cast<CMeshObject*>(three->GetSubMeshAt(0))->SetLayer(nullptr);
        LimitMethodValues values;
        values.m_nFlags = 0x25;
        values.m_dFirstSplinters = -6;
        values.m_Origin = V2d(3, 4);
        util::ref_ptr<CLimitMethodObject> diagram(new CLimitMethodObject());
        diagram->SetValues(values);
        draw.AddEntityImpl(diagram.get(), false);
        {
            // The block ends the life of the output file before the same path is opened for
            // reading.
            CBinOutputFile out;
            out.Open(dir.Wide("d.bin"));
            ASSERT_EQ(draw.SaveObjects(out, version), 1);
            out.Close();
        }
        CDxfDraw back;
        CBinInputFile in;
        ASSERT_TRUE(in.Open(dir.Wide("d.bin")));
        ASSERT_EQ(back.ReadObjects(in, false), 1);
        CMesh4Object* root4 = nullptr;
        CMesh3Object* root3 = nullptr;
        CLimitMethodObject* limits = nullptr;
        for (size_t i = 0; i < back.GetNumEntities(); ++i) {
            Entity* e = back.GetEntity(i);
            if (auto* l = dynamic_cast<CLimitMethodObject*>(e)) limits = l;
            // Sub-meshes are entities too and would pass the cast alone; IsTopMost picks out the
            // root.
            if (auto* m4 = dynamic_cast<CMesh4Object*>(e); m4 && m4->IsTopMost()) root4 = m4;
            if (auto* m3 = dynamic_cast<CMesh3Object*>(e); m3 && m3->IsTopMost()) root3 = m3;
        }
        ASSERT_TRUE(limits);
        EXPECT_EQ(limits->GetValues(), values);
        ASSERT_TRUE(root4);
        ASSERT_EQ(root4->GetRecNrOfObjects(), 3);
        for (int i = 0; i < 3; ++i) {
            int n = 0, m = 0;
            CMesh4Object* x = root4->GetDxfObject(i, &n);
            ExpectSameCorners(*x, *root->GetDxfObject(i, &m));
            // Older generations keep layer numbers, not names.
            ASSERT_NE(x->GetLayer(), nullptr);
            EXPECT_EQ(x->GetLayer(), root4->GetLayer());
            EXPECT_EQ(x->GetParent(), back.GetMainBlock());
        }
        // The three-point mesh has no stored form before the archive.
        if (version == 0x13131442) {
            EXPECT_EQ(root4->GetLayer(), back.GetLayer(L"A"));
            ASSERT_TRUE(root3);
            ASSERT_EQ(root3->GetNumSubObjects(), 1);
            EXPECT_EQ(root3->GetSubMeshAt(0)->GetLayer(), back.GetLayer(L"A"));
            // Three meshes of the four-point chain, two of the three-point pair and the diagram
            // make 6.
            EXPECT_EQ(back.GetNumEntities(), 6u);
        }
    }
}
