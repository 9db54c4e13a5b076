/*
 * Pins the byte layouts in which a circle is saved and checks that reading restores it. Four
 * binary forms are covered, chunks, object records, older project records and tagged archive
 * records, together with the objects made for DXF output. Written bytes are compared with strings
 * assembled by hand and then read into a new circle. Truncated or invalid input goes into a circle
 * with known values, which must come out unchanged, so a reader has to finish decoding before it
 * stores anything.
 */
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfOutCurveObjects.h"

#include "tests/zeichna/entities/CurveStorageSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Zeichna;
using curve_test::Chunk;
using curve_test::CommonChunkV0;
using curve_test::Floats;
using symbol_test::Bytes;
using symbol_test::Le32;
using symbol_test::LeFloat;
using symbol_test::Load;
using symbol_test::Store;
using V2f = Tensa::Vector2f;
using V3f = Tensa::Vector3f;

namespace {

constexpr double kTwoPi = 6.283185307179586;

util::ref_ptr<CDxfCircle> Circle(float r, V3f centre = V3f(0, 0, 0), V3f normal = V3f(0, 0, 1))
{
    return util::ref_ptr<CDxfCircle>(new CDxfCircle(centre, r, normal, 0));
}

// Matches the targets built as Circle(4, V3f(7, 8, 9)), so the two must change together. The
// colour is included because several formats place it ahead of the geometry.
void ExpectUntouched(const CDxfCircle& c)
{
    EXPECT_EQ(c.GetCenter(), V3f(7, 8, 9));
    EXPECT_EQ(c.GetRadius(), 4.0f);
    EXPECT_FALSE(c.IsEllipse());
    EXPECT_EQ(c.GetColor(), Entity::ColorByLayer);
}

} // namespace

