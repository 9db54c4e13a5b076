/*
 * Checks the overlay widgets from layout through queueing to drawing, and what happens when a part
 * of them cannot load. The fixture builds a loaded overlay on a viewport of 200 by 100, to which
 * the tests add children. A frame clears the queue and updates the overlay, which lays the widgets
 * out and queues them by group and priority, where the tests look for them. Later tests cover
 * failed loads, colours, and the choice between the scene manager and the 2D context for drawing a
 * queue group.
 */
#include "DeviceFixture.h"

#include "program/scene/AdapterList.h"
#include "program/scene/Border.h"
#include "program/scene/Camera.h"
#include "program/scene/DxError.h"
#include "program/scene/EngineTextFactory.h"
#include "program/scene/FontManager.h"
#include "program/scene/Label.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MovableObject.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Overlay.h"
#include "program/scene/OverlayManager.h"
#include "program/scene/Pass.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/Technique.h"
#include "program/scene/Texture.h"
#include "program/scene/TextureFont.h"
#include "program/scene/TextureManager.h"
#include "program/scene/Viewport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using util::ref_ptr;
namespace ui = dx::ui;

// Gives the viewport a size to work from without making anything on the device.
struct SizedTarget : dx::RenderTarget {
    SizedTarget(int32_t w, int32_t h) : dx::RenderTarget(1, w, h) {}
    void CreateDeviceObjects() override {}
    void ReleaseDeviceObjects() override {}
};

// Records what it was given each frame.
struct Probe : ui::Component {
    void Update(int32_t group, float depth, float range) override
    {
        updates.push_back({depth, range});
        // Passes the call on, so that a probe is laid out and queued like any other widget.
        ui::Component::Update(group, depth, range);
    }
    std::vector<std::pair<float, float>> updates;
};

struct WidgetTest : test_scene::DeviceFixture {
    WidgetTest()
    {
        // The capabilities are set before the overlay is made and loaded, so that they already
        // hold when its materials are.
        g_pDeviceInfo->m_Caps.PrimitiveMiscCaps = D3DPMISCCAPS_SEPARATEALPHABLEND;
        g_pDeviceInfo->m_Caps.TextureOpCaps = 0x3FFFFFF;
        dx::SetSceneTextFactory(&dx::TheEngineTextFactory());
        target.AddViewport(viewport);
        // Can only follow AddViewport, as the size comes from the target.
        viewport->UpdateDimensions();
        overlay = static_cast<dx::Overlay*>(overlays.Create("panel", groups.GetDefaultGroup()).get());
        // A loaded overlay makes each child load as soon as it is added, which the failure tests
        // rely on.
        overlay->Load();
    }
    // Runs before the members are destroyed: the overlay goes while the managers still exist, and
    // the queue is emptied because its entries point to widgets. The text factory is a global, so
    // it is cleared for the next test.
    ~WidgetTest() override
    {
        overlay->Unload();
        overlay = nullptr;
        queue.Clear(0);
        dx::SetSceneTextFactory(nullptr);
    }
    ui::Container& Root() { return overlay->GetRoot(); }
    // What the frame queued in the overlay group: priority -> renderables.
    std::map<uint32_t, std::vector<dx::Renderable*>> Queued(int32_t group = 950)
    {
        std::map<uint32_t, std::vector<dx::Renderable*>> out;
        auto it = queue.GetGroups().find(group);
        // A group in which nothing was queued may not exist, and counts as empty.
        if (it == queue.GetGroups().end()) return out;
        for (auto& [priority, pg] : it->second->GetPriorityGroups())
            for (auto c : {dx::QueuePriorityGroup::BASIC, dx::QueuePriorityGroup::TRANSPARENT}) {
                auto& collection = pg->GetCollection(c);
                // Both collections end up in one list per priority, the basic entries before the
                // transparent ones.
                for (const auto& e : collection.GetSortedList()) out[priority].push_back(e.first);
            }
        return out;
    }
    void Frame()
    {
        // Without this the entries of the frame before would still be counted.
        queue.Clear(3);
        overlay->Update(*viewport);
    }

