/*
 * Drives the material tree, in which a material holds techniques, a technique holds passes and a
 * pass holds texture units, and checks colour packing and the manager's default materials beside
 * it. Support checks read the device caps through a global pointer that the fixture aims at its
 * own description, so a test takes an ability away by changing a word of it. Textures that count
 * their users show whether loading and unloading balance. Destroyed passes and passes with stale
 * sort keys wait in global queues until ProcessPendingPasses runs, which is why queue contents are
 * asserted around that call.
 */
#include "platform/d3d/D3D9States.h"
#include "program/scene/AdapterList.h"
#include "program/scene/DxError.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/TextureUnitState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using util::ref_ptr;

// A texture that only counts; it can be told to fail its load.
struct PlainTexture : dx::Texture {
    explicit PlainTexture(const dx::NameKey& key) : dx::Texture(key, nullptr) {}
    void LoadImpl() override
    {
        if (m_bFail) dx::DxError::_Raise(D3DERR_INVALIDCALL);
    }
    D3DRESOURCETYPE GetResourceType() const override { return D3DRTYPE_TEXTURE; }
    void CreateDeviceObjects() override {}
    bool m_bFail = false;
};

// Device caps that allow everything the passes ask, until a test takes something away.
struct Materials : ::testing::Test {
    Materials()
    {
        // The support test zeroes this word, and a pass that asks for its own alpha blend factors
        // is then refused.
        info.m_Caps.PrimitiveMiscCaps = D3DPMISCCAPS_SEPARATEALPHABLEND | 0x8000 | 0x400;
        info.m_Caps.TextureOpCaps = 0x3FFFFFF;
        // The global keeps the address of a member, so the destructor has to clear it before info
        // goes away with the fixture.
        g_pDeviceInfo = &info;
    }
    ~Materials() override
    {
        // The material goes first because its passes are queued as it dies; emptying the queue
        // afterwards keeps them from turning up in the next test's queue checks.
        material = nullptr;
        dx::ProcessPendingPasses();
        g_pDeviceInfo = nullptr;
    }
    dx::DeviceInfo info;
    ref_ptr<dx::Material> material = new dx::Material(dx::NameKey("m"));
};

TEST(ColourPacking, TruncatesAndKeepsTheLowByte)
{
    // Each channel is multiplied by 255 and cut to an integer: 0.5 gives 127.5, then 0x7F.
    // Out-of-range values are not clamped: 1.5 gives 382, or 0x17E, which keeps 0x7E, and -0.5
    // gives -127, whose low byte is 0x81.
    EXPECT_EQ(dx::ColorToARGB({1, 0.5f, 0, 1}), 0xFFFF7F00u);
    EXPECT_EQ(dx::ColorToABGR({1, 0.5f, 0, 1}), 0xFF007FFFu);
    EXPECT_EQ(dx::ColorToARGB({1.5f, -0.5f, 0, 0}), 0x007E8100u);
    const D3DCOLORVALUE c = dx::ARGBToColor(0x80FF0000);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    // The same number as above, read with red and blue exchanged, so the 0xFF byte lands in blue.
    const D3DCOLORVALUE d = dx::ABGRToColor(0x80FF0000);
    EXPECT_EQ(d.b, 1.0f);
    EXPECT_EQ(d.r, 0.0f);
}