TEST(DxfCircleStorage, ChunkEightAndItsOlderVersions)
{
    auto c = Circle(2, V3f(1, 2, 3), V3f(0, 0, -1));
    c->SetThickness(0.5f);
    c->SetEllipseRadius(2, 1);
    const std::string bytes = curve_test::Written([&](CBinOutputFile& out) { c->SaveChunk(out, nullptr); });
    // The size counts the 12 header bytes too: 12 + 32 common + 32 for eight floats + 1 flag + 24
    // for six ellipse floats = 101. The circle's own data therefore starts at byte 12 + 32 = 44.
    EXPECT_EQ(bytes.substr(0, 12), Le32(8) + Le32(3) + Le32(12 + 32 + 32 + 1 + 24));
    EXPECT_EQ(bytes.substr(44), Floats({1, 2, 3, 2, 0, 0, -1, 0.5f}) + Bytes({1}) + Floats({1, 0, 0, 1, 2, 1}));
    util::ref_ptr<CDxfCircle> back(new CDxfCircle);
    ASSERT_EQ(curve_test::ReadChunkFrom(bytes, *back), 1);
    EXPECT_EQ(back->GetNormal(), V3f(0, 0, -1));
    ASSERT_TRUE(back->IsEllipse());
    // The chunk holds the axes and radii but no ellipse centre, so the reader has to take (1, 2)
    // from the circle's centre.
    EXPECT_EQ(back->GetEllipse()->center, V2f(1, 2));
    EXPECT_EQ(back->GetEllipse()->radius[1], 1.0f);

    // Version 0: colour and fill words, then two corners.
    const std::string words = Le32(0x0544) + Le32(0x5566) + Le32(0x0211) + Le32(0x2233);
    util::ref_ptr<CDxfCircle> v0(new CDxfCircle);
    // Corners (0, 0) and (4, 2) give half-extents 2 and 1, hence centre (2, 1) and an ellipse. The
    // colour is split over two words: 0x44 from the low byte of the first, 0x55 and 0x66 from the
    // second, giving 0x00665544.
    ASSERT_EQ(curve_test::ReadChunkFrom(Chunk(8, 0, CommonChunkV0() + words + Floats({0, 0, 0, 4, 2, 0})), *v0), 1);
    EXPECT_EQ(v0->GetCenter(), V3f(2, 1, 0));
    EXPECT_TRUE(v0->IsEllipse());
    EXPECT_EQ(v0->GetColor(), 0x00665544u);
    EXPECT_EQ(v0->GetFillColor(), 0x00332211u);
    EXPECT_EQ(v0->GetGroupNr(), 3);
    // Version 1: the eight values and no ellipse byte.
    util::ref_ptr<CDxfCircle> v1(new CDxfCircle);
    ASSERT_EQ(curve_test::ReadChunkFrom(Chunk(8, 1, CommonChunkV0() + words + Floats({1, 2, 3, 5, 0, 0, 1, 0})), *v1),
              1);
    EXPECT_EQ(v1->GetRadius(), 5.0f);
    EXPECT_FALSE(v1->IsEllipse());
    // Version 2: the colours as well as the ellipse byte.
    util::ref_ptr<CDxfCircle> v2(new CDxfCircle);
    ASSERT_EQ(curve_test::ReadChunkFrom(Chunk(8, 2,
                                              CommonChunkV0() + words + Floats({1, 2, 3, 5, 0, 0, 1, 0}) + Bytes({1}) +
                                                  Floats({1, 0, 0, 1, 5, 2})),
                                        *v2),
              1);
    EXPECT_EQ(v2->GetColor(), 0x00665544u);
    ASSERT_TRUE(v2->IsEllipse());
    EXPECT_EQ(v2->GetEllipse()->radius[1], 2.0f);

    // Well formed up to its last byte, but the flag 1 announces six ellipse numbers that do not
    // follow.
    const std::string good = Chunk(8, 3, CommonChunkV0() + Floats({1, 2, 3, 5, 0, 0, 1, 0}) + Bytes({1}));
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"ellipse flag without numbers", good},
        {"body cut short", Chunk(8, 3, CommonChunkV0() + Floats({1, 2, 3, 5, 0, 0}))},
        {"version 0 cut short", Chunk(8, 0, CommonChunkV0() + words + Floats({0, 0, 0, 4}))},
    };
    for (const auto& [name, b] : bad) {
        SCOPED_TRACE(name);
        auto target = Circle(4, V3f(7, 8, 9));
        EXPECT_EQ(curve_test::ReadChunkFrom(b, *target), 0);
        ExpectUntouched(*target);
    }
}

TEST(DxfCircleStorage, ObjectRecords)
{
    auto c = Circle(2, V3f(1, 2, 0));
    c->SetColor(0x00332211);
    c->SetStyle(0x05);
    c->SetFillColor(0x00665544);
    c->SetGroupNr(9);
    const std::string bytes =
        curve_test::Written([&](CBinOutputFile& out) { c->SaveObject(out, nullptr, 0x13131409u, 0); });
    // The circle is stored as two corners of its box: (1 - 2, 2 + 2) = (-1, 4) and (1 + 2, 2 - 2)
    // = (3, 0). The first colour word carries the style 0x05 above the low colour byte 0x11.
    const std::string expected = Bytes({4, 0}) + Le32(9) + Le32(0) + Le32(0x0511) + Le32(0x2233) +
                                 Le32((0x02 << 8) | 0x44) + Le32(0x5566) + Floats({-1, 4, 0, 3, 0, 0});
    EXPECT_EQ(bytes, expected);
    // Before 0x13131409 the fill words are left out.
    const std::string older =
        curve_test::Written([&](CBinOutputFile& out) { c->SaveObject(out, nullptr, 0x13131408u, 0); });
    EXPECT_EQ(older.size(), expected.size() - 8);

    util::ref_ptr<CDxfCircle> back(new CDxfCircle);
    ASSERT_EQ(
        curve_test::ReadFrom(bytes.substr(2), [&](CBinInputFile& in) { return back->ReadObject(in, 0x13131409u); }), 1);
    EXPECT_EQ(back->GetCenter(), V3f(1, 2, 0));
    EXPECT_EQ(back->GetRadius(), 2.0f);
    EXPECT_EQ(back->GetColor(), 0x00332211u);
    EXPECT_EQ(back->GetFillColor(), 0x00665544u);
    EXPECT_EQ(back->GetGroupNr(), 9);

    auto target = Circle(4, V3f(7, 8, 9));
    // 30 bytes cover the six words and break off inside the second corner number, when group and
    // colours have already been read.
    EXPECT_EQ(curve_test::ReadFrom(bytes.substr(2, 30),
                                   [&](CBinInputFile& in) { return target->ReadObject(in, 0x13131409u); }),
              0);
    ExpectUntouched(*target);
}

