/*
 * Saves drawings to real files and reads them back, for the three ways CDxfDraw stores its
 * entities: plain records, sized chunk sections and an object archive. The version passed to the
 * save picks the way, and the tests check both the raw bytes and the drawing rebuilt from them. A
 * common fixture owns the folder and the message recorder, so a test saves, perhaps damages the
 * byte string, and reads it into a second drawing. Damaged input is held to a different rule in
 * each way: records before the damage stay, while a chunk section with a bad size or a broken
 * archive throws and leaves the target drawing as it was.
 */
#include "zeichna/document/DxfDraw.h"

#include "platform/fw/Archive.h"
#include "platform/fw/FwException.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Zeichna;
using test_support::Bytes;
using test_support::Le32;

namespace {

// A point of its own class without a section of its own: the object
// generation leaves it out and the chunk generation writes only the common
// section for it.
class Pin : public CDxfPoint {
    FW_DECLARE_DYNAMIC(Pin)

public:
    explicit Pin(float x = 0) : CDxfPoint(Tensa::Vector3f(x, 0, 0), 0.2f, StyleCross) {}
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override
    {
        return CDxfObject::SaveChunk(file, draw);
    }
};

FW_IMPLEMENT_DYNAMIC(Pin, CDxfPoint)

constexpr int32_t kNewest = 0x13131442;

// Gives each test its own folder and message recorder. Save and Read use different file names, so
// the result of a Save can be passed straight into a Read.
class Storage : public ::testing::Test {
protected:
    // Writes through the real output stream and closes it before the file is read back, so the
    // returned string holds everything that was written.
    std::string Save(const CDxfDraw& draw, int32_t version)
    {
        CBinOutputFile out;
        out.Open(dir.Wide("d.bin"));
        EXPECT_EQ(draw.SaveObjects(out, version), 1);
        out.Close();
        return test_support::ReadFile(dir.Path("d.bin"));
    }
    // Reads the bytes into the drawing; the stream position afterwards in `end`.
    int Read(CDxfDraw& draw, const std::string& bytes, bool append = false, uint64_t* end = nullptr)
    {
        test_support::WriteFile(dir.Path("r.bin"), bytes);
        CBinInputFile in;
        EXPECT_TRUE(in.Open(dir.Wide("r.bin")));
        // ReadObjects may throw. The exception then passes through this helper, and `end` keeps
        // the value the caller gave it.
        const int result = draw.ReadObjects(in, append);
        if (end) *end = in.GetPosition();
        return result;
    }
    // Adds a point at (x, 2x, 0), so x alone identifies it in later comparisons. The layer is set
    // before the point is added; with a null layer the drawing assigns its current one. The
    // drawing keeps the point, so the returned pointer is good only as long as the point stays in
    // it.
    static CDxfPoint* AddPoint(CDxfDraw& draw, float x, Layer* layer = nullptr)
    {
        auto* p = new CDxfPoint(Tensa::Vector3f(x, 2 * x, 0), 0.5f, CDxfPoint::StyleSquare);
        p->SetLayer(layer);
        draw.AddEntityImpl(p, false);
        return p;
    }
    // Lists the x of each entity in drawing order, with -1 for anything that is not a point. A Pin
    // is a point too, so its 9 would show up here if a load ever brought it back.
    static std::vector<float> Xs(const CDxfDraw& draw)
    {
        std::vector<float> xs;
        for (const auto& e : draw.GetEntities()) {
            auto* p = dynamic_cast<CDxfPoint*>(e.get());
            xs.push_back(p ? p->GetPosition().x : -1.0f);
        }
        return xs;
    }

    test_support::TempFolder dir;
    // Catches the messages shown during a test, so that they can be counted. The list grows over
    // the whole test, and loops that expect an exact number must clear it first.
    fw::ScopedRecordingMessages messages;
};

} // namespace

