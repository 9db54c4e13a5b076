/*
 * Checks how a texture unit binds textures, loads and unloads them with itself, and is copied
 * between passes. A noting texture writes each load and unload to a shared string, so the tests
 * can compare the exact order of events. A fake manager records the requests and hands out such
 * textures by name. Constructing it is enough for a unit's requests to reach it, as the units are
 * never given it directly. The balance of use counts runs through all of the tests after the
 * first.
 */
#include "platform/d3d/D3D9States.h"
#include "program/scene/DxError.h"
#include "program/scene/Pass.h"
#include "program/scene/TextureManager.h"
#include "program/scene/TextureUnitState.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using util::ref_ptr;

// A texture that notes its loads and unloads and can be told to fail.
struct NotedTexture : dx::Texture {
    NotedTexture(const std::string& name, std::string& log) : dx::Texture(dx::NameKey(name), nullptr), m_log(log) {}
    void LoadImpl() override
    {
        // Throws before anything is noted, so a failed load leaves no "+" in the log.
        if (m_bFail) dx::DxError::_Raise(D3DERR_INVALIDCALL);
        m_log += "+" + GetName();
    }
    void UnloadImpl() override { m_log += "-" + GetName(); }
    D3DRESOURCETYPE GetResourceType() const override { return D3DRTYPE_TEXTURE; }
    void CreateDeviceObjects() override {}
    bool m_bFail = false;
    // A reference, so the string has to outlive the texture; the tests declare it first.
    std::string& m_log;
};

// Makes textures by name and keeps what it was asked.
struct FakeManager : dx::TextureManager {
    explicit FakeManager(std::string& log) : m_log(log) {}
    ref_ptr<dx::Texture> Make(const char* kind, const dx::TextureRequest& r, bool* created)
    {
        // Recorded even when the name is known already, so the list shows each request and not
        // only each new texture.
        m_requests.push_back(std::string(kind) + " usage " + std::to_string(r.m_nUsage));
        // Narrows each wide character to a char, which is enough for the plain ASCII names used
        // here.
        const std::string name(r.m_strName.begin(), r.m_strName.end());
        // The lookup inserts an empty pointer for an unknown name, and that is what sets the
        // created flag.
        auto& t = m_made[name];
        *created = !t;
        if (!t) {
            t = new NotedTexture(name, m_log);
            // Only a new texture is loaded here, so it arrives with one use. A known one comes
            // back as it is, and the caller has to take its own use when the flag is false.
            t->Load();
        }
        return t;
    }
    ref_ptr<dx::Texture> Load(const dx::TextureRequest& r, bool* c) override { return Make("2d", r, c); }
    ref_ptr<dx::Texture> LoadVolume(const dx::TextureRequest& r, bool* c) override { return Make("volume", r, c); }
    ref_ptr<dx::Texture> LoadCube(const dx::TextureRequest& r, bool* c) override { return Make("cube", r, c); }
    std::string& m_log;
    std::vector<std::string> m_requests;
    // Holds a reference to each texture, so one that no unit uses any more is still found by name.
    std::map<std::string, ref_ptr<NotedTexture>> m_made;
};

TEST(TextureUnitStates, DefaultsDependOnThePlaceInThePass)
{
    auto* pass = new dx::Pass(nullptr, 0);
    auto* first = new dx::TextureUnitState(pass);
    auto* second = new dx::TextureUnitState(pass);
    // The first unit of a pass combines its texture with what comes in, while a later one starts
    // disabled until it is set up.
    EXPECT_EQ(first->m_nColorOp, D3DTOP_MODULATE);
    EXPECT_EQ(first->m_nAlphaOp, D3DTOP_SELECTARG1);
    EXPECT_EQ(second->m_nColorOp, D3DTOP_DISABLE);
    EXPECT_EQ(second->m_nAlphaOp, D3DTOP_DISABLE);
    EXPECT_EQ(pass->GetTextureUnitCount(), 2u);
    EXPECT_EQ(first->GetNext(), second);
    EXPECT_EQ(first->m_nMinFilter, 2u);
    EXPECT_EQ(first->m_nMipFilter, 1u);
    EXPECT_EQ(first->m_nConstant, 0xFFFFFFFFu);
    EXPECT_EQ(first->m_nCurrentFrame, -1);
    // Makes the key valid first, otherwise the check after the deletion would prove nothing.
    pass->UpdateSortKey();
    delete first;
    EXPECT_EQ(pass->GetTextureUnitCount(), 1u);
    EXPECT_FALSE(pass->IsSortKeyValid()) << "a unit that leaves makes the pass's key be made again";
    EXPECT_EQ(g_pDirtyPasses, pass);
    // Destroying a pass only marks it for later, so the pending passes are processed before the
    // test ends.
    pass->Destroy();
    dx::ProcessPendingPasses();
}

