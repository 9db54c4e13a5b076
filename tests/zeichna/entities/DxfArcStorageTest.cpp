/*
 * Checks how arcs are stored and read in three forms, the binary chunk, the tagged archive record
 * and the older project record, and how they are turned into DXF output objects. Expected bytes
 * are put together by hand from small helpers, so a change of field order, width or version shows
 * up as a difference. Reading is tried on good data first and then on damaged data, where a failed
 * read must leave a prepared arc as it was. The chunk and project readers report failure by
 * returning 0, the archive by an exception.
 */
#include "platform/tensa/AffineTransformation3.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfOutCurveObjects.h"

#include "tests/zeichna/entities/CurveStorageSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace Zeichna;
using curve_test::Chunk;
using curve_test::CommonChunkV0;
using curve_test::Floats;
using curve_test::LeDouble;
using symbol_test::Bytes;
using symbol_test::Le32;
using symbol_test::LeFloat;
using symbol_test::Load;
using symbol_test::Store;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Centre and normal have defaults here; the centre is meant in the arc's own system, which matters
// once the normal is not the z axis.
util::ref_ptr<CDxfArc> Arc(float r, double start, double end, V3f centre = V3f(0, 0, 0), V3f normal = V3f(0, 0, 1))
{
    return util::ref_ptr<CDxfArc>(new CDxfArc(centre, r, start, end, normal, 0));
}

std::string ChunkOf(const CDxfArc& arc)
{
    return curve_test::Written([&](CBinOutputFile& out) { arc.SaveChunk(out, nullptr); });
}

// Fields a failed read must leave as they were.
void ExpectUntouched(const CDxfArc& arc)
{
    EXPECT_EQ(arc.GetCenter(), V3f(7, 8, 9));
    EXPECT_EQ(arc.GetRadius(), 4.0f);
    EXPECT_EQ(arc.GetStartAngle(), 0.25);
    EXPECT_FALSE(arc.IsEllipse());
}

} // namespace

TEST(DxfArcStorage, ChunkTwelveAsWrittenAndRead)
{
    auto arc = Arc(2, 0.5, 1.5, V3f(1, 2, 3), V3f(0, 0, -1));
    arc->SetColor(0x00112233);
    arc->SetStyle(0x0105);
    arc->SetThickness(0.75f);
    const Tensa::Ellipse2f e(V2f(1, 2), V2f(0, 1), V2f(-1, 0), 2, 0.5f);
    arc->SetEllipse(&e);
    const std::string bytes = ChunkOf(*arc);
    // 12 bytes of header, 32 of the common part and 85 of the arc's own: 16 for centre and radius,
    // 16 for two double angles, 8 for colour and style, 20 for five floats, 1 for the flag and 24
    // for the ellipse.
    ASSERT_EQ(bytes.size(), 12u + 32 + 85);
    EXPECT_EQ(bytes.substr(0, 12), Le32(12) + Le32(6) + Le32(static_cast<uint32_t>(bytes.size())));
    const std::string body = Floats({1, 2, 3, 2}) + LeDouble(0.5) + LeDouble(1.5) + Le32(0x00112233) + Le32(0x0105) +
                             Floats({0.6f, 0, 0, -1, 0.75f}) + Bytes({1}) + Floats({0, 1, -1, 0, 2, 0.5f});
    // The arc's own part begins at 12 + 32 = 44. After the flag come two axes and two radii but no
    // ellipse centre; the one read back below, (1, 2), agrees with the arc's centre.
    EXPECT_EQ(bytes.substr(44), body);

    util::ref_ptr<CDxfArc> back(new CDxfArc);
    ASSERT_EQ(curve_test::ReadChunkFrom(bytes, *back), 1);
    EXPECT_EQ(back->GetCenter(), V3f(1, 2, 3));
    EXPECT_EQ(back->GetStartAngle(), 0.5);
    EXPECT_EQ(back->GetColor(), 0x00112233u);
    EXPECT_EQ(back->GetStyle(), 0x0105);
    EXPECT_EQ(back->GetNormal(), V3f(0, 0, -1));
    ASSERT_TRUE(back->IsEllipse());
    EXPECT_EQ(back->GetEllipse()->center, V2f(1, 2));
    EXPECT_EQ(back->GetEllipse()->radius[1], 0.5f);
}