// Checks which version word each requested version puts into the file. 0x131313D2 and 0x131313F1
// both give 107 while 0x131313F2 gives 110, so the pairs sit on the two sides of a boundary.
// Requests that match no range, such as 5 or 0x131313D0, give 111. From 0x13131409 on the request
// itself is stored, up to the newest.
TEST_F(Storage, VersionWordsWrittenForProjectVersions)
{
    struct Case {
        int32_t requested;
        int32_t written;
    };
    const Case cases[] = {
        {0x131313D1, 103},
        {0x131313E0, 107},
        {0x131313F5, 110},
        {0x13131405, 111},
        {0x131313D0, 111},
        {5, 111},
        {0x131313D2, 107},
        {0x131313F1, 107},
        {0x131313F2, 110},
        {0x131313FF, 110},
        {0x13131400, 111},
        {0x13131408, 111},
        {0x13131409, 0x13131409},
        {0x13131410, 0x13131410},
        {0x13131425, 0x13131425},
        {kNewest, kNewest},
        // Beyond the newest: stored as the newest, which the reader accepts.
        {0x13131443, kNewest},
    };
    CDxfDraw draw;
    AddPoint(draw, 1);
    for (const Case& c : cases) {
        const std::string bytes = Save(draw, c.requested);
        // The file opens with two 32-bit words, the version and a count, so a shorter one cannot
        // be valid.
        ASSERT_GE(bytes.size(), 8u);
        EXPECT_EQ(bytes.substr(0, 4), Le32(c.written)) << std::hex << c.requested;
        CDxfDraw back;
        EXPECT_EQ(Read(back, bytes), 1) << std::hex << c.requested;
        EXPECT_EQ(Xs(back), std::vector<float>{1.0f}) << std::hex << c.requested;
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

// The reader is stricter than the writer: 0x13131408 and 0x13131443 may be requested when saving,
// but as stored words they are refused. Refusal comes before the drawing is emptied, so the point
// at 5 survives although append is false.
TEST_F(Storage, WrongVersionWordsAreRefusedAndNothingElseRead)
{
    for (int32_t word : {99, 112, 0x13131408, 0x13131443, -1}) {
        CDxfDraw draw;
        AddPoint(draw, 5);
        messages.service.shown.clear();
        uint64_t end = 0;
        EXPECT_EQ(Read(draw, Le32(word) + Le32(1) + Bytes({6, 0}), false, &end), 0);
        // Only the four bytes of the version word were consumed; the count and the record behind
        // it were not touched.
        EXPECT_EQ(end, 4u);
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, L"** Error in CDxfDraw::ReadObjects: wrong file version\n");
        EXPECT_EQ(Xs(draw), std::vector<float>{5.0f});
    }
    CDxfDraw draw;
    EXPECT_EQ(Read(draw, Bytes({0x0A, 0})), 0); // not even a version word
}

// Follows three entities through the record form. Pin has no record of its own and is dropped, so
// the count is 2, and the points come back with group, colour and style but without their layer.
TEST_F(Storage, ObjectGenerationKeepsItsSixClassesAndRebuildsLayers)
{
    CDxfDraw draw;
    Layer* walls = draw.GetOrCreateLayer(L"Walls");
    AddPoint(draw, 1, walls);
    draw.AddEntityImpl(new Pin(9), false);
    CDxfPoint* p = AddPoint(draw, 2);
    p->SetGroupNr(12);
    p->SetColor(0x00112233);

    const std::string bytes = Save(draw, 0x13131410);
    EXPECT_EQ(bytes.substr(4, 4), Le32(2)); // records, not entities
    // A record starts with a 16-bit class word, low byte first. Here it is 6, for a point.
    EXPECT_EQ(bytes.substr(8, 2), Bytes({6, 0}));

    CDxfDraw back;
    // The layer exists in the target before the load, which shows that the point misses it because
    // the record holds no name, not because the layer is absent.
    back.GetOrCreateLayer(L"Walls");
    ASSERT_EQ(Read(back, bytes), 1);
    EXPECT_EQ(Xs(back), (std::vector<float>{1.0f, 2.0f}));
    // The records carry the legacy layer number only: layer "0" for both.
    EXPECT_EQ(back.GetEntity(0)->GetLayer(), back.GetDefaultLayer());
    auto* q = static_cast<CDxfPoint*>(back.GetEntity(1));
    EXPECT_EQ(q->GetGroupNr(), 12);
    EXPECT_EQ(q->GetColor(), 0x00112233u);
    EXPECT_EQ(q->GetPointStyle(), CDxfPoint::StyleSquare);
    EXPECT_EQ(q->GetLinetype(), back.GetByLayerLinetype());
}

// Records carry no length, so the reader cannot step over one it does not know. It stops there,
// shows one message and returns 0, but keeps what it has read.
TEST_F(Storage, ObjectGenerationStopsAtTheFirstUnknownWordOrCutRecord)
{
    CDxfDraw one;
    AddPoint(one, 1);
    const std::string saved = Save(one, 0x13131410);
    // Skips the version and count words, leaving exactly one point record to build other bodies
    // from.
    const std::string record = saved.substr(8);

    // Two known records around an unknown one: reading stops at it.
    CDxfDraw draw;
    // The second good record lies behind the unknown word 9 and must not be loaded, although the
    // count of 3 covers it.
    const std::string body = record + Bytes({9, 0}) + record;
    EXPECT_EQ(Read(draw, Le32(0x13131410) + Le32(3) + body), 0);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Unknown DXF Object found");
    EXPECT_EQ(Xs(draw), std::vector<float>{1.0f});

    // A record that ends early is dropped the same way.
    struct Damage {
        int32_t count;
        std::string body;
        size_t kept;
    };
    // In turn: a second record three bytes short, half a class word, a count larger than the data,
    // and a huge count. The last must end with the data after two records instead of following the
    // count.
    const Damage damages[] = {
        {2, record + record.substr(0, record.size() - 3), 1},
        {1, Bytes({6}), 0},
        {3, record, 1},
        {0x7FFFFFFF, record + record, 2},
    };
    for (const Damage& d : damages) {
        CDxfDraw target;
        messages.service.shown.clear();
        EXPECT_EQ(Read(target, Le32(0x13131410) + Le32(d.count) + d.body), 0);
        EXPECT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(target.GetNumEntities(), d.kept);
    }
}

// Chunk files count every entity, so Pin raises the count to 3 here, where the record form gave 2.
// Its section holds only the common part and yields no entity on reading, so just 1 and 3 return.
TEST_F(Storage, ChunkGenerationLosesCommonSectionsAndRebuildsLayers)
{
    CDxfDraw draw;
    Layer* walls = draw.GetOrCreateLayer(L"Walls"); // index 1
    AddPoint(draw, 1, walls);
    draw.AddEntityImpl(new Pin(9), false);
    AddPoint(draw, 3);

    const std::string bytes = Save(draw, 0x13131425);
    EXPECT_EQ(bytes.substr(0, 8), Le32(0x13131425) + Le32(3));
    CDxfDraw back;
    ASSERT_EQ(Read(back, bytes), 1);
    EXPECT_EQ(Xs(back), (std::vector<float>{1.0f, 3.0f}));
    // The stored layer index 1 is read as legacy number 1: the layer named 2.
    EXPECT_EQ(back.GetEntity(0)->GetLayer()->GetName(), L"2");
    EXPECT_EQ(back.GetEntity(1)->GetLayer(), back.GetDefaultLayer());

    // A missing header ends reading with what was read.
    CDxfDraw cut;
    // The two header words take 8 bytes and the first point's section 64. Five bytes more end
    // inside the header of the second section.
    const size_t firstSection = 8 + 64;
    // A file that ends there counts as finished: the result is 1, no message is shown, and the
    // first point stays.
    EXPECT_EQ(Read(cut, bytes.substr(0, firstSection + 5)), 1);
    EXPECT_EQ(Xs(cut), std::vector<float>{1.0f});
    EXPECT_TRUE(messages.service.shown.empty());
}

// Puts two wrong sizes into the second section, one running past the end of the file and one too
// small. Both raise badSeek, and the first point, already read by then, must not reach the
// drawing.
TEST_F(Storage, ChunkSizesPastTheEndLoadNothing)
{
    CDxfDraw draw;
    Layer* walls = draw.GetOrCreateLayer(L"Walls");
    AddPoint(draw, 1, walls);
    AddPoint(draw, 3, walls);
    std::string bytes = Save(draw, 0x13131425);
    const std::string good = bytes;
    bytes.replace(8 + 64 + 8, 4, Le32(1000)); // the second section's size
    std::string tiny = good;
    // The size field stands 8 bytes into a section. A point's whole section takes 64 bytes here,
    // so 5 cannot be its size.
    tiny.replace(8 + 64 + 8, 4, Le32(5));
    for (const std::string& damaged : {bytes, tiny}) {
        CDxfDraw target;
        AddPoint(target, 7);
        // Written as try and catch because the cause inside the exception is checked too; without
        // an exception the test fails explicitly.
        try {
            Read(target, damaged);
            ADD_FAILURE() << "no exception";
        } catch (const fw::FileException& e) {
            EXPECT_EQ(e.m_cause, fw::FileException::badSeek);
        }
        EXPECT_EQ(Xs(target), std::vector<float>{7.0f});
        EXPECT_EQ(target.GetNumLayers(), 1u); // the layer "2" made for the first point is gone again
    }
}

// Loads an archive into a drawing that already has a point, a layer and a scale of its own.
// Without append the linetype, layer and block tables are exchanged whole, so the accessors for
// the fixed linetypes, the default layer and the main block must lead into the new tables
// afterwards.
TEST_F(Storage, ArchiveGenerationReplacesTheTables)
{
    CDxfDraw draw;
    util::ref_ptr<Linetype> dashed(new Linetype(L"Dashed"));
    // These values are exact in binary, so the pattern can be compared with plain equality after
    // the round trip.
    const double pattern[] = {0.5, -0.25, 0.0, -0.125};
    dashed->SetPattern(pattern, 4);
    draw.AddLinetype(dashed.get());
    Layer* walls = draw.GetOrCreateLayer(L"Walls");
    walls->SetLinetype(dashed.get());
    AddPoint(draw, 1, walls);
    AddPoint(draw, 2);
    draw.SetLinetypeScale(2.5);

    const std::string bytes = Save(draw, kNewest);
    EXPECT_EQ(bytes.substr(0, 8), Le32(kNewest) + Le32(2));

    CDxfDraw back;
    AddPoint(back, 9);
    back.GetOrCreateLayer(L"Old");
    back.SetLinetypeScaleForNewObjects(4);
    ASSERT_EQ(Read(back, bytes), 1);
    EXPECT_EQ(Xs(back), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(back.GetLayer(L"Old"), nullptr);
    ASSERT_NE(back.GetLayer(L"Walls"), nullptr);
    EXPECT_EQ(back.GetEntity(0)->GetLayer(), back.GetLayer(L"Walls"));
    Linetype* readDashed = back.GetLinetype(L"Dashed");
    ASSERT_NE(readDashed, nullptr);
    ASSERT_EQ(readDashed->GetPattern().Size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(readDashed->GetPattern()[i], pattern[i]);
    // The layer must point at the very linetype found in the table, not at a second one of the
    // same name.
    EXPECT_EQ(back.GetLayer(L"Walls")->GetLinetype(), readDashed);
    EXPECT_EQ(back.GetDefaultLinetype()->GetName(), L"Continuous");
    EXPECT_EQ(back.GetByBlockLinetype()->GetName(), L"ByBlock");
    EXPECT_EQ(back.GetLinetypeScale(), 2.5);
    EXPECT_EQ(back.GetLinetypeScaleForNewObjects(), 4.0); // no tag: kept
    EXPECT_EQ(back.GetMainBlock()->GetName(), L"ENTITIES");
    EXPECT_TRUE(back.GetEntity(0)->IsLive());
    // Entities added afterwards go to the new main block.
    AddPoint(back, 5);
    EXPECT_EQ(back.GetNumEntities(), 3u);
}

// A scale is written behind the tables as a tag and a double, and only when it differs from 1.0.
// Version 0x13131431 has no tags at all, so the saved scale of 3 is lost and the reader's own 7
// stays.
TEST_F(Storage, ArchiveScaleTagsByVersion)
{
    CDxfDraw draw;
    const std::string plain = Save(draw, kNewest);
    EXPECT_EQ(plain.back(), '\0'); // both scales 1.0: the end tag alone
    draw.SetLinetypeScale(3);
    const std::string untagged = Save(draw, 0x13131431);
    CDxfDraw back;
    back.SetLinetypeScale(7);
    ASSERT_EQ(Read(back, untagged), 1);
    EXPECT_EQ(back.GetLinetypeScale(), 7.0);
    // Only one scale differs from 1.0, so the newer form is longer by 1 + 8 + 1 = 10 bytes.
    EXPECT_EQ(Save(back, 0x13131432).size(), Save(back, 0x13131431).size() + 10); // tag, double, end tag
}

// The same drawing is saved as two archive versions. At 0x13131435 the entity's layer is lost and
// it lands on layer "0"; at 0x13131440 the link to "Walls" survives. The second load replaces the
// first in the same target.
TEST_F(Storage, OldArchivesTakeLayersFromLegacyNumbers)
{
    CDxfDraw draw;
    Layer* walls = draw.GetOrCreateLayer(L"Walls");
    AddPoint(draw, 1, walls);
    CDxfDraw back;
    ASSERT_EQ(Read(back, Save(draw, 0x13131435)), 1);
    EXPECT_EQ(back.GetEntity(0)->GetLayer(), back.GetDefaultLayer());
    ASSERT_EQ(Read(back, Save(draw, 0x13131440)), 1);
    EXPECT_EQ(back.GetEntity(0)->GetLayer()->GetName(), L"Walls");
}

// An archive load must be all or nothing. Each damaged file throws, and the target must still hold
// the same point and layer objects, compared by address, and its own scale of 1.0 instead of the
// stored 2.
TEST_F(Storage, DamagedArchivesRaiseAndChangeNothing)
{
    CDxfDraw draw;
    AddPoint(draw, 1, draw.GetOrCreateLayer(L"Walls"));
    draw.SetLinetypeScale(2);
    const std::string good = Save(draw, kNewest);

    // Archives written by hand: the header words, then the objects.
    auto handMade = [&](const std::function<void(fw::CArchive&)>& write) {
        CBinOutputFile out;
        out.Open(dir.Wide("h.bin"));
        out.lWrite(kNewest);
        out.lWrite(0);
        {
            // The archive writes through `out`, so it has to be closed and gone before the stream
            // is closed.
            fw::CArchive ar(&out, fw::CArchive::store);
            write(ar);
            ar.Close();
        }
        out.Close();
        return test_support::ReadFile(dir.Path("h.bin"));
    };
    // The tables are expected in the order linetypes, layers, blocks. A layer stands where the
    // block table belongs, and since it was already written with the layers, only a reference to
    // it is stored.
    const std::string wrongClass = handMade([&](fw::CArchive& ar) {
        ar.WriteObject(draw.GetLinetypes());
        ar.WriteObject(draw.GetLayers());
        ar.WriteObject(draw.GetDefaultLayer()); // a back-reference to a layer
    });
    const std::string beyondMap = handMade([&](fw::CArchive& ar) {
        ar.WriteObject(draw.GetLinetypes());
        ar.WriteObject(draw.GetLayers());
        // An object reference far beyond the few objects this archive holds.
        ar << static_cast<uint16_t>(0x7000);
    });
    // The same empty table fills all three places. The class is right, but there is no fixed
    // linetype, no layer "0" and no main block in it.
    const std::string noTables = handMade([&](fw::CArchive& ar) {
        SymbolTable empty;
        ar.WriteObject(&empty);
        ar.WriteObject(&empty);
        ar.WriteObject(&empty);
        ar << static_cast<uint8_t>(0);
    });
    std::string unknownTag = good;
    // The last byte is the end tag behind the scales; 9 is not a tag the reader knows.
    unknownTag.back() = 9;

    // The first three are cut near the end, two bytes into the archive, and in the middle of the
    // count word.
    for (const std::string& damaged : {good.substr(0, good.size() - 20), good.substr(0, 10), good.substr(0, 6),
                                       wrongClass, beyondMap, noTables, unknownTag}) {
        CDxfDraw target;
        CDxfPoint* mine = AddPoint(target, 7);
        Layer* old = target.GetOrCreateLayer(L"Old");
        EXPECT_THROW(Read(target, damaged), fw::ArchiveException);
        EXPECT_EQ(Xs(target), std::vector<float>{7.0f});
        EXPECT_EQ(target.GetLayer(L"Old"), old);
        EXPECT_EQ(target.GetEntity(0), mine);
        EXPECT_EQ(target.GetLinetypeScale(), 1.0);
    }
}

// A NaN or an infinity in place of a stored coordinate, radius or scale:
// the record, section or archive that holds it is refused. Records are read
// one after another, so those before it stay; the later generations load
// nothing.
TEST_F(Storage, NumbersThatAreNotFiniteAreRefusedInEveryGeneration)
{
    CDxfDraw draw;
    // The marked values are unusual and exact in binary, so a search for their bytes finds the
    // stored number and nothing else.
    AddPoint(draw, 1234.5f);
    const Tensa::Vector3f path[2] = {{3210.5f, 0, 0}, {1, 1, 0}};
    draw.AddEntityImpl(new CDxfLine(path, 2, false), false);
    draw.AddEntityImpl(new CDxfCircle(Tensa::Vector3f(0, 0, 0), 4321.25f, Tensa::Vector3f(0, 0, 1), 0), false);
    draw.SetLinetypeScale(2.5);
    // Takes the bytes as they lie in memory. They match the file only on a machine that stores the
    // low byte first, as the file does.
    const auto bytesOf = [](auto v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
    const std::string floats[] = {bytesOf(1234.5f), bytesOf(3210.5f), bytesOf(4321.25f)};
    const float badFloats[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
    // 0x13131420 and 0x13131421 stand on the two sides of the stricter check at the end of the
    // loop: from the second on, nothing at all may have been loaded.
    for (int32_t version : {100, 111, 0x13131409, 0x13131420, 0x13131421, 0x13131430, 0x13131431, kNewest}) {
        const std::string good = Save(draw, version);
        std::vector<std::string> damaged;
        for (const std::string& marker : floats)
            if (const size_t at = good.find(marker); at != std::string::npos)
                for (float bad : badFloats) damaged.push_back(std::string(good).replace(at, 4, bytesOf(bad)));
        // The scale is found only in versions that store it, so this case is missing for the older
        // ones.
        if (const size_t at = good.find(bytesOf(2.5)); at != std::string::npos)
            damaged.push_back(std::string(good).replace(at, 8, bytesOf(std::numeric_limits<double>::infinity())));
        // Three bad values per marker found: at least one marker must be in the file, or the loop
        // below would test nothing.
        ASSERT_GE(damaged.size(), 3u) << std::hex << version;
        for (size_t i = 0; i < damaged.size(); ++i) {
            SCOPED_TRACE(testing::Message() << std::hex << version << " case " << std::dec << i);
            CDxfDraw target;
            AddPoint(target, 7);
            int result = 0;
            try {
                result = Read(target, damaged[i]);
            } catch (const fw::Exception&) {
                // Some generations report damage by returning 0, others by throwing. Either is
                // accepted, only success is not.
                result = -1;
            }
            EXPECT_NE(result, 1);
            // Whatever older versions kept must have finite bounds, which shows that no bad number
            // slipped into an entity.
            for (const auto& e : target.GetEntities()) {
                const Tensa::AxisAlignedBox3f& b = e->GetBounds();
                for (float v : {b.minimum.x, b.minimum.y, b.maximum.x, b.maximum.y}) EXPECT_TRUE(std::isfinite(v));
            }
            if (version >= 0x13131421) {
                EXPECT_EQ(Xs(target), std::vector<float>{7.0f});
                EXPECT_EQ(target.GetLinetypeScale(), 1.0);
            }
        }
    }
}

// Entities join their layer's chain as they are read: a stream cut anywhere
// in the list must leave nothing linked to what the failed load made.
TEST_F(Storage, ArchivesCutAnywhereChangeNothingAndWholeOnesLinkEveryEntity)
{
    CDxfDraw draw;
    Layer* walls = draw.GetOrCreateLayer(L"Walls");
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) AddPoint(draw, x, walls);
    const std::string good = Save(draw, kNewest);

    CDxfDraw back;
    ASSERT_EQ(Read(back, good), 1);
    // Walks the layer's own chain instead of the entity list; both must reach the same four
    // points.
    std::vector<float> chain;
    for (const Entity* e = back.GetLayer(L"Walls")->GetFirstEntity(); e; e = e->GetNextOnLayer())
        chain.push_back(static_cast<const CDxfPoint*>(e)->GetPosition().x);
    // Each entity goes to the front of its layer's chain.
    EXPECT_EQ(chain, (std::vector<float>{4.0f, 3.0f, 2.0f, 1.0f}));

    // Starts behind the two header words and tries every shorter length, down to a file that lacks
    // only its last byte, the end tag. Even that one must throw.
    for (size_t cut = 8; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        CDxfDraw target;
        CDxfPoint* mine = AddPoint(target, 7);
        EXPECT_THROW(Read(target, good.substr(0, cut)), fw::ArchiveException);
        EXPECT_EQ(Xs(target), std::vector<float>{7.0f});
        EXPECT_EQ(target.GetEntity(0), mine);
        EXPECT_EQ(target.GetLayer(L"Walls"), nullptr);
    }
}

// With append the tables are merged by name: "Own" stays, "Walls" is added, and the entity read
// goes behind the existing one. The main block from the file is not added as a second block, so
// the count remains 1.
TEST_F(Storage, ArchiveAppendKeepsTheDrawingAndAddsWhatWasRead)
{
    CDxfDraw file;
    AddPoint(file, 1, file.GetOrCreateLayer(L"Walls"));
    const std::string bytes = Save(file, kNewest);

    CDxfDraw draw;
    AddPoint(draw, 9, draw.GetOrCreateLayer(L"Own"));
    ASSERT_EQ(Read(draw, bytes, true), 1);
    EXPECT_EQ(Xs(draw), (std::vector<float>{9.0f, 1.0f}));
    ASSERT_NE(draw.GetLayer(L"Own"), nullptr);
    EXPECT_EQ(draw.GetEntity(1)->GetLayer(), draw.GetLayer(L"Walls"));
    EXPECT_EQ(draw.GetNumBlocks(), 1u);
}

// The copy constructor with true takes only the selected entities, while assignment takes all of
// them and drops what the target had: 2 entities, not 3. Copies are new objects that lie on the
// copy's own layers, and the selection itself is not carried over.
TEST(DxfDrawCopy, CopiesEntitiesStateAndScales)
{
    CDxfDraw source;
    source.m_nState = 2;
    source.SetLinetypeScale(4);
    auto* a = new CDxfPoint(Tensa::Vector3f(1, 0, 0), 0.2f, CDxfPoint::StyleCross);
    a->SetLayer(source.GetOrCreateLayer(L"Walls"));
    source.AddEntityImpl(a, true);
    source.AddEntityImpl(new CDxfPoint(Tensa::Vector3f(2, 0, 0), 0.2f, CDxfPoint::StyleCross), false);

    CDxfDraw selected(source, true);
    EXPECT_EQ(selected.m_nState, 2);
    EXPECT_EQ(selected.GetLinetypeScale(), 4.0);
    ASSERT_EQ(selected.GetNumEntities(), 1u);
    EXPECT_EQ(selected.GetEntity(0)->GetLayer(), selected.GetLayer(L"Walls"));
    EXPECT_NE(selected.GetEntity(0), a);

    CDxfDraw all;
    all.AddEntityImpl(new CDxfPoint, false);
    all = source;
    EXPECT_EQ(all.GetNumEntities(), 2u);
    EXPECT_FALSE(all.HasSelection());
}

TEST_F(Storage, LinksToObjectsOutsideTheTablesReadAreRepaired)
{
    // A linetype or layer that only the archive holds goes when it closes:
    // its users take the table's "Continuous" or first layer instead.
    CDxfDraw strayLinetype;
    util::ref_ptr<Linetype> loose(new Linetype(L"Loose"));
    const double dashes[] = {0.5, -0.5};
    loose->SetPattern(dashes, 2);
    Layer* walls = strayLinetype.GetOrCreateLayer(L"Walls");
    walls->SetLinetype(loose.get());
    AddPoint(strayLinetype, 1, walls);

    CDxfDraw strayLayer;
    util::ref_ptr<Layer> outside(new Layer(L"Outside"));
    AddPoint(strayLayer, 2, outside.get());

    CDxfDraw strayEntityLinetype;
    AddPoint(strayEntityLinetype, 3)->SetLinetype(loose.get());

    const std::string files[] = {Save(strayLinetype, kNewest), Save(strayLayer, kNewest),
                                 Save(strayEntityLinetype, kNewest)};
    // Locals are destroyed in reverse order, so `outside` is released before strayLayer, whose
    // point lies on it. Emptying the drawings first leaves no entity linked at that moment.
    strayEntityLinetype.GetMainBlock()->RemoveAllEntities();
    strayLayer.GetMainBlock()->RemoveAllEntities();
    strayLinetype.GetMainBlock()->RemoveAllEntities();

    {
        CDxfDraw back;
        ASSERT_EQ(Read(back, files[0]), 1);
        EXPECT_EQ(back.GetLinetype(L"Loose"), nullptr);
        ASSERT_NE(back.GetLayer(L"Walls"), nullptr);
        EXPECT_EQ(back.GetLayer(L"Walls")->GetLinetype(), back.GetDefaultLinetype());
        // The repair must also enter the layer in the linetype's chain of users; setting the
        // pointer alone would leave the two sides different.
        EXPECT_EQ(back.GetDefaultLinetype()->GetFirstLayer(), back.GetLayer(L"Walls"));
        EXPECT_EQ(back.GetEntity(0)->GetLayer(), back.GetLayer(L"Walls"));
    }
    {
        CDxfDraw back;
        ASSERT_EQ(Read(back, files[1]), 1);
        EXPECT_EQ(Xs(back), std::vector<float>{2.0f});
        EXPECT_EQ(back.GetEntity(0)->GetLayer(), back.GetDefaultLayer());
        EXPECT_EQ(back.GetDefaultLayer()->GetFirstEntity(), back.GetEntity(0));
        EXPECT_EQ(back.GetNumLayers(), 1u);
    }
    {
        CDxfDraw back;
        ASSERT_EQ(Read(back, files[2]), 1);
        EXPECT_EQ(back.GetEntity(0)->GetLinetype(), back.GetDefaultLinetype());
        EXPECT_EQ(back.GetNumLinetypes(), 3u);
    }
    {
        CDxfDraw draw;
        AddPoint(draw, 7);
        ASSERT_EQ(Read(draw, files[0], true), 1);
        EXPECT_EQ(Xs(draw), (std::vector<float>{7.0f, 1.0f}));
        EXPECT_EQ(draw.GetLayer(L"Walls")->GetLinetype(), draw.GetDefaultLinetype());
        EXPECT_EQ(draw.GetNumLinetypes(), 3u);
    }

    // A block among the linetypes is refused, and so is a file whose block
    // table ends badly after its entities went live on a loose layer or
    // linetype: nothing of it stays.
    const std::string blockAsLinetype = [&] {
        CBinOutputFile out;
        out.Open(dir.Wide("h.bin"));
        out.lWrite(kNewest);
        out.lWrite(0);
        {
            CDxfDraw source;
            AddPoint(source, 4);
            // A separate table holds the source's linetypes plus its main block, an object of the
            // wrong class. The source's own table is not changed.
            util::ref_ptr<SymbolTable> linetypes(new SymbolTable);
            for (const auto& item : source.GetLinetypes()->GetItems()) linetypes->InsertItem(99, item.get());
            linetypes->InsertItem(99, source.GetMainBlock());
            fw::CArchive ar(&out, fw::CArchive::store);
            ar.WriteObject(linetypes.get());
            ar.WriteObject(source.GetLayers());
            ar.WriteObject(source.GetBlocks());
            ar << static_cast<uint8_t>(0);
            ar.Close();
        }
        out.Close();
        return test_support::ReadFile(dir.Path("h.bin"));
    }();
    // Both scales are 1.0 in these files, so the last byte is the end tag alone and the byte
    // before it still belongs to the block table. The argument is a copy, which leaves `files`
    // intact.
    const auto badTableEnd = [](std::string bytes) {
        bytes[bytes.size() - 2] = 9;
        return bytes;
    };
    for (const std::string& damaged :
         {blockAsLinetype, badTableEnd(files[0]), badTableEnd(files[1]), badTableEnd(files[2])}) {
        // Both ways of loading are tried, because append works on a drawing whose own tables must
        // come through unchanged.
        for (bool append : {false, true}) {
            CDxfDraw target;
            CDxfPoint* mine = AddPoint(target, 7);
            EXPECT_THROW(Read(target, damaged, append), fw::ArchiveException);
            EXPECT_EQ(Xs(target), std::vector<float>{7.0f});
            EXPECT_EQ(target.GetEntity(0), mine);
            EXPECT_EQ(target.GetNumLayers(), 1u);
            EXPECT_EQ(target.GetNumLinetypes(), 3u);
        }
    }
}

// A block that contains itself would never finish drawing. Loading removes the reference inside A
// and shows one message, but the reference in the main block is no loop and has to stay. The file
// without a loop must load unchanged and without a message.
TEST_F(Storage, ArchiveLoadBreaksLoopsOfBlocksAndOnlyThen)
{
    // Block A shows a point and itself; the main block shows A.
    const auto drawing = [&](bool loop) {
        CDxfDraw source;
        util::ref_ptr<Block> a(new Block(L"A"));
        source.AddBlock(a.get());
        a->AddEntity(new CDxfPoint(Tensa::Vector3f(1, 0, 0), 0.5f, CDxfPoint::StyleSquare));
        const Tensa::Vector3d up(0, 0, 1);
        if (loop) a->AddEntity(new BlockRef(a.get(), Tensa::Vector3d(5, 0, 0), up, 0, 1, 1, 1));
        source.AddEntityImpl(new BlockRef(a.get(), Tensa::Vector3d::ZERO, up, 0, 1, 1, 1), false);
        const std::string bytes = Save(source, kNewest);
        // The loop holds A: it is broken by hand before the drawing goes.
        if (loop) a->RemoveEntity(a->GetNumEntities() - 1);
        return bytes;
    };
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        messages.service.shown.clear();
        CDxfDraw back;
        ASSERT_EQ(Read(back, drawing(loop)), 1);
        Block* a = back.GetBlock(L"A");
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->GetNumEntities(), 1u);
        EXPECT_NE(dynamic_cast<CDxfPoint*>(a->GetEntity(0)), nullptr);
        ASSERT_EQ(back.GetNumEntities(), 1u);
        auto* ref = dynamic_cast<BlockRef*>(back.GetEntity(0));
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->GetBlock(), a);
        EXPECT_EQ(messages.service.shown.size(), loop ? 1u : 0u);
    }
}
