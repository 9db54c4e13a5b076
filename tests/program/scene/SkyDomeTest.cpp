/*
 * Checks the geometry of a sky dome, its choice of material and the way a scene manager draws it.
 * The fixture registers a material under the name the dome looks up before a dome is built, so
 * domes of that texture need no file. Vertices are read back by locking the dome's buffer, and
 * drawing is judged by the calls the fixture's device has recorded.
 */
#include "DeviceFixture.h"

#include "program/scene/Camera.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/SkyDome.h"
#include "program/scene/Technique.h"
#include "program/scene/TextureManager.h"
#include "program/scene/Viewport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using util::ref_ptr;

struct SkyDomeTest : test_scene::DeviceFixture {
    SkyDomeTest()
    {
        // A material of the dome's name made beforehand is taken unchanged: no texture file is needed.
        plain = g_pMaterialManager->Create("SkyDome:sky.png", groups.GetDefaultGroup());
        plain->CreateTechnique()->CreatePass()->m_bLighting = false;
    }
    ~SkyDomeTest() override
    {
        // Runs before the members are destroyed. The queue is declared first and so destroyed
        // last, after the managers; clearing it here empties it while they still exist.
        plain = nullptr;
        queue.Clear(0);
    }
    dx::RenderQueue queue;
    dx::ResourceGroupManager groups;
    dx::MaterialManager materials;
    dx::TextureManager textures;
    ref_ptr<dx::Material> plain;
};

// Must match the buffer's vertex layout, five floats or 20 bytes, because the locked memory is
// cast to it.
struct DomeVertex {
    float x, y, z, u, v;
};

TEST_F(SkyDomeTest, WritesTwoTrianglesPerSegmentAndRingAndOneAtTheTop)
{
    ref_ptr<dx::SkyDome> dome = new dx::SkyDome(L"sky.png", 500, 36, 12, groups.GetDefaultGroup());
    dx::VertexBuffer& vb = dome->GetVertexBuffer();
    // Of the 12 rings, 11 have two triangles per segment and the top one has a single triangle: 36
    // * 6 * 11 + 36 * 3 = 2376 + 108 = 2484.
    ASSERT_EQ(vb.GetVertexCount(), 2484u);
    const auto* v = static_cast<const DomeVertex*>(vb.Lock(0, 0, 0));
    // The first triangle starts on the horizon at azimuth 0.
    EXPECT_FLOAT_EQ(v[0].x, 500);
    EXPECT_FLOAT_EQ(v[0].z, 0);
    EXPECT_FLOAT_EQ(v[0].v, 1);
    // The top ring: every third vertex is the zenith.
    const size_t top = 36 * 6 * 11;
    for (size_t k = top + 2; k < 2484; k += 3) {
        // The tolerance allows for the cosine of a rounded right angle, which need not be exactly
        // zero and is scaled by the radius of 500.
        EXPECT_NEAR(v[k].x, 0, 1e-3f);
        EXPECT_NEAR(v[k].y, 0, 1e-3f);
        EXPECT_FLOAT_EQ(v[k].z, 500);
        EXPECT_FLOAT_EQ(v[k].v, 0);
    }
    EXPECT_FLOAT_EQ(v[2483].u, 1) << "the last vertex written is the 2484th";
    vb.Unlock();
    EXPECT_EQ(dome->GetRenderQueueGroup(), -900);
}

TEST_F(SkyDomeTest, DomesOfOneTextureShareTheirMaterial)
{
    ref_ptr<dx::SkyDome> a = new dx::SkyDome(L"sky.png", 500, 8, 2, groups.GetDefaultGroup());
    ref_ptr<dx::SkyDome> b = new dx::SkyDome(L"sky.png", 300, 4, 1, groups.GetDefaultGroup());
    EXPECT_EQ(a->GetRenderable().GetMaterial(), plain.get());
    EXPECT_EQ(b->GetRenderable().GetMaterial(), plain.get());
    EXPECT_EQ(plain->GetTechniqueCount(), 1u) << "taken unchanged";
    // Names from different wide file names stay different.
    ref_ptr<dx::SkyDome> c = new dx::SkyDome(L"sk\u00fd.png", 500, 4, 1, groups.GetDefaultGroup());
    // A narrowing that drops accents would turn this name into sky.png and hand out the prepared
    // material.
    EXPECT_NE(c->GetRenderable().GetMaterial(), plain.get());
    EXPECT_EQ(c->GetRenderable().GetMaterial()->GetTechniqueCount(), 1u) << "a new material gets its texture pass";
}

TEST_F(SkyDomeTest, AVisibleDomeIsDrawnFirstWhereverTheCameraLooks)
{
    dx::SceneManager manager;
    ref_ptr<dx::SkyDome> dome = new dx::SkyDome(L"sky.png", 500, 36, 12, groups.GetDefaultGroup());
    manager.SetSkyObject(dome.get());
    EXPECT_NE(manager.m_nVisibilityMask & 0x80000000u, 0u);
    dx::Camera camera;
    camera.SetPosition(0, 0, 1e6f); // far above the dome
    dx::Viewport viewport(&camera);
    manager.RenderScene(camera, viewport);
    ASSERT_FALSE(Device()->Draws().empty());
    // The 2484 vertices as triangles: 2484 / 3 = 828.
    EXPECT_EQ(Device()->Draws().front().primitiveCount, 828u);
    EXPECT_EQ(manager.GetSkyNode()->GetWorldMatrix().m[3][2], 1e6f) << "the sky follows the camera";

    dome->SetVisible(false);
    // The list of draws carries over from frame to frame, so an unchanged size means the second
    // frame drew nothing.
    const size_t before = Device()->Draws().size();
    manager.RenderScene(camera, viewport);
    EXPECT_EQ(Device()->Draws().size(), before);

    manager.SetSkyObject(nullptr);
    EXPECT_EQ(manager.GetSkyNode(), nullptr);
    EXPECT_EQ(manager.m_nVisibilityMask & 0x80000000u, 0u);
}

} // namespace