TEST(DxfCircleStorage, OlderProjectRecords)
{
    auto c = Circle(2, V3f(1, 2, 3));
    c->SetColor(0x00332211);
    c->SetGroupNr(4);
    const std::string bytes =
        curve_test::Written([&](CBinOutputFile& out) { c->WriteToProFile(out, nullptr, 0x131313A6u); });
    // Even the colour words and the group are floats here, and lengths are multiplied by 100: the
    // corner (-1, 4, 3) becomes -100, 400, 300. The trailing layer value -1 comes back as the
    // 16-bit 0xFFFF.
    EXPECT_EQ(bytes, Floats({0x0011, 0x2233, 4, -100, 400, 300, 300, 0, 300, -1}));

    util::ref_ptr<CDxfCircle> back(new CDxfCircle);
    ASSERT_EQ(curve_test::ReadFrom(bytes, [&](CBinInputFile& in) { return back->ReadFromProFile(in, 0x131313A6u); }),
              1);
    EXPECT_EQ(back->GetCenter(), V3f(1, 2, 3));
    EXPECT_EQ(back->GetRadius(), 2.0f);
    EXPECT_EQ(back->GetColor(), 0x00332211u);
    EXPECT_EQ(back->GetGroupNr(), 4);
    EXPECT_EQ(back->GetLayerNr(), 0xFFFF);

    // The oldest records: a colour code, no z, no layer.
    util::ref_ptr<CDxfCircle> oldest(new CDxfCircle);
    ASSERT_EQ(curve_test::ReadFrom(Floats({3, 0, 200, 400, 0}),
                                   [&](CBinInputFile& in) { return oldest->ReadFromProFile(in, 0x13131316u); }),
              1);
    EXPECT_EQ(oldest->GetCenter(), V3f(2, 1, 0));
    EXPECT_TRUE(oldest->IsEllipse());
    EXPECT_EQ(oldest->GetColor(), GetColormod(2));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The last three records have their full ten numbers, so the one bad value is what gets them
    // refused. Converting NaN or an out-of-range float to an integer is undefined in C++, so the
    // check has to precede the conversion.
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"cut short", bytes.substr(0, 30)},
        {"colour word not a number", Floats({nan, 0, 4, 0, 0, 0, 1, 1, 0, 0})},
        {"negative group", Floats({0, 0, -4, 0, 0, 0, 1, 1, 0, 0})},
        {"layer beyond 16 bits", Floats({0, 0, 4, 0, 0, 0, 1, 1, 0, 1e6f})},
    };
    for (const auto& [name, b] : bad) {
        SCOPED_TRACE(name);
        auto target = Circle(4, V3f(7, 8, 9));
        EXPECT_EQ(curve_test::ReadFrom(b, [&](CBinInputFile& in) { return target->ReadFromProFile(in, 0x131313A6u); }),
                  0);
        ExpectUntouched(*target);
    }
}