TEST(DxfArcStorage, OlderChunksAndDamagedOnes)
{
    // Version 3: the colour words, float angles, no ellipse flag.
    const std::string v3 = Chunk(12, 3,
                                 CommonChunkV0() + Le32(0x0544) + Le32(0x5566) + Floats({1, 2, 0, 5, 0.5f, 2}) +
                                     Le32(0x00AABBCC) + Le32(7) + Floats({0.3f, 0, 0, 1, 0}));
    util::ref_ptr<CDxfArc> arc(new CDxfArc);
    // The colour stands twice in this version, in the two words and again as a full value after
    // the angles. The full value, 0x00AABBCC, is the one that must come out.
    ASSERT_EQ(curve_test::ReadChunkFrom(v3, *arc), 1);
    EXPECT_FALSE(arc->IsEllipse());
    EXPECT_EQ(arc->GetRadius(), 5.0f);
    EXPECT_EQ(arc->GetEndAngle(), 2.0);
    EXPECT_EQ(arc->GetColor(), 0x00AABBCCu);
    EXPECT_EQ(arc->GetGroupNr(), 3);
    EXPECT_EQ(arc->GetDimTextHeight(), 0.3f);
    // Arrow length and widths have no place in the body built above, so these are the values a new
    // arc starts with.
    EXPECT_EQ(arc->GetDimArrowLength(), 0.01f);
    EXPECT_EQ(arc->GetLeftWidth(), 0.0f);
    EXPECT_EQ(arc->GetRightWidth(), 0.0f);

    // Version 4 with the flag 0 likewise.
    const std::string v4 = Chunk(12, 4,
                                 CommonChunkV0() + Le32(0) + Le32(0) + Floats({1, 2, 0, 5, 0.5f, 2}) + Le32(0) +
                                     Le32(0) + Floats({0.3f, 0, 0, 1, 0}) + Bytes({0}));
    util::ref_ptr<CDxfArc> four(new CDxfArc);
    ASSERT_EQ(curve_test::ReadChunkFrom(v4, *four), 1);
    EXPECT_FALSE(four->IsEllipse());

    // Cut short, or an ellipse flag without its numbers: nothing of the arc's own.
    const std::string good = ChunkOf(*Arc(1, 0, 1));
    std::string flagged = good;
    // For a circular arc the flag is the last byte, so setting it to 1 promises 24 bytes that do
    // not follow.
    flagged.back() = 1;
    flagged.replace(8, 4, Le32(static_cast<uint32_t>(flagged.size())));
    // Nine bytes are the flag, the thickness and the last part of the normal. The size in the
    // header is rewritten to match, so the damage can be noticed by the missing fields but not by
    // a wrong size.
    std::string shortChunk = good.substr(0, good.size() - 9);
    shortChunk.replace(8, 4, Le32(static_cast<uint32_t>(shortChunk.size())));
    // The third case keeps its header size of 105 but ends after 60 bytes. These hold the header,
    // the common part and just centre and radius, so reading breaks off at the start angle with
    // two good fields already passed.
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"ellipse flag without numbers", flagged},
        {"body cut short", shortChunk},
        {"file cut short", good.substr(0, 60)},
    };
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        auto target = Arc(4, 0.25, 1, V3f(7, 8, 9));
        EXPECT_EQ(curve_test::ReadChunkFrom(bytes, *target), 0);
        ExpectUntouched(*target);
    }
}