    dx::RenderQueue queue;
    dx::ResourceGroupManager groups;
    dx::MaterialManager materials;
    dx::TextureManager textures;
    dx::FontManager fonts;
    dx::OverlayManager overlays;
    // Declared before the viewport, whose initialiser takes its address.
    dx::Camera camera;
    SizedTarget target{200, 100};
    dx::Viewport* viewport = new dx::Viewport(&camera);
    ref_ptr<dx::Overlay> overlay;
};

TEST_F(WidgetTest, ChildrenLayOutAgainstTheirParent)
{
    struct Case {
        const char* name;
        // A value is a share of the parent plus an offset: {0.5, -10} of 200 is 90. Anchored right
        // that leaves x = 200 - 90 = 110, and centred with an offset of 5 it gives 55 + 5 = 60.
        ui::RelativeValue width, x;
        int32_t anchor;
        // The minimum is applied first and the maximum after it: 90 is above the minimum of 60 and
        // is then cut to 50.
        ui::RelativeValue minimum, maximum;
        float expectedX, expectedWidth;
    };
    const std::vector<Case> cases = {
        {"fills its parent", {1, 0}, {0, 0}, ui::ANCHOR_LEFT, {0, 0}, {1, 0}, 0, 200},
        {"half less 10", {0.5f, -10}, {0, 0}, ui::ANCHOR_LEFT, {0, 0}, {1, 0}, 0, 90},
        {"anchored right", {0.5f, -10}, {0, 0}, ui::ANCHOR_RIGHT, {0, 0}, {1, 0}, 110, 90},
        {"centred", {0.5f, -10}, {0, 5}, ui::ANCHOR_CENTRE, {0, 0}, {1, 0}, 60, 90},
        {"the maximum wins over the minimum", {0.5f, -10}, {0, 0}, ui::ANCHOR_LEFT, {0, 60}, {0, 50}, 0, 50},
        {"raised to the minimum", {0, 20}, {0.25f, 0}, ui::ANCHOR_LEFT, {0, 60}, {1, 0}, 50, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* child = new ui::Component();
        Root().AddChild(child);
        child->SetBounds(c.x, {0, 0}, c.width, {1, 0});
        child->SetHorizontalAnchor(c.anchor);
        child->SetMinimumSize(c.minimum, {0, 0});
        child->SetMaximumSize(c.maximum, {1, 0});
        Frame();
        EXPECT_EQ(Root().GetOuter().w, 200);
        EXPECT_EQ(Root().GetOuter().h, 100);
        EXPECT_EQ(child->GetOuter().x, c.expectedX);
        EXPECT_EQ(child->GetOuter().w, c.expectedWidth);
        // Deleted while still attached, so that the next case finds the root without it.
        delete child;
    }
}

TEST_F(WidgetTest, WidgetsQueueInTheOverlayGroupWithTheirShareOfTheDepth)
{
    auto* a = new Probe();
    auto* b = new Probe();
    auto* c = new Probe();
    for (Probe* p : {a, b, c}) Root().AddChild(p);
    // Affects the priority in the queue, not the share of the depth: b still gets the middle step
    // below, but is queued at 600 instead of 500.
    b->m_bOnTop = true;
    overlay->Update(*viewport);
    // The range is split among the three children and one further step, so each step is 1/4 and
    // the first child lies at 3 - 0.25.
    EXPECT_EQ(a->updates.back(), (std::pair<float, float>{2.75f, 0.25f})) << "depth 3, range 1, four steps";
    EXPECT_EQ(c->updates.back(), (std::pair<float, float>{2.25f, 0.25f}));

    // Drops what the update above queued, so that the lists compared below hold each widget once.
    queue.Clear(3);
    // Called directly with depth 1 and range 1 to show that the steps follow the values passed in:
    // 0.75, 0.5, 0.25.
    Root().Update(950, 1, 1);
    EXPECT_EQ(a->updates.back(), (std::pair<float, float>{0.75f, 0.25f}));
    EXPECT_EQ(b->updates.back(), (std::pair<float, float>{0.5f, 0.25f}));
    EXPECT_EQ(c->updates.back(), (std::pair<float, float>{0.25f, 0.25f}));
    auto queued = Queued();
    EXPECT_EQ(queued[500], (std::vector<dx::Renderable*>{a, c}));
    EXPECT_EQ(queued[600], (std::vector<dx::Renderable*>{b}));
    EXPECT_EQ(queued.size(), 2u);
    // 500 and 600 are priorities inside group 950 and must not turn up as groups.
    for (int32_t other : {500, 600, 0}) EXPECT_TRUE(Queued(other).empty()) << other;

    // A child beyond its parent is cut; one wholly outside is not queued.
    a->SetBounds({1, -50}, {0, 0}, {0, 100}, {0, 10});
    // Starts at 210, past the right edge, so nothing of it is visible.
    b->SetBounds({1, 10}, {0, 0}, {0, 100}, {0, 10});
    Frame();
    EXPECT_EQ(a->GetVisibleOuter().x, 150);
    EXPECT_EQ(a->GetVisibleOuter().w, 50);
    queued = Queued();
    EXPECT_EQ(queued[500], (std::vector<dx::Renderable*>{a, c}));
    EXPECT_TRUE(queued[600].empty());

    // Hidden: nothing laid out or queued.
    overlay->m_bVisible = false;
    // The frame before left the root laid out. It is invalidated so that a layout done while
    // hidden would be noticed.
    Root().InvalidateLayout();
    Frame();
    EXPECT_TRUE(Queued().empty());
    EXPECT_FALSE(Root().IsLaidOut());
}

TEST_F(WidgetTest, ALabelPlacesItsTextInItsBoxAndPreparesItsGlyphs)
{
    auto* label = new ui::Label(ui::ANCHOR_LEFT);
    Root().AddChild(label);
    label->SetBounds({0, 10}, {0, 20}, {0, 150}, {0, 40});
    label->SetText(L"Speed");
    auto* font = static_cast<dx::TextureFont*>(fonts.GetDefaultFont().get());
    // The default font does not have this glyph yet, which makes the later check meaningful.
    EXPECT_FALSE(font->HasGlyphs(L"\u00e9", 1));
    Frame();
    EXPECT_EQ(label->GetPreferredWidth(), float(font->GetTextWidth(L"Speed", 5)));
    EXPECT_EQ(label->GetPreferredHeight(), float(font->GetLineHeight()));
    // A reference to a part of the label, so it shows the new position after each later frame.
    const auto& text = label->GetTextPart();
    EXPECT_EQ(text.m_fX, 10) << "alignment 1 keeps the text at the left edge";
    // Rounded to a whole pixel: a text height of 15 leaves 25, half of it is 12.5, which becomes
    // 13, and the label's own y of 20 is added.
    EXPECT_EQ(text.m_fY, std::floor((40 - label->GetPreferredHeight()) * 0.5f + 0.5f) + 20) << "centred vertically";
    // A transparent label without border queues only its text, half a range further.
    const auto queued = Queued();
    ASSERT_EQ(queued.at(500).size(), 1u);
    EXPECT_EQ(queued.at(500)[0], &text);
    // With one child the range of 1 is split in two steps of 0.5, and half of that is 0.25.
    EXPECT_FLOAT_EQ(text.m_fViewDepth, label->GetViewDepth() - 0.25f);

    label->SetText(L"\u00e9t\u00e9");
    Frame();
    EXPECT_TRUE(font->HasGlyphs(L"\u00e9", 1)) << "prepared before the layout";
    label->m_nHorizontalAlignment = ui::ANCHOR_RIGHT;
    Frame();
    // The right edge of the label is 10 + 150 = 160.
    EXPECT_EQ(text.m_fX, 160 - label->GetPreferredWidth());
}

TEST_F(WidgetTest, BordersInsetTheirWidgetAndDrawTheirLines)
{
    auto* panel = new ui::Panel(new ui::LineBorder(ui::ColorSetting(0, 1, 0, 1), 2));
    Root().AddChild(panel);
    panel->SetBounds({0, 10}, {0, 10}, {0, 20}, {0, 10});
    Frame();
    // A border of 2 takes that much from each side: x is 10 + 2, the width 20 - 4 and the height
    // 10 - 4.
    EXPECT_EQ(panel->GetInner().x, 12);
    EXPECT_EQ(panel->GetInner().w, 16);
    EXPECT_EQ(panel->GetInner().h, 6);

    dx::SceneManager manager;
    ui::DrawContext& context = manager.GetDrawContext();
    context.OnRenderQueueStarted({&manager, 950});
    // Without a background only the lines of the border are left to compare.
    panel->m_bTransparent = true;
    panel->Draw(context);
    // The context collects the lines and sends them to the device when the queue ends. Clearing
    // here leaves just those draws in the record.
    Device()->ClearCalls();
    context.OnRenderQueueEnded({&manager, 950});
    std::vector<std::vector<float>> lines;
    for (const auto& d : Device()->Draws()) {
        std::vector<ui::DrawContext::LineVertex> v(d.vertices.size() / sizeof(ui::DrawContext::LineVertex));
        std::memcpy(v.data(), d.vertices.data(), v.size() * sizeof v[0]);
        // Two vertices make a line, so the list is read in pairs.
        for (size_t i = 0; i + 1 < v.size(); i += 2) lines.push_back({v[i].x, v[i].y, v[i + 1].x, v[i + 1].y});
    }
    // Two rings: left, top, right, bottom, each side short where the next begins.
    const std::vector<std::vector<float>> expected = {
        {10, 11, 10, 19}, {10, 10, 28, 10}, {29, 10, 29, 18}, {11, 19, 29, 19},
        {11, 12, 11, 18}, {11, 11, 27, 11}, {28, 11, 28, 17}, {12, 18, 28, 18},
    };
    // The outer ring covers pixels 10 to 29 across and 10 to 19 down, the last ones inside a box
    // of 20 by 10 at (10, 10). The second ring lies one pixel further in on each side.
    EXPECT_EQ(lines, expected);

    // A bevel takes its colours from the background.
    ref_ptr<ui::BevelBorder> bevel = new ui::BevelBorder(ui::BevelBorder::RAISED);
    panel->m_Background = ui::GradientFill(ui::ColorSetting(0.5f, 0.5f, 0.5f, 1));
    const ui::ColorSetting ho = bevel->GetHighlightOuter(*panel), so = bevel->GetShadowOuter(*panel);
    // The outer highlight is 1.44 times the grey of 0.5 and the inner one 1.2 times, giving 0.72
    // and 0.6. Alpha is left as it is.
    EXPECT_FLOAT_EQ(ho.m_fRed, 0.72f);
    EXPECT_FLOAT_EQ(ho.m_fBlue, 0.72f);
    EXPECT_EQ(ho.m_fAlpha, 1.0f);
    EXPECT_FLOAT_EQ(so.m_fGreen, 0.5f * 0.693889f);
    EXPECT_EQ(so.m_fAlpha, 1.0f);
    EXPECT_FLOAT_EQ(bevel->GetHighlightInner(*panel).m_fRed, 0.6f);
    panel->m_Background = ui::GradientFill(ui::ColorSetting(0.9f, 0.9f, 0.9f, 1));
    // 0.9 times 1.44 would be 1.296.
    EXPECT_EQ(bevel->GetHighlightOuter(*panel).m_fRed, 1.0f) << "limited to 1";
}

// A texture whose load fails.
struct FailingTexture : dx::Texture {
    FailingTexture() : dx::Texture(dx::NameKey("failing"), nullptr) {}
    void LoadImpl() override { dx::DxError::_Raise(D3DERR_INVALIDCALL); }
    D3DRESOURCETYPE GetResourceType() const override { return D3DRTYPE_TEXTURE; }
    void CreateDeviceObjects() override {}
};

TEST_F(WidgetTest, AChildThatCannotLoadIsUndoneAndDeleted)
{
    ref_ptr<dx::Material> failing = new dx::Material(dx::NameKey("failing"));
    ref_ptr<dx::Texture> texture = new FailingTexture();
    // The texture is reached only through the material's technique and pass, so the failure comes
    // from deep inside the load.
    failing->CreateTechnique()->CreatePass()->CreateTextureUnit(texture.get());
    dx::FontParameters p;
    p.m_nHeight = 12;
    ref_ptr<dx::Font> font = new dx::TextureFont(dx::NameKey("own"), p);

    auto* label = new ui::Label(ui::ANCHOR_LEFT);
    label->SetFont(font.get());
    label->SetMaterial(failing.get());
    EXPECT_EQ(font->GetUseCount(), 0u) << "detached: nothing loaded";
    // The root belongs to a loaded overlay, so adding the label loads its font and material at
    // once, and the material throws.
    EXPECT_THROW(Root().AddChild(label), dx::DxError);
    EXPECT_EQ(Root().GetChildCount(), 0u);
    EXPECT_EQ(font->GetUseCount(), 0u) << "the font loaded for it is given back";
    // The one reference left is the test's own. The label gave up its reference when it was
    // deleted, so the pointer to it must not be used from here on.
    EXPECT_EQ(font->GetRefCount(), 1) << "the child was deleted";
    // Dropping the material lets go of its pass, which is then cleared up with the other pending
    // ones.
    failing = nullptr;
    dx::ProcessPendingPasses();
}

TEST_F(WidgetTest, AnOverlayThatCannotLoadUndoesWhatItLoaded)
{
    ref_ptr<dx::Material> failing = new dx::Material(dx::NameKey("failing"));
    ref_ptr<dx::Texture> texture = new FailingTexture();
    failing->CreateTechnique()->CreatePass()->CreateTextureUnit(texture.get());
    dx::FontParameters p;
    p.m_nHeight = 12;
    ref_ptr<dx::Font> font = new dx::TextureFont(dx::NameKey("own"), p);

    // Unloaded first, so that the children can be added and given their parts without loading
    // anything.
    overlay->Unload();
    auto* first = new ui::Label(ui::ANCHOR_LEFT);
    auto* second = new ui::Component();
    Root().AddChild(first);
    Root().AddChild(second);
    first->SetFont(font.get());
    second->SetMaterial(failing.get());
    // Children are attached in order: the first one takes its font, then the second fails, and
    // both the first and the root have to be detached again.
    EXPECT_THROW(overlay->Load(), dx::DxError);
    EXPECT_EQ(font->GetUseCount(), 0u) << "the child attached before is detached again";
    EXPECT_EQ(first->GetOverlay(), nullptr);
    EXPECT_EQ(Root().GetOverlay(), nullptr);
    EXPECT_EQ(overlay->GetUseCount(), 0u);
    // Unlike a child refused by AddChild, these were in the tree before the load began, so they
    // stay there.
    EXPECT_EQ(Root().GetChildCount(), 2u) << "an attachment failing later deletes nothing";

    // Takes away the cause of the failure. The same overlay must then load normally, which shows
    // that nothing was left half done.
    second->SetMaterial(nullptr);
    overlay->Load();
    EXPECT_EQ(font->GetUseCount(), 1u);
    EXPECT_EQ(first->GetOverlay(), overlay.get());
    failing = nullptr;
    dx::ProcessPendingPasses();
}

TEST(ColourSettings, APackedColourIsMadeAgainAfterAChange)
{
    ui::ColorSetting c;
    // A new setting has no channel of its own; it is complete once all four are set.
    EXPECT_FALSE(c.IsComplete());
    c.SetRed(1);
    c.SetGreen(0);
    c.SetBlue(0);
    EXPECT_FALSE(c.IsComplete()) << "alpha still inherited";
    c.SetAlpha(1);
    EXPECT_TRUE(c.IsComplete());
    EXPECT_EQ(c.GetPacked(), 0xFFFF0000u);
    // The packed value has been read once already, so this shows that a change discards the stored
    // one.
    c.SetBlue(1);
    EXPECT_EQ(c.GetPacked(), 0xFFFF00FFu);
    ui::GradientFill fill(c);
    // Changes the two lower corners only; the top left one keeps its alpha.
    fill.SetBottomAlpha(0);
    EXPECT_EQ(fill.m_Corners[ui::GradientFill::TOP_LEFT].GetPacked(), 0xFFFF00FFu);
    EXPECT_EQ(fill.m_Corners[ui::GradientFill::BOTTOM_RIGHT].GetPacked(), 0x00FF00FFu);
    // A quarter of the way down from alpha 1 to alpha 0 gives 0.75.
    EXPECT_FLOAT_EQ(fill.Interpolate(0.5f, 0.25f).m_fAlpha, 0.75f);
}

// Drawn either by the scene manager (its render operation is asked for) or by the 2D context.
struct EitherWay : ui::Drawable {
    explicit EitherWay(dx::Technique* t) : technique(t) { m_nRenderFlags = 0; }
    dx::Technique* GetTechnique() override { return technique; }
    void GetRenderOperation(dx::RenderOperation& op) override
    {
        // The two counters tell which path was taken: this one for the scene manager, the other
        // for the context.
        ++rendered;
        op.m_nVertexCount = 3;
        op.m_pVertexDeclaration = &declaration;
    }
    float GetSquaredViewDepth(dx::Camera&) override { return 0; }
    void Draw(ui::DrawContext&) override { ++drawn; }
    dx::Technique* technique;
    dx::VertexDeclaration declaration{D3DFVF_XYZ};
    int rendered = 0, drawn = 0;
};

struct Queueing : dx::MovableObject {
    bool IsCulled(dx::Camera&) override { return false; }
    void QueueRenderables(dx::RenderQueue& q) override
    {
        // The entries are plain pointers, so the drawables must live as long as the object is
        // attached.
        for (auto [r, group] : entries) q.AddRenderable(r, group, 500);
    }
    std::vector<std::pair<dx::Renderable*, int32_t>> entries;
};

TEST_F(WidgetTest, OverlayGroupsAreDrawnByTheContextWhileAnOverlayIsAttached)
{
    dx::SceneManager manager;
    dx::Technique* technique = materials.GetDefaultOverlayMaterial()->GetBestTechnique();
    EitherWay scene(technique), overlayGroup(technique);
    ref_ptr<Queueing> object = new Queueing();
    // 949 lies just below the overlay group, so the pair shows that the context takes over 950 and
    // leaves its neighbour alone.
    object->entries = {{&scene, 949}, {&overlayGroup, 950}};
    manager.GetRootNode()->AttachObject(object.get());

    manager.AttachOverlay(overlay.get());
    // Attached twice on purpose: the single detach below must be enough to remove it.
    manager.AttachOverlay(overlay.get());
    manager.RenderScene(camera, *viewport);
    EXPECT_EQ(scene.rendered, 1);
    EXPECT_EQ(scene.drawn, 0);
    EXPECT_EQ(overlayGroup.drawn, 1);
    EXPECT_EQ(overlayGroup.rendered, 0);
    EXPECT_EQ(manager.GetCurrentVisitor(), &manager.GetDefaultVisitor()) << "given back after the group";
    EXPECT_EQ(overlay->GetViewport(), viewport) << "laid out for the viewport drawn";

    manager.DetachOverlay(overlay.get());
    manager.RenderScene(camera, *viewport);
    EXPECT_EQ(overlayGroup.drawn, 1) << "no overlay: the context no longer listens";
    // The same drawable is now asked for its render operation, while its drawn count stays at the
    // 1 from the first scene.
    EXPECT_EQ(overlayGroup.rendered, 1);
    // The scene manager is declared first and so destroyed last. Detaching here keeps it from
    // holding on to an object whose drawables are already gone.
    manager.GetRootNode()->DetachAllObjects();
}

} // namespace