TEST(DxfCircleStorage, ArchiveRecords)
{
    util::ref_ptr<CDxfCircle> plain(new CDxfCircle);
    const std::string head = Bytes({0, 0});
    // Centre and radius are written even when zero, while thickness, widths, normal and ellipse
    // are left out at their defaults; tag 0 ends the record.
    EXPECT_EQ(Store([&](fw::CArchive& ar) { plain->Serialize(ar); }),
              head + Bytes({1}) + Floats({0, 0, 0}) + Bytes({2}) + LeFloat(0) + Bytes({0}));

    auto full = Circle(2, V3f(1, 2, 3), V3f(0, 0, -1));
    full->SetThickness(1);
    full->SetLeftWidth(0.25f);
    full->SetRightWidth(0.5f);
    full->SetEllipseRadius(2, 1);
    const std::string bytes = Store([&](fw::CArchive& ar) { full->Serialize(ar); });
    // The tags rise from 1 to 7. Unlike the chunk, the ellipse under tag 5 includes its centre,
    // (1, 2), which makes eight floats instead of six.
    EXPECT_EQ(bytes, head + Bytes({1}) + Floats({1, 2, 3}) + Bytes({2}) + LeFloat(2) + Bytes({3}) + Floats({0, 0, -1}) +
                         Bytes({4}) + LeFloat(1) + Bytes({5}) + Floats({1, 2, 1, 0, 0, 1, 2, 1}) + Bytes({6}) +
                         LeFloat(0.25f) + Bytes({7}) + LeFloat(0.5f) + Bytes({0}));
    util::ref_ptr<CDxfCircle> back(new CDxfCircle);
    Load(bytes, [&](fw::CArchive& ar) { back->Serialize(ar); });
    EXPECT_EQ(back->GetRightWidth(), 0.5f);
    ASSERT_TRUE(back->IsEllipse());

    // The first record gives a radius and then a tag beyond the seven written above; the radius 1
    // already read must not reach the target. The second ends inside the ellipse.
    for (const std::string& b : {head + Bytes({2}) + LeFloat(1) + Bytes({8, 0}), head + Bytes({5}) + Floats({1, 2})}) {
        auto target = Circle(4, V3f(7, 8, 9));
        EXPECT_THROW(Load(b, [&](fw::CArchive& ar) { target->Serialize(ar); }), fw::ArchiveException);
        ExpectUntouched(*target);
    }
}

TEST(DxfCircleStorage, DxfOutput)
{
    auto c = Circle(2, V3f(1, 2, 3), V3f(0, -1, 0));
    const util::ref_ptr<dxfout::EntityObject> out(c->DxfOut());
    ASSERT_TRUE(out);
    EXPECT_STREQ(out->GetTypeWord(), "CIRCLE");
    EXPECT_EQ(out->GetKind(), 4);
    auto* circle = static_cast<dxfout::CircleObject*>(out.get());
    // The centre goes out in object coordinates, next to the normal that places it; the world
    // centre would be (1, -3, 2).
    EXPECT_EQ(circle->m_center, V3f(1, 2, 3));
    EXPECT_EQ(circle->m_extrusion, V3f(0, -1, 0));

    util::ref_ptr<CDxfCircle> e(new CDxfCircle(Tensa::Ellipse2f(V2f(1, 1), V2f(0, 1), V2f(-1, 0), 4, 2), 5));
    const util::ref_ptr<dxfout::EntityObject> f(e->DxfOut());
    EXPECT_STREQ(f->GetTypeWord(), "ELLIPSE");
    auto* ellipse = static_cast<dxfout::EllipseObject*>(f.get());
    EXPECT_EQ(ellipse->m_center, V3f(1, 1, 5));
    EXPECT_NEAR(ellipse->m_majorAxis.y, 4, 1e-6);
    EXPECT_EQ(ellipse->m_dRatio, 0.5);
    EXPECT_EQ(ellipse->m_dStart, 0.0);
    EXPECT_EQ(ellipse->m_dEnd, kTwoPi);
}
