/*
 * Checks the hue, contrast and brightness functions on in-memory bitmaps and on palettes, with
 * settings where 100 leaves colours unchanged. The bitmap functions work in place: 24-bit bitmaps
 * have their pixels changed and give nullptr, other accepted depths give back the same handle, and
 * refused ones also give nullptr. Since nullptr can mean either outcome, the tests compare bytes
 * or pixels as well. The palette functions instead build a new palette, which the caller deletes.
 * Recorders for messages and progress windows are set up before the calls whose output is checked.
 */
#include "platform/fw/MessageService.h"
#include "rastex/ToneColour.h"
#include "tests/rastex/DibBuilders.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace rastex_test;

namespace {

using Colour = std::array<int, 3>; // red, green, blue

// One row of 24-bit pixels.
HDIB Row24(const std::vector<Colour>& rgb)
{
    // DIB pixels lie as blue, green, red, so each colour is written in reverse.
    std::string row;
    for (const auto& p : rgb) row += Bytes({p[2], p[1], p[0]});
    // DIB rows end on a 4-byte boundary: one pixel takes 3 bytes and is padded to 4, and the 262
    // pixels of the test card take 786 and are padded to 788.
    row.resize((row.size() + 3) / 4 * 4, '\0');
    return DibOf(InfoHeader(int32_t(rgb.size()), 1, 24, 0, 0, uint32_t(row.size())) + row);
}

Colour PixelOf(HDIB dib, int x)
{
    // The casts to uint8_t matter where char is signed: a stored 200 would otherwise come back as
    // -56.
    const std::string bgr = Bgr(dib, x, 0);
    return {uint8_t(bgr[2]), uint8_t(bgr[1]), uint8_t(bgr[0])};
}

// Primaries, greys and a spread of mixed colours.
std::vector<Colour> TestCard()
{
    std::vector<Colour> card = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}, {255, 255, 255}, {128, 128, 128}};
    // 91 and 53 are odd, so green and blue each run through all 256 values once, in an order
    // unlike red's.
    for (int i = 0; i < 256; ++i) card.push_back({i, (i * 91 + 17) % 256, (i * 53 + 200) % 256});
    return card;
}

