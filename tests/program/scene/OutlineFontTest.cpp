/*
 * Checks the path from a native glyph outline to drawn primitives. The first test feeds hand-made
 * outline bytes to the flattening step, both whole and damaged. The others use a real font:
 * PrepareString builds the glyphs for one mode, and DrawText then passes their primitives to a
 * sink, which collects them for comparison. Positions, advances and the size of the stored data
 * are used to show that glyphs are placed correctly and built once.
 */
#include "program/scene/OutlineFont.h"
#include "program/scene/Tessellator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

using util::ref_ptr;

// Bytes of a native outline, built from its record layout.
struct OutlineBytes {
    std::vector<uint8_t> bytes;
    // An offset rather than a pointer, since the vector may move its bytes as it grows.
    size_t header = 0;
    void Put32(uint32_t v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    }
    void Put16(uint16_t v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + 2);
    }
    // Coordinates are 16.16 fixed point, so the whole number goes into the upper half.
    void Point(int x, int y)
    {
        Put32(uint32_t(x) << 16);
        Put32(uint32_t(y) << 16);
    }
    // Starts a contour with a 16-byte header: size, type and start point. The size stays 0 until
    // Curve fills it in.
    void Contour(int x, int y)
    {
        header = bytes.size();
        Put32(0);
        Put32(24);
        Point(x, y);
    }
    // Appends one curve record and then rewrites the contour's size to reach the end of it, so the
    // size is right after every call.
    void Curve(uint16_t type, std::vector<std::pair<int, int>> points)
    {
        Put16(type);
        Put16(uint16_t(points.size()));
        for (auto [x, y] : points) Point(x, y);
        const uint32_t cb = uint32_t(bytes.size() - header);
        std::memcpy(bytes.data() + header, &cb, 4);
    }
};

TEST(OutlineFlattening, CurvesBecomeStepsAndDamagedRecordsAreRefused)
{
    OutlineBytes o;
    o.Contour(0, 0);
    // Only the last point lies on the curve. Between two control points the curve passes through
    // their midpoint: (4+8)/2 = 6 and (8+0)/2 = 4.
    o.Curve(2, {{4, 8}, {8, 0}, {16, 0}}); // two segments: (0,0)-(6,4) and (6,4)-(16,0)
    o.Curve(1, {{16, 16}});
    std::vector<double> xy;
    std::vector<size_t> contours;
    // The 4 is the number of steps per curve segment. The bytes are 16 of header, 28 of curve and
    // 12 of line, 56 in all.
    ASSERT_TRUE(dx::FlattenOutline(o.bytes.data(), o.bytes.size(), 4, xy, contours));
    EXPECT_EQ(contours, (std::vector<size_t>{0}));
    ASSERT_EQ(xy.size() / 2, 1u + 4 + 4 + 1) << "start, two segments of four vertices, one line point";
    // First segment: P (0, 0), C (4, 8), E (6, 4); t = 1/4: 9/16 P + 6/16 C + 1/16 E.
    EXPECT_DOUBLE_EQ(xy[2], 6.0 / 16 * 4 + 1.0 / 16 * 6);
    EXPECT_DOUBLE_EQ(xy[3], 6.0 / 16 * 8 + 1.0 / 16 * 4);
    // Vertex 4 is the last step of the first segment and must hit its end point exactly.
    EXPECT_DOUBLE_EQ(xy[8], 6);
    EXPECT_DOUBLE_EQ(xy[9], 4);
    EXPECT_DOUBLE_EQ(xy[16], 16) << "the second ends on the last point";
    EXPECT_DOUBLE_EQ(xy[17], 0);

    struct Damage {
        const char* name;
        size_t cut;  // bytes kept
        uint32_t cb; // header size written, 0 to keep
    };
    // Each case breaks one length check: 53 of 56 bytes cuts the last point, 10 is less than the
    // 16-byte header, a stated size of 8 cannot hold the header, and 4000 runs past the data.
    for (const Damage& d :
         {Damage{"cut in a point", o.bytes.size() - 3, 0}, Damage{"cut in the header", 10, 0},
          Damage{"size below a header", o.bytes.size(), 8}, Damage{"size beyond the bytes", o.bytes.size(), 4000}}) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bytes(o.bytes.begin(), o.bytes.begin() + ptrdiff_t(d.cut));
        // The only contour starts at byte 0, so its size field is the first four bytes.
        if (d.cb) std::memcpy(bytes.data(), &d.cb, 4);
        xy.clear();
        contours.clear();
        EXPECT_FALSE(dx::FlattenOutline(bytes.data(), bytes.size(), 4, xy, contours));
    }
}