TEST(TextureUnitStates, BindingByNameLoadsOnlyWithTheUnit)
{
    std::string log;
    FakeManager manager(log);
    dx::TextureUnitState unit;
    unit.SetTextureName(L"fog.dds", 1, D3DRTYPE_VOLUMETEXTURE);
    EXPECT_TRUE(manager.m_requests.empty()) << "an unloaded unit creates nothing";
    // The frame exists as soon as the name is set, even though it has no texture yet.
    EXPECT_EQ(unit.m_nCurrentFrame, 0);
    unit.LoadTextures();
    EXPECT_EQ(manager.m_requests, std::vector<std::string>{"volume usage 0"});
    ASSERT_TRUE(unit.GetFrames()[0].m_pTexture);
    EXPECT_EQ(unit.GetFrames()[0].m_pTexture->GetUseCount(), 1u);
    unit.UnloadTextures();
    // The unit held the only use, so giving it back unloads the texture at once.
    EXPECT_EQ(log, "+fog.dds-fog.dds");

    // A name another unit made already takes a use of its own.
    dx::TextureUnitState other;
    other.SetTextureName(L"fog.dds", 0, D3DRTYPE_VOLUMETEXTURE);
    unit.LoadTextures();
    other.LoadTextures();
    // One use came with the new texture and the second was taken by the other unit, which found it
    // already made.
    EXPECT_EQ(unit.GetFrames()[0].m_pTexture->GetUseCount(), 2u);
    other.UnloadTextures();
    EXPECT_EQ(unit.GetFrames()[0].m_pTexture->GetUseCount(), 1u);

    dx::TextureUnitState cube;
    cube.SetTextureName(L"sky.dds", 0, D3DRTYPE_CUBETEXTURE);
    cube.LoadTextures();
    EXPECT_EQ(manager.m_requests.back(), "cube usage 1024");

    // An empty name, like no texture, leaves the unit without frames.
    cube.SetTextureName(L"", 0);
    EXPECT_TRUE(cube.GetFrames().empty());
    EXPECT_EQ(cube.m_nCurrentFrame, -1);
    unit.SetTexture(nullptr);
    EXPECT_TRUE(unit.GetFrames().empty());
    EXPECT_EQ(unit.m_nCurrentFrame, -1);
}

TEST(TextureUnitStates, AFailedLoadGivesBackWhatItTookInReverse)
{
    std::string log;
    ref_ptr<NotedTexture> a = new NotedTexture("a", log), b = new NotedTexture("b", log),
                          c = new NotedTexture("c", log);
    c->m_bFail = true;
    dx::TextureUnitState unit;
    unit.SetTexture(a.get());
    unit.AddFrame(b.get());
    unit.AddFrame(c.get());
    EXPECT_THROW(unit.LoadTextures(), dx::DxError);
    // The third frame throws after two have loaded. Those two are given back last first, and the
    // failing one leaves no trace.
    EXPECT_EQ(log, "+a+b-b-a");
    EXPECT_FALSE(unit.IsLoaded());
    EXPECT_EQ(a->GetUseCount(), 0u);

    // Rebinding a loaded unit gives back the old texture's use and takes the new one's.
    c->m_bFail = false;
    unit.SetTexture(a.get());
    unit.LoadTextures();
    // Drops the notes of the load, so that only the rebinding is compared.
    log.clear();
    unit.SetTexture(b.get());
    EXPECT_EQ(log, "-a+b");
    EXPECT_TRUE(unit.IsLoaded());

    // A failing new frame on a loaded unit is not kept.
    c->m_bFail = true;
    EXPECT_THROW(unit.SetTexture(c.get()), dx::DxError);
    // The old frame is not restored either: the unit ends up empty and the use of b is gone.
    EXPECT_TRUE(unit.GetFrames().empty());
    EXPECT_EQ(b->GetUseCount(), 0u);
}

TEST(TextureUnitStates, ACopyStartsUnloadedAndGivesBackNothing)
{
    std::string log;
    ref_ptr<NotedTexture> a = new NotedTexture("a", log);
    auto* pass = new dx::Pass(nullptr, 0);
    // A second pass, so that the owner of the copy can be told from that of the original.
    auto* copies = new dx::Pass(nullptr, 0);
    auto* unit = new dx::TextureUnitState(pass);
    unit->SetTexture(a.get(), 2);
    unit->m_nColorOp = D3DTOP_ADD;
    unit->m_pProjector = new NotedTexture("projector", log);
    unit->LoadTextures();
    auto* copy = new dx::TextureUnitState(*unit, copies);
    EXPECT_FALSE(copy->IsLoaded());
    EXPECT_EQ(copy->m_nColorOp, D3DTOP_ADD);
    EXPECT_EQ(copy->m_nCoordinateSet, 2u);
    EXPECT_EQ(copy->GetFrames()[0].m_pTexture.get(), a.get());
    // The projector is shared by pointer as the frames are, not duplicated.
    EXPECT_EQ(copy->m_pProjector.get(), unit->m_pProjector.get());
    EXPECT_EQ(copy->GetPass(), copies);
    delete copy;
    // The copy was never loaded and so held no use; the one left belongs to the original and goes
    // when that is deleted.
    EXPECT_EQ(a->GetUseCount(), 1u);
    delete unit;
    EXPECT_EQ(a->GetUseCount(), 0u);
    pass->Destroy();
    copies->Destroy();
    dx::ProcessPendingPasses();
}

} // namespace
