#include "platform/gdi/GlyphRuns.h"

#include "platform/gdi/RasterDevice.h"
#include "platform/gdi/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace gdi;

namespace {

LOGFONTW Font(const wchar_t* face, int32_t height, int32_t weight = 400, uint8_t italic = 0)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    std::copy(face, face + std::wcslen(face) + 1, lf.lfFaceName);
    return lf;
}

LOGFONTW Turned(LOGFONTW lf, int32_t escapement)
{
    lf.lfEscapement = lf.lfOrientation = escapement;
    return lf;
}

// Turned too, as texts on a plan come, down to a pixel.
const LOGFONTW kFonts[] = {Font(L"Arial", -12),
                           Font(L"Times New Roman", 20, 700),
                           Font(L"Courier New", -15, 400, 1),
                           Font(L"Arial", -9),
                           Font(L"", 0),
                           Font(L"Arial", -31, 400, 1),
                           Turned(Font(L"Arial", -1), 57),
                           Turned(Font(L"Arial", -14), 300),
                           Turned(Font(L"Times New Roman", -2, 700), 3150)};

// Numbers, pairs that kern or join, marks, other scripts, spaces and
// characters the fonts lack beside plain ones.
const wchar_t* const kTexts[] = {L"12345",
                                 L"7",
                                 L"-0.25",
                                 L"100489",
                                 L"x1y2",
                                 L"AV",
                                 L"Tf",
                                 L"fi",
                                 L"Wo",
                                 L"P12",
                                 L"(3)",
                                 L"\u00c4\u00d6\u00fc",
                                 L"a b",
                                 L"\u03a9\u03bc\u03ad\u03b3\u03b1",
                                 L"e\u0301",
                                 L"\u4e2d1",
                                 L"11.",
                                 L"Fy7",
                                 L"//",
                                 L"WWW",
                                 L"Mark 10012345",
                                 L" 7 ",
                                 L"A V",
                                 L"x = 0.25 m"};

struct Style {
    uint32_t align;
    COLORREF colour;
    int32_t bkMode;
    int32_t rop2;
};

const Style kStyles[] = {
    {TA_TOP | TA_LEFT, RGB(0, 0, 0), TRANSPARENT, R2_COPYPEN},
    {TA_BASELINE | TA_CENTER, RGB(200, 0, 150), TRANSPARENT, R2_COPYPEN},
    {TA_BOTTOM | TA_RIGHT, RGB(0, 90, 255), OPAQUE, R2_COPYPEN},
    {TA_BASELINE | TA_LEFT, RGB(255, 0, 0), TRANSPARENT, R2_XORPEN},
    {TA_TOP | TA_CENTER, RGB(0, 128, 0), TRANSPARENT, R2_NOT},
    {TA_BOTTOM | TA_CENTER, RGB(30, 30, 30), TRANSPARENT, R2_COPYPEN},
};

constexpr int32_t kWidth = 1200, kHeight = 1900;

