#include "platform/gdi/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace gdi;

namespace {

const void* Held(KeptTextRef& ref, uint32_t variant)
{
    std::unique_lock<std::mutex> guard;
    const void* found = HeldRendering(ref, variant, guard);
    // The store stays locked exactly while a rendering is handed out.
    EXPECT_EQ(guard.owns_lock(), found != nullptr);
    return found;
}

} // namespace

TEST(TextLayout, ARefHandsOutTheRenderingOfItsVariantOnly)
{
    LOGFONTW lf{};
    lf.lfHeight = -13;
    const std::wstring_view text = L"a ref handing out renderings";
    const auto smooth = std::make_shared<int>(1), sharp = std::make_shared<int>(2);

    KeptTextRef ref;
    EXPECT_EQ(Held(ref, 1), nullptr);
    KeepRendering(lf, text, 1, smooth, sizeof(int), &ref);
    EXPECT_EQ(Held(ref, 1), smooth.get());
    EXPECT_EQ(Held(ref, 2), nullptr);

    // Looking for a variant nothing was kept for leaves the ref holding none.
    EXPECT_EQ(FindKeptRendering(lf, text, 2, &ref), nullptr);
    EXPECT_EQ(Held(ref, 2), nullptr);
    EXPECT_EQ(Held(ref, 1), nullptr);
    KeepRendering(lf, text, 2, sharp, sizeof(int), &ref);
    EXPECT_EQ(Held(ref, 2), sharp.get());

    // A new ref finds the entry by its font and text, then holds it.
    KeptTextRef other;
    EXPECT_EQ(FindKeptRendering(lf, text, 1, &other).get(), smooth.get());
    EXPECT_EQ(Held(other, 1), smooth.get());
    // Keeping again what is kept changes nothing.
    KeepRendering(lf, text, 1, std::make_shared<int>(3), sizeof(int), &other);
    EXPECT_EQ(Held(other, 1), smooth.get());

    const bool was = SetTextCaching(false);
    EXPECT_EQ(Held(other, 1), nullptr);
    SetTextCaching(was);
    EXPECT_EQ(Held(other, 1), smooth.get());
}

TEST(TextLayout, WhatIsUsedOutlivesTheStoreGrowingPastItsSize)
{
    LOGFONTW lf{};
    lf.lfHeight = -11;
    const auto kept = std::make_shared<int>(1);
    // Entries that claim a large share of the store, so that a few pass its size.
    constexpr size_t kLarge = size_t{60} << 20;
    auto keep = [&](const std::wstring& text, size_t bytes, KeptTextRef* ref = nullptr) {
        KeepRendering(lf, text, 1, kept, bytes, ref);
    };
    auto found = [&](const std::wstring& text, KeptTextRef* ref = nullptr) {
        return FindKeptRendering(lf, text, 1, ref) != nullptr;
    };
    KeptTextRef drawn, once;
    keep(L"drawn at every paint", 1, &drawn);
    keep(L"drawn once", 1, &once);
    for (int i = 0; i < 7; ++i) {
        keep(L"large " + std::to_wstring(i), kLarge);
        // A repaint after each, through the ref as a device takes it.
        EXPECT_TRUE(Held(drawn, 1) || found(L"drawn at every paint", &drawn)) << i;
    }
    EXPECT_EQ(Held(drawn, 1), kept.get());
    EXPECT_TRUE(found(L"large 6"));
    // What nobody used since goes, its ref with it.
    EXPECT_EQ(Held(once, 1), nullptr);
    EXPECT_FALSE(found(L"drawn once", &once));
    EXPECT_FALSE(found(L"large 0"));
    // Kept again, it is held again.
    keep(L"drawn once", 1, &once);
    EXPECT_EQ(Held(once, 1), kept.get());
}

TEST(TextLayout, KeysTellFontsAndTextsApart)
{
    // A key that two texts shared would draw the one kept for the other.
    LOGFONTW arial{};
    const wchar_t face[] = L"Arial";
    std::copy(std::begin(face), std::end(face), arial.lfFaceName);
    LOGFONTW ar = arial;
    ar.lfFaceName[2] = 0;
    LOGFONTW turned = arial;
    turned.lfEscapement = 57;
    struct Case {
        const LOGFONTW* font;
        std::wstring text;
    };
    const Case cases[] = {
        {&arial, L""},
        {&arial, L"ial"},
        {&ar, L"ial"},
        {&ar, L""},
        {&turned, L"ial"},
        {&arial, std::wstring(1, L'\0')},
        {&arial, std::wstring(2, L'\0')},
        {&arial, L"\u00ff"},
        {&arial, L"\u00fe"},
        {&arial, L"\u00ff\u00ff"},
        {&arial, L"\u0100"},
        {&arial, L"\U0001F600"},
        {&arial, std::wstring(L"a") + L'\0' + L"b"},
        {&arial, L"ab"},
    };
    std::vector<std::string> keys;
    for (const Case& c : cases) {
        std::string key;
        TextKey(key, *c.font, c.text);
        keys.push_back(key);
    }
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]) << i << " " << j;
    // Nothing beyond the face name's end counts.
    LOGFONTW trailing = ar;
    trailing.lfFaceName[4] = L'x';
    std::string a, b;
    TextKey(a, ar, L"1");
    TextKey(b, trailing, L"1");
    EXPECT_EQ(a, b);
}