TEST(DxfArcStorage, ArchiveRecords)
{
    util::ref_ptr<CDxfArc> plain(new CDxfArc);
    // A record is two leading bytes, then fields made of a tag byte and a value, then a 0. Centre,
    // radius, both angles and the value 0.6 under tag 8 are written even for a new arc.
    const std::string head = Bytes({0, 0});
    EXPECT_EQ(Store([&](fw::CArchive& ar) { plain->Serialize(ar); }),
              head + Bytes({1}) + Floats({0, 0, 0}) + Bytes({2}) + LeFloat(1) + Bytes({3}) + LeDouble(0) + Bytes({4}) +
                  LeDouble(0) + Bytes({8}) + LeFloat(0.6f) + Bytes({0}));

    // Only values that differ from their defaults have tags.
    auto full = Arc(2, 0.5, 1, V3f(1, 2, 3), V3f(0, 0, -1));
    full->SetThickness(1);
    full->SetLeftWidth(0.25f);
    full->SetRightWidth(0.5f);
    full->SetDimArrowLength(0.02f);
    const Tensa::Ellipse2f e(V2f(1, 2), V2f(1, 0), V2f(0, 1), 2, 1);
    full->SetEllipse(&e);
    const std::string bytes = Store([&](fw::CArchive& ar) { full->Serialize(ar); });
    EXPECT_NE(bytes.find(Bytes({5}) + Floats({0, 0, -1})), std::string::npos);
    // Unlike the chunk, the archive stores the ellipse's own centre, so eight floats follow tag 7:
    // centre, two axes, two radii.
    EXPECT_NE(bytes.find(Bytes({7}) + Floats({1, 2, 1, 0, 0, 1, 2, 1})), std::string::npos);
    EXPECT_NE(bytes.find(Bytes({11}) + LeFloat(0.02f)), std::string::npos);
    util::ref_ptr<CDxfArc> back(new CDxfArc);
    Load(bytes, [&](fw::CArchive& ar) { back->Serialize(ar); });
    EXPECT_EQ(back->GetNormal(), V3f(0, 0, -1));
    EXPECT_EQ(back->GetThickness(), 1.0f);
    EXPECT_EQ(back->GetLeftWidth(), 0.25f);
    EXPECT_EQ(back->GetRightWidth(), 0.5f);
    EXPECT_EQ(back->GetDimArrowLength(), 0.02f);
    ASSERT_TRUE(back->IsEllipse());
    EXPECT_EQ(back->GetEllipse()->radius[0], 2.0f);

    // The first two records begin with a valid centre or radius of 5 and fail later, so values
    // must not reach the arc before the whole record is read. In the third, a 4-byte float stands
    // where an 8-byte double is due.
    const std::vector<std::string> bad = {
        head + Bytes({1}) + Floats({5, 5, 5}) + Bytes({12, 0}),          // unknown tag
        head + Bytes({2}) + LeFloat(5) + Bytes({7}) + Floats({1, 2, 3}), // ellipse cut short
        head + Bytes({3}) + LeFloat(1),                                  // angle cut short
    };
    for (const std::string& b : bad) {
        auto target = Arc(4, 0.25, 1, V3f(7, 8, 9));
        EXPECT_THROW(Load(b, [&](fw::CArchive& ar) { target->Serialize(ar); }), fw::ArchiveException);
        ExpectUntouched(*target);
    }
}

TEST(DxfArcStorage, OlderProjectRecords)
{
    // Version 0x13131316: a colour code, no z, no group or layer; centimetres.
    const std::string old = Floats({2, 100, 200, 250, 0.5f, 1.5f});
    util::ref_ptr<CDxfArc> arc(new CDxfArc);
    // The z of 9 is set beforehand to show that a record without z puts it back to 0.
    arc->SetCenter(V3f(0, 0, 9));
    ASSERT_EQ(curve_test::ReadFrom(old, [&](CBinInputFile& in) { return arc->ReadFromProFile(in, 0x13131316u); }), 1);
    // Lengths are divided by 100: 100, 200 and 250 become 1, 2 and 2.5. The angles 0.5 and 1.5 are
    // taken as they are, and colour code 2 maps to index 1.
    EXPECT_EQ(arc->GetCenter(), V3f(1, 2, 0));
    EXPECT_EQ(arc->GetRadius(), 2.5f);
    EXPECT_EQ(arc->GetEndAngle(), 1.5);
    EXPECT_EQ(arc->GetColor(), GetColormod(1));
    EXPECT_EQ(arc->GetGroupNr(), 0);
    EXPECT_EQ(arc->GetLayerNr(), 0);

    // Version 0x131313A6: colour words, group, z and the layer number.
    const std::string newer = Floats({0x0544, 0x5566, 3, 100, 200, 300, 50, 0, 1, 2});
    util::ref_ptr<CDxfArc> later(new CDxfArc);
    ASSERT_EQ(curve_test::ReadFrom(newer, [&](CBinInputFile& in) { return later->ReadFromProFile(in, 0x131313A6u); }),
              1);
    EXPECT_EQ(later->GetCenter(), V3f(1, 2, 3));
    // The words are stored as floats but read as whole numbers. 0x0544 holds the style 5 and the
    // low colour byte 0x44; 0x5566 holds the middle byte 0x55 and the high byte 0x66, which
    // together give 0x00665544.
    EXPECT_EQ(later->GetColor(), 0x00665544u);
    EXPECT_EQ(later->GetStyle(), 5);
    EXPECT_EQ(later->GetGroupNr(), 3);
    EXPECT_EQ(later->GetLayerNr(), 2);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"cut short", newer.substr(0, 36)},
        {"colour word not a number", Floats({nan, 0, 3, 100, 200, 300, 50, 0, 1, 2})},
        {"group beyond 16 bits", Floats({0, 0, 70000, 100, 200, 300, 50, 0, 1, 2})},
        {"layer beyond 16 bits", Floats({0, 0, 3, 100, 200, 300, 50, 0, 1, 1e9f})},
    };
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        auto target = Arc(4, 0.25, 1, V3f(7, 8, 9));
        EXPECT_EQ(
            curve_test::ReadFrom(bytes, [&](CBinInputFile& in) { return target->ReadFromProFile(in, 0x131313A6u); }),
            0);
        ExpectUntouched(*target);
        EXPECT_EQ(target->GetGroupNr(), 0);
    }
}

