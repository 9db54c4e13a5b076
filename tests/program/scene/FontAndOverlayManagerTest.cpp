/*
 * Checks that the font and overlay managers share objects by name, fall back when a font cannot be
 * made, and pass viewport and font events on to overlays. A fake factory installs itself as the
 * global scene text factory, so a creation asked of a manager ends in a fake object and needs no
 * device. The fake fonts write to the factory's log and the fake overlays keep the last pointer
 * they were given, and the tests read their results from there.
 */
#include "program/scene/DxError.h"
#include "program/scene/FontManager.h"
#include "program/scene/OverlayManager.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/Viewport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using util::ref_ptr;

struct FakeFont : dx::Font {
    // The log is held by reference, so the factory that owns it has to outlive the fonts it makes.
    FakeFont(const dx::NameKey& key, const dx::FontParameters& p, std::vector<std::string>& log)
        : dx::Font(key, nullptr), m_parameters(p), m_log(log)
    {}
    void PrepareGlyphs(wchar_t first, wchar_t last) override
    {
        m_log.push_back(GetName() + " glyphs " + std::to_string(first) + "-" + std::to_string(last));
    }
    int32_t GetTextWidth(const wchar_t*, size_t length) override { return int32_t(length) * 7; }
    void LoadImpl() override { m_log.push_back(GetName() + " loaded"); }
    void UnloadImpl() override {}
    dx::FontParameters m_parameters;
    std::vector<std::string>& m_log;
};

struct FakeOverlay : dx::OverlayResource {
    explicit FakeOverlay(const dx::NameKey& key) : dx::OverlayResource(key, nullptr) {}
    dx::Viewport* GetViewport() const override { return m_pViewport; }
    void SetViewport(dx::Viewport* v) override { m_pViewport = v; }
    void OnFontChanged(dx::Font* f) override { m_pChangedFont = f; }
    void LoadImpl() override {}
    void UnloadImpl() override {}
    dx::Viewport* m_pViewport = nullptr;
    dx::Font* m_pChangedFont = nullptr;
};

// Makes fake fonts and overlays; faces it is told about cannot be made.
struct FakeFactory : dx::SceneTextFactory {
    FakeFactory() { dx::SetSceneTextFactory(this); }
    ~FakeFactory() { dx::SetSceneTextFactory(nullptr); }
    dx::Font* Make(const dx::NameKey& key, const dx::FontParameters& p)
    {
        // Counted before the failure check, so an attempt that throws is counted too.
        ++made;
        if (failing.count(p.m_strFace)) dx::DxError::_Raise(D3DERR_NOTAVAILABLE);
        return new FakeFont(key, p, log);
    }
    dx::Font* CreateTextureFont(const dx::NameKey& key, const dx::FontParameters& p) override { return Make(key, p); }
    dx::Font* CreateOutlineFont(const dx::NameKey& key, const dx::FontParameters& p) override { return Make(key, p); }
    dx::OverlayResource* CreateOverlay(const dx::NameKey& key) override { return new FakeOverlay(key); }
    std::set<std::wstring> failing;
    std::vector<std::string> log;
    int made = 0;
};

// Members are built in this order and destroyed in reverse. The factory is installed before the
// managers exist and is removed only after they have dropped their fonts, which still refer to its
// log.
struct FontsAndOverlays : ::testing::Test {
    dx::ResourceGroupManager groups;
    FakeFactory factory;
    dx::FontManager fonts;
    dx::OverlayManager overlays;
};