struct Primitive {
    D3DPRIMITIVETYPE type;
    std::vector<float> xyz;
};

// The sink given to the font. The context is the vector that Draw passes to DrawText, and count is
// in vertices, not primitives, so 3 x count floats are copied.
void Collect(void* context, D3DPRIMITIVETYPE type, uint32_t count, const float* v)
{
    static_cast<std::vector<Primitive>*>(context)->push_back({type, std::vector<float>(v, v + 3 * count)});
}

// The tessellator is declared before the font, so it exists before the font is made and outlives
// it.
struct OutlineFontTest : ::testing::Test {
    OutlineFontTest()
    {
        dx::FontParameters p;
        // A negative height asks for the em size rather than the cell height, so one em is 32
        // units; the descent test relies on that.
        p.m_nHeight = -32;
        p.m_strFace = L"Arial";
        font = new dx::OutlineFont(dx::NameKey("outline"), p);
        font->SetPrimitiveSink(&Collect);
    }
    std::vector<Primitive> Draw(const wchar_t* text, size_t n, int mode)
    {
        std::vector<Primitive> out;
        font->DrawText(&out, text, n, mode);
        return out;
    }
    dx::Tessellator tessellator;
    ref_ptr<dx::OutlineFont> font;
};

TEST_F(OutlineFontTest, FillsWithOneTriangleListAndOutlinesWithClosedStrips)
{
    font->PrepareString(L"Ao ", 3, dx::OutlineFont::MODE_FILL);
    font->PrepareString(L"o", 1, dx::OutlineFont::MODE_OUTLINE);
    const auto fill = Draw(L"A", 1, dx::OutlineFont::MODE_FILL);
    ASSERT_FALSE(fill.empty());
    for (size_t i = 1; i < fill.size(); ++i)
        EXPECT_FALSE(fill[i].type == D3DPT_TRIANGLELIST && fill[i - 1].type == D3DPT_TRIANGLELIST)
            << "lists in a row are merged";

    const auto outline = Draw(L"o", 1, dx::OutlineFont::MODE_OUTLINE);
    ASSERT_EQ(outline.size(), 2u) << "an o has two contours";
    for (const Primitive& p : outline) {
        EXPECT_EQ(p.type, D3DPT_LINESTRIP);
        const size_t n = p.xyz.size();
        // At least four points: the smallest closed contour is a triangle with its first point
        // repeated.
        ASSERT_GE(n, 12u);
        EXPECT_EQ(p.xyz[0], p.xyz[n - 3]);
        EXPECT_EQ(p.xyz[1], p.xyz[n - 2]);
    }

    // A space: a record without primitives that only moves the pen.
    const dx::OutlineGlyph* space = font->FindGlyph(L' ');
    ASSERT_NE(space, nullptr);
    // An empty range is a valid built glyph, not a missing one.
    EXPECT_EQ(space->m_nStart[0], space->m_nEnd[0]);
    const auto spaced = Draw(L" A", 2, dx::OutlineFont::MODE_FILL);
    ASSERT_EQ(spaced.size(), fill.size());
    // The space adds nothing to draw but shifts the A right by its advance; y stays the same.
    EXPECT_FLOAT_EQ(spaced[0].xyz[0], fill[0].xyz[0] + float(space->m_nAdvance));
    EXPECT_FLOAT_EQ(spaced[0].xyz[1], fill[0].xyz[1]);
    EXPECT_EQ(font->GetTextWidth(L" A", 2), space->m_nAdvance + font->FindGlyph(L'A')->m_nAdvance);
}