TEST_F(Materials, PassesStartWithTheirDefaultsAndRenumberWhenOneLeaves)
{
    dx::Technique* t = material->CreateTechnique();
    // The argument is the user data and not the index, which comes from the pass's place in its
    // technique.
    dx::Pass* a = t->CreatePass(7);
    EXPECT_EQ(a->GetIndex(), 0);
    EXPECT_EQ(a->m_nSourceBlend, D3DBLEND_ONE);
    EXPECT_EQ(a->m_nDestBlend, D3DBLEND_ZERO);
    EXPECT_EQ(a->m_nAlphaFunc, D3DCMP_ALWAYS);
    EXPECT_EQ(a->m_nAlphaSourceBlend, D3DBLEND_ONE);
    EXPECT_EQ(a->m_Material.m_nDiffuseSource, DWORD(D3DMCS_COLOR1));
    EXPECT_EQ(a->m_Points.m_fMaxSize, 64.0f);
    EXPECT_TRUE(a->m_bUnread);
    EXPECT_EQ(a->GetUserData(), 7u);
    a->UpdateSortKey();
    EXPECT_EQ(a->GetSortKey(), 0);

    dx::Pass* b = t->CreatePass();
    dx::Pass* c = t->CreatePass();
    // Gives b a valid key, so that the renumbering has something to invalidate. The key of c is
    // never computed, so c has no reason to enter the dirty queue.
    b->UpdateSortKey();
    a->Destroy();
    // A second Destroy must leave the queue alone; linking the pass in again would give it a next
    // pointer to itself.
    a->Destroy();
    EXPECT_EQ(g_pDeletedPasses, a);
    EXPECT_EQ(a->GetNext(), nullptr) << "queued once";
    EXPECT_TRUE(a->IsQueuedForDeletion()) << "still there until the queue is cleared";
    EXPECT_EQ(b->GetIndex(), 0);
    EXPECT_EQ(c->GetIndex(), 1);
    EXPECT_EQ(g_pDirtyPasses, b) << "only a pass whose key was valid is marked";
    EXPECT_FALSE(b->IsSortKeyValid());
    // Deletes the queued passes and recomputes the stale keys in one go. The pointer a must not be
    // used after this.
    dx::ProcessPendingPasses();
    EXPECT_EQ(g_pDeletedPasses, nullptr);
    EXPECT_EQ(g_pDirtyPasses, nullptr);
    EXPECT_TRUE(b->IsSortKeyValid());
    EXPECT_EQ(t->GetPassCount(), 2u);
}

TEST_F(Materials, SortKeysComeFromIndexAndTextureNames)
{
    ref_ptr<PlainTexture> first = new PlainTexture(dx::NameKey("first", 0x12345));
    ref_ptr<PlainTexture> second = new PlainTexture(dx::NameKey("second", 0xABCDE));
    dx::Technique* t = material->CreateTechnique();
    // An empty pass ahead of the tested one, so that the tested one has index 1 and the index
    // shows in its key.
    t->CreatePass();
    dx::Pass* p = t->CreatePass();
    p->CreateTextureUnit(first.get());
    p->UpdateSortKey();
    // The index sits at bit 28 and each name adds the low 14 bits of its hash, the first unit's
    // shifted up by 14. So 0x12345 gives 0x2345, and below 0xABCDE gives 0x3CDE.
    EXPECT_EQ(uint32_t(p->GetSortKey()), 0x10000000u + (0x2345u << 14));
    p->CreateTextureUnit(second.get());
    EXPECT_FALSE(p->IsSortKeyValid()) << "a new unit changes the key";
    p->UpdateSortKey();
    EXPECT_EQ(uint32_t(p->GetSortKey()), 0x10000000u + (0x2345u << 14) + 0x3CDE);
}