TEST_F(FontsAndOverlays, TheDefaultFontIsMadeOnceAndNamesAreShared)
{
    const ref_ptr<dx::Font>& font = fonts.GetDefaultFont();
    ASSERT_TRUE(font);
    // Compares addresses, not fonts: both calls return a reference to the same stored pointer.
    EXPECT_EQ(&fonts.GetDefaultFont(), &font);
    EXPECT_EQ(factory.made, 1);
    // The order matters here: the glyph range is prepared before the font is loaded.
    EXPECT_EQ(factory.log, (std::vector<std::string>{"Default glyphs 32-127", "Default loaded"}));
    const auto& p = static_cast<FakeFont*>(font.get())->m_parameters;
    EXPECT_EQ(p.m_nHeight, 14);
    EXPECT_EQ(p.m_nWeight, 400);
    EXPECT_EQ(p.m_strFace, L"Arial");
    // The accessor returns a reference to the stored pointer, so this test adds no count of its
    // own.
    EXPECT_EQ(font->GetUseCount(), 1u);
    EXPECT_EQ(font->GetGroup(), groups.GetInternalGroup());
    // The name decides, whatever else is asked.
    EXPECT_EQ(fonts.CreateTextureFont("Default", nullptr, 30, 700, true, true, 1, 0, L"Other"), font);
    // Still one: a known name is answered without asking the factory, so the size, weight and face
    // passed above have no effect.
    EXPECT_EQ(factory.made, 1);
}

TEST_F(FontsAndOverlays, AFixedFontThatCannotBeMadeIsTheDefaultFontForGood)
{
    factory.failing.insert(L"Courier New");
    const ref_ptr<dx::Font>& fixed = fonts.GetFixedFont();
    EXPECT_EQ(fixed, fonts.GetDefaultFont());
    EXPECT_EQ(fonts.Find("Fixed"), nullptr) << "the failed name is free again";
    // The face could be made from here on, so getting the default font again shows that the
    // fallback was remembered and not retried.
    factory.failing.clear();
    EXPECT_EQ(fonts.GetFixedFont(), fonts.GetDefaultFont()) << "later calls keep the fallback";

    factory.failing.insert(L"Arial");
    // A second manager is needed because the first already holds its default font and would not
    // ask the factory again.
    dx::FontManager other;
    EXPECT_THROW(other.GetDefaultFont(), Tavlin::SystemError) << "the default font's own failure passes out";
    EXPECT_THROW(other.CreateOutlineFont("3d", nullptr, 20, 400, false, 0, 0, L""), Tavlin::SystemError);
    // Neither failed creation leaves an entry behind.
    EXPECT_EQ(other.GetCount(), 0u);
}

TEST_F(FontsAndOverlays, OverlaysLoseAViewportThatChangesSize)
{
    ref_ptr<dx::OverlayResource> a = overlays.Create("a", nullptr);
    ref_ptr<dx::OverlayResource> b = overlays.Create("b", nullptr);
    ref_ptr<dx::OverlayResource> c = overlays.Create("c", nullptr);
    EXPECT_EQ(overlays.Create("a", nullptr), a);
    dx::Viewport shared, other;
    a->SetViewport(&shared);
    b->SetViewport(&shared);
    c->SetViewport(&other);
    dx::Viewport unused;
    // No overlay uses this viewport, so the call must leave the others attached.
    overlays.DetachViewport(&unused);
    EXPECT_EQ(a->GetViewport(), &shared);
    overlays.DetachViewport(&shared);
    EXPECT_EQ(a->GetViewport(), nullptr);
    EXPECT_EQ(b->GetViewport(), nullptr);
    EXPECT_EQ(c->GetViewport(), &other);

    // The viewport's own resize reaches the overlays and the render system.
    struct Target : dx::RenderTarget {
        Target() : dx::RenderTarget(0, 20, 10) {}
        void CreateDeviceObjects() override {}
        void ReleaseDeviceObjects() override {}
    };
    dx::RenderSystem renderSystem;
    Target target;
    // The detaching below comes from UpdateDimensions alone; the test does not call DetachViewport
    // for this viewport.
    auto* v = new dx::Viewport;
    target.AddViewport(v);
    c->SetViewport(v);
    v->UpdateDimensions();
    EXPECT_EQ(c->GetViewport(), nullptr);

    overlays.NotifyFontReleased(fonts.GetDefaultFont().get());
    // This overlay lost its viewport earlier and still hears of the font.
    EXPECT_EQ(static_cast<FakeOverlay*>(b.get())->m_pChangedFont, fonts.GetDefaultFont().get());
}

} // namespace