TEST(DxfArcStorage, DxfOutput)
{
    auto arc = Arc(2, 0, kPi / 2, V3f(1, 2, 3));
    arc->SetThickness(0.5f);
    // The reference pointer holds the new object to the end of the test, so the plain pointer
    // taken from it below stays valid.
    const util::ref_ptr<dxfout::EntityObject> out(arc->DxfOut());
    ASSERT_TRUE(out);
    EXPECT_STREQ(out->GetTypeWord(), "ARC");
    EXPECT_EQ(out->GetKind(), 6);
    // A static_cast checks nothing at run time, so type word and kind are compared first.
    auto* a = static_cast<dxfout::ArcObject*>(out.get());
    EXPECT_EQ(a->m_center, V3f(1, 2, 3));
    EXPECT_EQ(a->m_fRadius, 2.0f);
    EXPECT_EQ(a->m_fThickness, 0.5f);
    // Turned a quarter about z: the angles follow.
    Tensa::AffineTransformation3d turn;
    turn.RotateZ(kPi / 2);
    a->Transform(turn);
    // A quarter turn takes the angles 0 and π/2 to π/2 and π, and the centre (1, 2) to (-2, 1).
    EXPECT_NEAR(a->m_dStart, kPi / 2, 1e-9);
    EXPECT_NEAR(a->m_dEnd, kPi, 1e-9);
    EXPECT_NEAR(a->m_center.x, -2, 1e-6);

    // With the extrusion (0, 0, -1) the identity changes nothing.
    auto under = Arc(1, 0.5, 1, V3f(1, 2, 3), V3f(0, 0, -1));
    const util::ref_ptr<dxfout::EntityObject> u(under->DxfOut());
    auto* b = static_cast<dxfout::ArcObject*>(u.get());
    // In world coordinates this centre would be (-1, 2, -3). The transform must therefore give its
    // result in the arc's own system again, or x and z would change sign.
    b->Transform(Tensa::AffineTransformation3d());
    EXPECT_NEAR(b->m_center.x, 1, 1e-6);
    EXPECT_NEAR(b->m_center.z, 3, 1e-6);
    EXPECT_NEAR(b->m_dStart, 0.5, 1e-6);

    // An elliptic arc: world centre, axis vector, ratio and its own angles.
    auto elliptic = Arc(1, 0.5, 1, V3f(0, 0, 2), V3f(0, -1, 0));
    const Tensa::Ellipse2f e(V2f(0, 0), V2f(0, 1), V2f(-1, 0), 4, 1);
    elliptic->SetEllipse(&e);
    const util::ref_ptr<dxfout::EntityObject> f(elliptic->DxfOut());
    EXPECT_STREQ(f->GetTypeWord(), "ELLIPSE");
    auto* el = static_cast<dxfout::EllipseObject*>(f.get());
    EXPECT_NEAR(el->m_center.y, -2, 1e-6);
    // The axis is the first direction (0, 1) times the radius 4, turned into the world; the ratio
    // is the second radius over the first, 1 / 4.
    EXPECT_NEAR(el->m_majorAxis.z, 4, 1e-6); // object y is world z on this plane
    EXPECT_EQ(el->m_dRatio, 0.25);
    EXPECT_EQ(el->m_dStart, 0.5);
    EXPECT_EQ(el->m_dEnd, 1.0);
    // With radii of 0 and 1 the quotient 1 / 0 is not finite, so the ratio comes out as the fixed
    // number 100000.
    elliptic->SetEllipseRadius(0, 1);
    const util::ref_ptr<dxfout::EntityObject> g(elliptic->DxfOut());
    EXPECT_EQ(static_cast<dxfout::EllipseObject*>(g.get())->m_dRatio, 100000.0);
}