TEST_F(Materials, SupportIsDecidedByTheFirstPassAndLoadingSkipsUnsupportedPasses)
{
    ref_ptr<PlainTexture> used = new PlainTexture(dx::NameKey("used"));
    ref_ptr<PlainTexture> skipped = new PlainTexture(dx::NameKey("skipped"));
    info.m_Caps.PrimitiveMiscCaps = 0; // no separate alpha blending
    dx::Technique* unsupported = material->CreateTechnique();
    unsupported->CreatePass()->m_nAlphaSourceBlend = D3DBLEND_SRCALPHA;
    dx::Technique* good = material->CreateTechnique();
    good->CreatePass()->CreateTextureUnit(used.get());
    dx::Pass* later = good->CreatePass();
    later->m_nAlphaDestBlend = D3DBLEND_INVSRCALPHA;
    later->CreateTextureUnit(skipped.get());

    // Techniques are tried in order: the first is refused for its alpha blending, the second is
    // accepted on its plain first pass although its second pass asks for the same ability.
    EXPECT_EQ(material->GetBestTechnique(), good);
    EXPECT_TRUE(unsupported->IsExamined());
    EXPECT_FALSE(unsupported->IsSupported());
    EXPECT_TRUE(good->IsSupported()) << "the later pass is not consulted";
    material->Load();
    EXPECT_EQ(used->GetUseCount(), 1u);
    EXPECT_EQ(skipped->GetUseCount(), 0u);
    material->Unload();
    EXPECT_EQ(used->GetUseCount(), 0u);

    // Examined once: a device that could now does not change the choice.
    info.m_Caps.PrimitiveMiscCaps = D3DPMISCCAPS_SEPARATEALPHABLEND;
    // This drops the choice but not the verdict stored in each technique, so the first one is
    // passed over again.
    material->ForgetBestTechnique();
    EXPECT_EQ(material->GetBestTechnique(), good);

    // Arguments the device cannot take make a pass unsupported.
    dx::Technique* constant = material->CreateTechnique();
    dx::TextureUnitState* unit = constant->CreatePass()->CreateTextureUnit(used.get());
    unit->m_nColorArg2 = D3DTA_CONSTANT;
    info.m_Caps.PrimitiveMiscCaps = D3DPMISCCAPS_SEPARATEALPHABLEND;
    // This technique was made after the last search, so the caps now in force decide, without the
    // two numeric bits the fixture had set.
    EXPECT_FALSE(constant->CheckSupport());
}

// The first pass takes its texture, then the second one throws. The exception reaches the caller,
// but the count of the first texture must be back at 0 and neither material nor technique may
// count as loaded.
TEST_F(Materials, AFailedLoadGivesBackTheTexturesOfTheEarlierPasses)
{
    ref_ptr<PlainTexture> a = new PlainTexture(dx::NameKey("a")), b = new PlainTexture(dx::NameKey("b"));
    b->m_bFail = true;
    dx::Technique* t = material->CreateTechnique();
    t->CreatePass()->CreateTextureUnit(a.get());
    t->CreatePass()->CreateTextureUnit(b.get());
    EXPECT_THROW(material->Load(), dx::DxError);
    EXPECT_EQ(a->GetUseCount(), 0u);
    EXPECT_EQ(material->GetUseCount(), 0u);
    EXPECT_FALSE(t->IsLoaded());
}