TEST_F(OutlineFontTest, TheDescentIsHowFarTheYReachesBelowTheX)
{
    // Liberation Sans: the descender of y reaches 0.212 em below the baseline, x sits on it.
    EXPECT_NEAR(font->GetDescent(), 0.212 * 32, 1.0);
    // Drawn y runs downwards from the descent line: a glyph on the baseline ends at -descent.
    font->PrepareString(L"x", 1, dx::OutlineFont::MODE_FILL);
    // Starts below any real coordinate, so the first vertex replaces it. The inner loop begins at
    // 1 and steps by 3 to visit only y values.
    float largest = -1e9f;
    for (const Primitive& p : Draw(L"x", 1, dx::OutlineFont::MODE_FILL))
        for (size_t i = 1; i < p.xyz.size(); i += 3) largest = std::max(largest, p.xyz[i]);
    EXPECT_NEAR(largest, -float(font->GetDescent()), 0.5f);
}

TEST_F(OutlineFontTest, TheQuestionMarkIsBuiltOnceThoughItsDataStartsAtZero)
{
    // The question mark is the first glyph built, at byte 0.
    const dx::OutlineGlyph* q = font->FindGlyph(L'?');
    ASSERT_NE(q, nullptr);
    // Offset 0 is a real position here, so it cannot also mean "not built yet"; otherwise this
    // glyph would be built again every frame.
    EXPECT_EQ(q->m_nStart[0], 0u);
    EXPECT_TRUE(font->HasGlyphs(L"?", 1, dx::OutlineFont::MODE_FILL));
    const size_t before = font->GetPrimitiveData().size();
    // The first pass adds the exclamation mark; the two after it should add nothing.
    for (int frame = 0; frame < 3; ++frame) font->PrepareString(L"?!", 2, dx::OutlineFont::MODE_FILL);
    const size_t once = font->GetPrimitiveData().size();
    font->PrepareString(L"?!", 2, dx::OutlineFont::MODE_FILL);
    EXPECT_EQ(font->GetPrimitiveData().size(), once) << "nothing built again";
    EXPECT_GT(once, before) << "only the ! was added";
    EXPECT_FALSE(font->HasGlyphs(L"?", 1, dx::OutlineFont::MODE_OUTLINE)) << "each mode on its own";
}

TEST_F(OutlineFontTest, ACharacterTheFaceLacksHasTheDefaultGeometryUnderItsOwnRecord)
{
    // U+E000 is in the private use area, where fonts normally have no glyph.
    font->PrepareString(L"\uE000", 1, dx::OutlineFont::MODE_FILL);
    const dx::OutlineGlyph* own = font->FindGlyph(L'\uE000');
    ASSERT_NE(own, nullptr);
    // Different offsets with equal vertices show that the geometry was built again for this
    // character, not shared by pointing at the default's data.
    EXPECT_NE(own->m_nStart[0], font->GetDefaultGlyph().m_nStart[0]) << "its own record";
    const auto lacking = Draw(L"\uE000", 1, dx::OutlineFont::MODE_FILL);
    const auto question = Draw(L"?", 1, dx::OutlineFont::MODE_FILL);
    ASSERT_EQ(lacking.size(), question.size());
    for (size_t i = 0; i < lacking.size(); ++i) EXPECT_EQ(lacking[i].xyz, question[i].xyz);
    // A character never built draws as the default glyph too.
    EXPECT_EQ(Draw(L"\u00e9", 1, dx::OutlineFont::MODE_FILL).size(), question.size());
    // The length decides, not the text: a count of 0 draws nothing although the string holds an A.
    EXPECT_TRUE(Draw(L"A", 0, dx::OutlineFont::MODE_FILL).empty());
}

} // namespace