TEST(ToneColour, HueLightnessAndSaturationOfPixels)
{
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProgress progress;
    Dib card(Row24(TestCard()));
    const std::string before = BytesOf(card.get());
    EXPECT_EQ(SetHLSValues(card.get(), 100, 100, 100), nullptr);
    EXPECT_EQ(BytesOf(card.get()), before); // the 0.1 keeps the round trip exact
    // ASSERT rather than EXPECT, because the next lines index the first window.
    ASSERT_EQ(progress.service.windows.size(), 1u);
    EXPECT_EQ(progress.service.windows[0].captions.back(), L"Progress: ");
    EXPECT_TRUE(progress.service.windows[0].destroyed);

    // Hue, lightness and saturation are factors in percent, and results are cut to whole numbers,
    // not rounded. In the sixth case green is half of red, so once the value is held at 1 it
    // becomes 127.5 + 0.1, stored as 127.
    struct Case {
        double hue, lightness, saturation;
        Colour in, out;
    } cases[] = {
        {50, 100, 100, {255, 0, 0}, {0, 255, 255}}, // hue 360 becomes 180
        {100, 100, 100, {255, 0, 0}, {255, 0, 0}},
        {150, 100, 200, {90, 90, 90}, {90, 90, 90}},   // a grey has no hue to change
        {100, 50, 100, {101, 101, 101}, {50, 50, 50}}, // trunc(101 / 2 + 0.1)
        {100, 50, 100, {255, 255, 255}, {127, 127, 127}},
        {100, 200, 100, {200, 100, 0}, {255, 127, 0}}, // the value stops at 1
        {100, 100, 1, {255, 0, 0}, {255, 252, 252}},   // S 0.01: p = 0.99 x 255 + 0.1
        {100, -50, 100, {255, 0, 0}, {0, 0, 0}},       // a negative value stops at black
        {100, std::nan(""), 100, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in[0]);
        Dib one(Row24({c.in}));
        SetHLSValues(one.get(), c.hue, c.lightness, c.saturation);
        EXPECT_EQ(PixelOf(one.get(), 0), c.out);
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(ToneColour, ContrastBrightnessAndAdaptiveBrightness)
{
    fw::ScopedRecordingProgress progress;
    // Contrast stretches around 128: with factor 2.0, 129 gives 128 + 1 x 2 = 130 and 100 gives
    // 128 - 28 x 2 = 72. Brightness below 100 scales towards black, above 100 it moves towards
    // white: 100 at 150 gives 100 + 155 / 2 = 177. The case 150, 50, 200 pins the order: 200 is
    // halved to 100 and then stretched to 72.
    struct Case {
        double contrast, brightness;
        int in, out;
    } curves[] = {
        {150, 100, 129, 130}, {150, 100, 100, 72},  // factor 2.0
        {151, 100, 130, 133}, {151, 100, 120, 107}, // factor 2.53
        {100, 50, 200, 100},  {100, 150, 100, 177}, // brightness before contrast
        {150, 50, 200, 72},   {50, 100, 0, 64},     {50, 100, 255, 191},
    };
    for (const Case& c : curves) {
        SCOPED_TRACE(testing::Message() << c.contrast << " " << c.brightness << " " << c.in);
        Dib one(Row24({{c.in, c.in, c.in}}));
        EXPECT_EQ(SetContrastAndBrithness(one.get(), c.contrast, c.brightness), nullptr);
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ(PixelOf(one.get(), 0), (Colour{c.out, c.out, c.out}));
    }
    Dib card(Row24(TestCard()));
    const std::string before = BytesOf(card.get());
    SetContrastAndBrithness(card.get(), 100, 100);
    EXPECT_EQ(BytesOf(card.get()), before);

    // Darkening touches a pixel only if all three bytes lie above 255 - threshold, here 191;
    // brightening only if all three lie below the threshold. A threshold of 320 acts as 64, being
    // 320 - 256. Brightening 63 at 150 gives 63 + 192 / 2 = 159, while 64 already keeps its pixel
    // out.
    struct Adaptive {
        double brightness;
        int threshold;
        Colour in, out;
    } adaptive[] = {
        {50, 64, {192, 192, 192}, {96, 96, 96}},    {50, 64, {255, 255, 255}, {127, 127, 127}},
        {50, 64, {191, 255, 255}, {191, 255, 255}}, // one byte not above 191
        {50, 320, {192, 200, 255}, {96, 100, 127}}, // only the low byte counts
        {150, 64, {63, 63, 63}, {159, 159, 159}},   {150, 64, {0, 10, 20}, {127, 132, 137}},
        {150, 64, {64, 0, 0}, {64, 0, 0}},
    };
    for (const Adaptive& c : adaptive) {
        SCOPED_TRACE(testing::Message() << c.brightness << " " << c.in[0]);
        Dib one(Row24({c.in}));
        EXPECT_EQ(SetAdaptivBrithness(one.get(), c.brightness, c.threshold, c.threshold, c.threshold), nullptr);
        EXPECT_EQ(PixelOf(one.get(), 0), c.out);
    }
}

TEST(ToneColour, OtherDepthsChangeTheirColourTableOnly)
{
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingProgress progress;
    const std::string pixels8 = Bytes({0, 1, 0, 0});
    Dib eight(DibOf(InfoHeader(2, 1, 8, 2) + Bytes({200, 100, 50, 7, 0, 0, 0, 0}) + pixels8));
    EXPECT_EQ(SetContrastAndBrithness(eight.get(), 100, 50), eight.get());
    // Byte 40 is where the colour table starts, after the info header. The fourth byte of an
    // entry, here 7, must survive the change.
    EXPECT_EQ(BytesOf(eight.get()).substr(40), Bytes({100, 50, 25, 7, 0, 0, 0, 0}) + pixels8);

    const std::string pixels32 = Bytes({10, 20, 30, 0, 200, 200, 200, 0});
    Dib wide(DibOf(InfoHeader(2, 1, 32) + Bytes({200, 100, 50, 0}) + pixels32));
    EXPECT_EQ(SetHLSValues(wide.get(), 100, 50, 100), wide.get());
    // Only the four bytes between header and pixels are halved; the 32-bit pixels after them stay.
    EXPECT_EQ(BytesOf(wide.get()).substr(40), Bytes({100, 50, 25, 0}) + pixels32);

    Dib sixteen(DibOf(InfoHeader(2, 1, 16) + Bytes({1, 2, 3, 4})));
    const std::string before16 = BytesOf(sixteen.get());
    // A 16-bit bitmap without a table is accepted, so its handle comes back although no byte
    // changes.
    EXPECT_EQ(SetAdaptivBrithness(sixteen.get(), 150, 64, 64, 64), sixteen.get());
    EXPECT_EQ(BytesOf(sixteen.get()), before16);
    EXPECT_TRUE(progress.service.windows.empty());
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST(ToneColour, RefusedBitmapsStayAsTheyWere)
{
    fw::ScopedRecordingMessages messages;
    // A 12-byte core header for one 24-bit pixel, followed by its three bytes and one of padding.
    const std::string core = Le32(12) + Le16(1) + Le16(1) + Le16(1) + Le16(24) + Bytes({1, 2, 3, 0});
    // One table entry, then a run of two pixels of index 0 and an end-of-line mark.
    const std::string rle = InfoHeader(2, 1, 8, 1, 1) + Bytes({9, 9, 9, 0, 2, 0, 0, 0});
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* text;
    } cases[] = {
        {"core header", core, L"Sat: Keine Unterstützung für OS/2-Bitmaps!"},
        {"run-length", rle, L"Sat: Keine Unterstützung für RLE-Bitmaps!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that the count of one below belongs to this bitmap alone.
        messages.service.shown.clear();
        Dib dib(DibOf(c.bytes));
        EXPECT_EQ(SetHLSValues(dib.get(), 50, 50, 50), nullptr);
        EXPECT_EQ(SetContrastAndBrithness(dib.get(), 150, 50), nullptr);
        EXPECT_EQ(SetAdaptivBrithness(dib.get(), 50, 0, 0, 0), nullptr);
        EXPECT_EQ(BytesOf(dib.get()), c.bytes);
        ASSERT_EQ(messages.service.shown.size(), 1u); // only the hue function says why
        EXPECT_EQ(messages.service.shown[0].text, c.text);
        EXPECT_EQ(messages.service.shown[0].caption, L"Info");
    }
    messages.service.shown.clear();
    EXPECT_EQ(SetHLSValues(nullptr, 50, 50, 50), nullptr);
    EXPECT_EQ(SetContrastAndBrithness(nullptr, 50, 50), nullptr);
    EXPECT_EQ(SetAdaptivBrithness(nullptr, 50, 0, 0, 0), nullptr);
    // As with the refused bitmaps, three calls leave one message: the contrast and adaptive
    // functions return nullptr silently.
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Sat: Keine DIB vorhanden!");
}

TEST(ToneColour, ChangeFunctionsGiveANewPaletteAndKeepTheGivenOne)
{
    const std::vector<PALETTEENTRY> entries = {{255, 0, 0, 1}, {100, 100, 100, 0}, {50, 200, 200, 4}, {10, 10, 10, 0}};
    LogicalPalette given{entries};
    // The sizes are compared first because std::equal with three iterators would read past the end
    // of a shorter second list. The flags are compared too, as they must be carried over.
    auto same = [](const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto& x, auto& y) {
                   return x.peRed == y.peRed && x.peGreen == y.peGreen && x.peBlue == y.peBlue &&
                          x.peFlags == y.peFlags;
               });
    };

    HPALETTE hls = ChangeHLS(nullptr, &given, 100, 100, 100);
    ASSERT_NE(hls, nullptr);
    // The given palette lives on the stack, so getting it back here would make the DeletePalette
    // below act on an object it must not free.
    EXPECT_NE(hls, &given);
    EXPECT_TRUE(same(hls->entries, entries));
    DeletePalette(hls);

    HPALETTE dark = ChangeContrastAndBrithness(nullptr, &given, 100, 50);
    ASSERT_NE(dark, nullptr);
    // Halves are cut off, so 255 becomes 127.
    EXPECT_TRUE(same(dark->entries, {{127, 0, 0, 1}, {50, 50, 50, 0}, {25, 100, 100, 4}, {5, 5, 5, 0}}));
    DeletePalette(dark);

    // The palette form shifts by 255 (k - 1) beyond the thresholds themselves.
    HPALETTE down = ChangeAdaptivBrithness(nullptr, &given, 50, 64, 64, 64);
    ASSERT_NE(down, nullptr);
    // Only the grey 100 has all three parts above 64; 100 - 127.5 stops at 0. The bitmap form
    // would leave it alone, as its limit for darkening is 191.
    EXPECT_TRUE(same(down->entries, {{255, 0, 0, 1}, {0, 0, 0, 0}, {50, 200, 200, 4}, {10, 10, 10, 0}}));
    DeletePalette(down);
    HPALETTE up = ChangeAdaptivBrithness(nullptr, &given, 150, 64, 64, 64);
    ASSERT_NE(up, nullptr);
    // Only the grey 10 lies wholly below 64, and 10 + 127.5 is cut to 137.
    EXPECT_TRUE(same(up->entries, {{255, 0, 0, 1}, {100, 100, 100, 0}, {50, 200, 200, 4}, {137, 137, 137, 0}}));
    DeletePalette(up);
    EXPECT_TRUE(same(given.entries, entries));

    LogicalPalette empty;
    // With no entries to change, the same pointer comes back instead of a new palette, so a caller
    // must compare the two before deleting the result.
    EXPECT_EQ(ChangeHLS(nullptr, &empty, 50, 50, 50), &empty);
    EXPECT_EQ(ChangeContrastAndBrithness(nullptr, nullptr, 50, 50), nullptr);
}

} // namespace