TEST_F(Materials, IlluminationPassesSplitALitTexturedPassInThree)
{
    ref_ptr<PlainTexture> texture = new PlainTexture(dx::NameKey("decal"));
    dx::Technique* t = material->CreateTechnique();
    dx::Pass* p = t->CreatePass();
    p->m_Material.m_Material.Ambient = {0, 0, 0, 1};
    p->m_Material.m_Material.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    p->CreateTextureUnit(texture.get());
    // Loading first puts the texture's count at 1, the figure against which the copies are
    // measured at the end.
    material->Load();
    ASSERT_EQ(texture->GetUseCount(), 1u);

    t->BuildIlluminationPasses();
    std::vector<dx::Pass*> passes;
    for (dx::Pass* i = t->GetFirstIlluminationPass(); i; i = i->GetNextIllumination()) passes.push_back(i);
    ASSERT_EQ(passes.size(), 3u);
    // A black default pass for the ambient stage.
    EXPECT_EQ(passes[0]->GetIlluminationStage(), 0);
    EXPECT_EQ(passes[0]->m_Material.m_Material.Diffuse.r, 0.0f);
    EXPECT_EQ(passes[0]->m_Material.m_Material.Diffuse.a, 1.0f);
    EXPECT_EQ(passes[0]->m_Material.m_Material.Ambient.r, 0.0f);
    EXPECT_EQ(passes[0]->GetTextureUnitCount(), 0u);
    // The light added up without the texture.
    EXPECT_EQ(passes[1]->GetIlluminationStage(), 1);
    EXPECT_EQ(passes[1]->GetTextureUnitCount(), 0u);
    EXPECT_EQ(passes[1]->m_nSourceBlend, D3DBLEND_ONE);
    // One and one adds this pass to what the ambient stage has drawn.
    EXPECT_EQ(passes[1]->m_nDestBlend, D3DBLEND_ONE);
    EXPECT_EQ(passes[1]->m_Material.m_Material.Diffuse.r, 0.5f);
    // The texture multiplied in, unlit.
    EXPECT_EQ(passes[2]->GetIlluminationStage(), 2);
    EXPECT_EQ(passes[2]->GetTextureUnitCount(), 1u);
    EXPECT_FALSE(passes[2]->m_bLighting);
    // Source times destination colour plus nothing: light of 0.5 already on the target and a texel
    // of 0.8 give 0.4.
    EXPECT_EQ(passes[2]->m_nSourceBlend, D3DBLEND_DESTCOLOR);
    EXPECT_EQ(passes[2]->m_nDestBlend, D3DBLEND_ZERO);
    for (dx::Pass* i : passes) {
        EXPECT_TRUE(i->IsMadeForIllumination());
        EXPECT_EQ(i->GetTechnique(), t);
        // The made passes name the technique as their owner but are not numbered among its passes,
        // whose count stays 1.
        EXPECT_EQ(i->GetIndex(), 0);
    }
    EXPECT_EQ(t->GetPassCount(), 1u);

    t->Reset();
    EXPECT_EQ(t->GetFirstIlluminationPass(), nullptr);

    // An unlit decal pass stands in the list itself; destroyed, it leaves the list.
    dx::Pass* unlit = t->CreatePass();
    unlit->m_bLighting = false;
    unlit->CreateTextureUnit(texture.get());
    t->BuildIlluminationPasses();
    bool listed = false;
    for (dx::Pass* i = t->GetFirstIlluminationPass(); i; i = i->GetNextIllumination()) listed |= i == unlit;
    EXPECT_TRUE(listed);
    unlit->Destroy();
    // Losing a listed pass empties the whole list, not just that one entry.
    EXPECT_EQ(t->GetFirstIlluminationPass(), nullptr);
    dx::ProcessPendingPasses();
    EXPECT_EQ(texture->GetUseCount(), 1u) << "the copies gave back nothing they did not take";
    material->Unload();
    EXPECT_EQ(texture->GetUseCount(), 0u);
}

TEST_F(Materials, TheManagerMakesItsDefaultsOnce)
{
    dx::MaterialManager manager;
    EXPECT_EQ(g_pMaterialManager, &manager);
    // Takes the default's name beforehand, so the manager has to extend this material instead of
    // making its own.
    ref_ptr<dx::Material> existing = manager.Create("Default", nullptr);
    existing->CreateTechnique();
    const ref_ptr<dx::Material>& d = manager.GetDefaultMaterial();
    EXPECT_EQ(d, existing);
    EXPECT_EQ(d->GetTechniqueCount(), 2u) << "one more technique on a material of the name";
    // Compares addresses: a second call must hand out the same stored reference and add no third
    // technique.
    EXPECT_EQ(&manager.GetDefaultMaterial(), &d);

    const dx::Pass* nl = manager.GetDefaultNoLightingMaterial()->GetTechnique(0)->GetPass(0);
    EXPECT_FALSE(nl->m_bLighting);
    EXPECT_TRUE(nl->m_bDepthCheck);
    const dx::Pass* overlay = manager.GetDefaultOverlayMaterial()->GetTechnique(0)->GetPass(0);
    EXPECT_FALSE(overlay->m_bLighting);
    EXPECT_FALSE(overlay->m_bDepthCheck);
    EXPECT_FALSE(overlay->m_bDepthWrite);
    EXPECT_EQ(overlay->m_nSourceBlend, 5);
    EXPECT_EQ(overlay->m_nDestBlend, 6);

    ref_ptr<dx::Material> copy = manager.CreateCopy("copy", *manager.GetDefaultOverlayMaterial(), nullptr);
    ASSERT_EQ(copy->GetTechniqueCount(), 1u);
    EXPECT_EQ(copy->GetTechnique(0)->GetPass(0)->m_nDestBlend, 6);
    // The copy has passes of its own, so changing one material leaves the other as it was.
    EXPECT_NE(copy->GetTechnique(0)->GetPass(0), overlay);
}

} // namespace