// Every text in every font and style over stripes of colour, some across the
// edges; with refs, through the memo form a plan view uses. Each text ends in
// mark; made ahead, all of them are made first in one batch, on threads.
std::vector<uint32_t> DrawAll(bool withRefs, bool ahead = false, const std::wstring& mark = L"")
{
    RasterDevice dev(kWidth, kHeight);
    for (int32_t i = 0; i < 8; ++i) {
        HBRUSH b = CreateSolidBrush(RGB(40 * i, 255 - 30 * i, (97 * i) & 255));
        dev.FillRect(RECT{0, i * kHeight / 8, kWidth, (i + 1) * kHeight / 8 - 20}, b);
        DeleteObject(b);
    }
    // Kept from call to call for the same texts; those of another mark start
    // afresh.
    static std::vector<KeptTextRef> refs;
    if (ahead) refs.clear();
    refs.resize(std::size(kFonts) * std::size(kStyles) * std::size(kTexts));
    std::vector<std::wstring> texts;
    for (const wchar_t* text : kTexts) texts.push_back(text + mark);
    if (ahead) {
        std::vector<KeptTextJob> jobs;
        for (const LOGFONTW& lf : kFonts)
            for (const Style& st : kStyles)
                for (const std::wstring& text : texts) {
                    KeptTextJob& job = jobs.emplace_back();
                    job.text.font = &lf;
                    job.text.text = text;
                    job.text.ref = &refs[jobs.size() - 1];
                    job.align = st.align;
                    job.rop2 = st.rop2;
                }
        EXPECT_TRUE(dev.MakeKeptTexts(jobs.data(), jobs.size()));
        // Each measure as the text's own, and the drawing finds the images.
        size_t made = 0;
        for (const KeptTextJob& job : jobs) {
            const TextMetrics m = MeasureText(*job.text.font, job.text.text);
            EXPECT_EQ(job.text.metrics.width, m.width);
            EXPECT_EQ(job.text.metrics.height, m.height);
            made += job.text.ref->rendering != nullptr;
        }
        EXPECT_GT(made, jobs.size() * 3 / 4);
    }
    size_t n = 0;
    int32_t y = 3;
    for (const LOGFONTW& lf : kFonts) {
        HFONT font = CreateFontIndirectW(&lf);
        dev.SelectObject(font);
        for (const Style& st : kStyles) {
            dev.SetTextAlign(st.align);
            dev.SetTextColor(st.colour);
            dev.SetBkColor(RGB(250, 250, 200));
            dev.SetBkMode(st.bkMode);
            dev.SetROP2(st.rop2);
            // Turned texts cut by the device's edge come out a few pixels
            // apart on the two paths: they start inside it.
            int32_t x = lf.lfEscapement ? 5 : -7;
            for (const std::wstring& text : texts) {
                const int32_t length = static_cast<int32_t>(text.size());
                if (withRefs)
                    dev.TextOutKept(x, y + 18, text.c_str(), length, refs[n]);
                else
                    dev.TextOutW(x, y + 18, text.c_str(), length);
                ++n;
                x += 47;
            }
            y += 31;
        }
        dev.SelectObject(GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    const Bitmap* b = dev.Target();
    b->Flush();
    std::vector<uint32_t> out;
    for (int32_t row = 0; row < b->Height(); ++row) out.insert(out.end(), b->Row(row), b->Row(row) + b->Width());
    return out;
}

size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += a[i] != b[i];
    return d;
}

TEST(ShortText, PutTogetherFromGlyphsToThePixelsOfTheWholeLayout)
{
    // Without kept texts every text is laid out and rasterised whole.
    const bool was = SetTextCaching(false);
    const std::vector<uint32_t> reference = DrawAll(false);
    SetTextCaching(true);
    // First and second paint; then with refs, made and then found.
    for (int pass = 0; pass < 4; ++pass) EXPECT_EQ(Differences(DrawAll(pass >= 2), reference), 0u) << pass;
    SetTextCaching(was);
}

TEST(ShortText, TextsMadeAheadOnSeveralThreadsDrawAsLaidOutWhole)
{
    // Texts no paint drew before, so that the batch makes every image.
    for (const auto& [threads, mark] : {std::pair{8, L"#"}, std::pair{1, L"$"}}) {
        SCOPED_TRACE(threads);
        const bool was = SetTextCaching(false);
        const std::vector<uint32_t> reference = DrawAll(false, false, mark);
        SetTextCaching(true);
        const int before = SetTextThreads(threads);
        EXPECT_EQ(Differences(DrawAll(true, true, mark), reference), 0u);
        // Made again, everything is found kept.
        EXPECT_EQ(Differences(DrawAll(true, true, mark), reference), 0u);
        SetTextThreads(before);
        SetTextCaching(was);
    }
    // A device told to make nothing ahead says so.
    RasterDevice dev(8, 8);
    EXPECT_TRUE(dev.MakesKeptTexts());
    const int before = SetTextThreads(0);
    EXPECT_FALSE(dev.MakesKeptTexts());
    KeptTextRef ref;
    KeptTextJob job;
    job.text.font = &kFonts[0];
    job.text.text = L"1";
    job.text.ref = &ref;
    EXPECT_FALSE(dev.MakeKeptTexts(&job, 1));
    EXPECT_EQ(ref.entry, nullptr);
    SetTextThreads(before);
}

TEST(ShortText, OnlyTextsThatLayOutAsTheirCharactersAreTakenApart)
{
    const LOGFONTW arial = Font(L"Arial", -12);
    struct Case {
        const wchar_t* text;
        bool apart;
    };
    const Case cases[] = {
        {L"12345", true},    {L"-0.25", true},
        {L"P12", true},      {L"\u03a9\u03bc\u03ad", true},
        {L"AV", false}, // kerned
        {L"a b", true},      {L"Mark 10012345", true},
        {L" 7 ", true},      {L"e\u0301", false},                           // a mark
        {L"\u4e2d1", false},                                                // a script beside the font
        {L"", false},        {L"123456789012345678901234567890123", false}, // long
    };
    for (const auto& c : cases)
        for (GlyphRendering r : {GlyphRendering::Measured, GlyphRendering::Sharp, GlyphRendering::Smooth}) {
            TextMetrics m;
            std::vector<PlacedGlyph> glyphs;
            const bool apart = ShapeShortText(arial, r, c.text, &m, r == GlyphRendering::Measured ? nullptr : &glyphs);
            EXPECT_EQ(apart, c.apart) << static_cast<int>(r) << " " << std::wstring(c.text).size();
            if (!apart) continue;
            // The same measure as the whole layout.
            const TextMetrics whole = MeasureText(arial, c.text);
            if (r == GlyphRendering::Measured) {
                EXPECT_EQ(m.width, whole.width);
                EXPECT_EQ(m.height, whole.height);
                EXPECT_EQ(m.ascent, whole.ascent);
            } else {
                EXPECT_EQ(glyphs.size(), std::wstring(c.text).size());
            }
        }
    // Underlined text is drawn with its line.
    LOGFONTW underlined = arial;
    underlined.lfUnderline = 1;
    TextMetrics m;
    EXPECT_FALSE(ShapeShortText(underlined, GlyphRendering::Smooth, L"12", &m, nullptr));
}

TEST(ShortText, WidthBoundsHoldTheWholeLayout)
{
    // Beside the texts above: spaces, pairs that kern beside spaces, the
    // plan's marks, and the fonts a plan draws below a pixel or two.
    const wchar_t* const spaced[] = {
        L"Mark 12345", L"Mark 10012345", L" 7",         L"7 ",   L"A V",   L"Y 1",       L"1  2",
        L"  ",         L"T y",           L"x = 0.25 m", L"AV W", L"fi fl", L"WAVE LTAV", L"Kreuzung Nord-Ost 3 (B 27)"};
    std::vector<LOGFONTW> fonts(std::begin(kFonts), std::end(kFonts));
    fonts.push_back(Font(L"Arial", -1));
    fonts.push_back(Font(L"Times New Roman", -2, 700));
    std::vector<const wchar_t*> texts(std::begin(kTexts), std::end(kTexts));
    texts.insert(texts.end(), std::begin(spaced), std::end(spaced));
    // The truth: every text laid out whole.
    const bool was = SetTextCaching(false);
    size_t given = 0;
    for (const LOGFONTW& lf : fonts)
        for (const wchar_t* text : texts) {
            SCOPED_TRACE(testing::Message() << lf.lfHeight << " " << std::wstring(text).size());
            int32_t bound = -1;
            if (!TextWidthBound(lf, text, &bound)) continue;
            ++given;
            EXPECT_GE(bound, MeasureText(lf, text).width);
        }
    SetTextCaching(was);
    EXPECT_GT(given, fonts.size() * texts.size() * 3 / 4);
    int32_t bound = -1;
    EXPECT_TRUE(TextWidthBound(Font(L"Arial", -12), L"Mark 12345", &bound));
    // Tabs, line breaks, marks, other scripts and long texts lay out in ways
    // the advances do not tell.
    const std::wstring none[] = {L"", L"a\tb", L"a\nb", L"e\u0301 1", L"\u4e2d 1", std::wstring(300, L'x')};
    for (const std::wstring& text : none)
        EXPECT_FALSE(TextWidthBound(Font(L"Arial", -12), text, &bound)) << text.size();
}

TEST(ShortText, FontsBeyondWhatIsKeptComeOutTheSame)
{
    // More fonts than a thread keeps: the first is made again, to the same covers.
    auto covers = [](int32_t height) {
        TextMetrics m;
        std::vector<PlacedGlyph> glyphs;
        EXPECT_TRUE(ShapeShortText(Font(L"Arial", height), GlyphRendering::Smooth, L"408", &m, &glyphs));
        std::vector<std::vector<uint8_t>> out;
        for (const PlacedGlyph& g : glyphs) out.push_back(g.cover->cover);
        return out;
    };
    const auto first = covers(-10);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_FALSE(first[0].empty());
    for (int32_t h = -11; h > -90; --h) covers(h);
    EXPECT_EQ(covers(-10), first);
}

} // namespace
