/*
 * Checks the engine's lights: their Direct3D record, their place in a scene manager's light list,
 * and the world position and direction they take from a node. The manager keeps a version number
 * that advances when a light really changes, joins, leaves or is moved by its node, so users of
 * the list can tell that it is out of date. World values are only marked invalid by a move and are
 * computed on the next update call.
 */
#include "program/scene/Light.h"
#include "program/scene/SceneLight.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Lights, Defaults)
{
    dx::Light light;
    const D3DLIGHT9& r = light.GetRecord();
    EXPECT_EQ(r.Type, D3DLIGHT_POINT);
    EXPECT_EQ(r.Diffuse.a, 1.0f);
    EXPECT_EQ(r.Specular.r, 0.6f);
    EXPECT_EQ(r.Specular.a, 0.0f);
    EXPECT_EQ(r.Direction.z, 1.0f);
    EXPECT_EQ(r.Range, 1000.0f);
    EXPECT_EQ(r.Attenuation0, 1.0f);
    // The default cone angles in radians: 30 degrees inside, and 40 degrees for the outer angle
    // below.
    EXPECT_EQ(r.Theta, 0.5235988f);
    EXPECT_EQ(r.Phi, 0.6981317f);
    EXPECT_EQ(light.GetDirection(), D3DXVECTOR3(0, 0, 1));
}

TEST(Lights, SpotAnglesAreClamped)
{
    // The outer angle is limited to 0 through 3.12414, just under pi, and the inner one to 0
    // through the outer. So 1.0 with 0.5 gives 0.5 twice, and an outer angle of -1 becomes 0 and
    // pulls the inner 0.1 down with it.
    struct Case {
        float inner, outer, theta, phi;
    } cases[] = {
        {1.0f, 0.5f, 0.5f, 0.5f},
        {0.2f, 4.0f, 0.2f, 3.12414f},
        {-0.3f, 0.7f, 0.0f, 0.7f},
        {0.1f, -1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outer);
        dx::Light light;
        light.SetSpotAngles(c.inner, c.outer);
        EXPECT_EQ(light.GetRecord().Theta, c.theta);
        EXPECT_EQ(light.GetRecord().Phi, c.phi);
    }
}

TEST(Lights, OnlyChangesAdvanceTheVersion)
{
    dx::SceneManager manager;
    util::ref_ptr<dx::Light> light = new dx::Light;
    light->SetSceneManager(&manager);
    uint64_t v = manager.GetLightListVersion();
    // Returns the steps since the previous call and moves the baseline, so each check covers only
    // the setters just before it.
    auto advanced = [&] {
        const uint64_t now = manager.GetLightListVersion();
        const uint64_t steps = now - v;
        v = now;
        return steps;
    };
    light->SetPosition(1, 2, 3);
    light->SetPosition(1, 2, 3);
    EXPECT_EQ(advanced(), 1u);
    // Equal to the default direction, so nothing changes; the range of 1000 further down is the
    // same case.
    light->SetDirection(0, 0, 1);
    EXPECT_EQ(advanced(), 0u);
    light->SetDirection(0, 1, 0);
    EXPECT_EQ(advanced(), 1u);
    light->SetType(D3DLIGHT_SPOT);
    light->SetType(D3DLIGHT_SPOT);
    EXPECT_EQ(advanced(), 1u);
    light->SetRange(1000);
    EXPECT_EQ(advanced(), 0u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN never compares equal, not even to itself, so both calls count as changes.
    light->SetRange(nan);
    light->SetRange(nan);
    EXPECT_EQ(advanced(), 2u);
    light->SetVisible(true);
    EXPECT_EQ(advanced(), 0u);
    light->SetVisible(false);
    EXPECT_EQ(advanced(), 1u);
    // The inner angle is stored at once, but only the outer one counts.
    light->SetSpotAngles(0.1f, 0.6981317f);
    EXPECT_EQ(light->GetRecord().Theta, 0.1f);
    EXPECT_EQ(advanced(), 0u);
    light->SetSpotAngles(0.1f, 0.5f);
    EXPECT_EQ(advanced(), 1u);
    light->SetSceneManager(nullptr);
}

TEST(Lights, MovingBetweenManagers)
{
    dx::SceneManager first, second;
    util::ref_ptr<dx::Light> a = new dx::Light, b = new dx::Light;
    a->SetSceneManager(&first);
    b->SetSceneManager(&first);
    // New lights go to the head of the list, so the one added last comes first.
    EXPECT_EQ(first.GetFirstLight(), b.get());
    const uint64_t v1 = first.GetLightListVersion(), v2 = second.GetLightListVersion();
    // Changing managers takes the light out of the first list and puts it in the second, so both
    // versions advance.
    b->SetSceneManager(&second);
    EXPECT_EQ(first.GetLightCount(), 1);
    EXPECT_EQ(second.GetLightCount(), 1);
    EXPECT_GT(first.GetLightListVersion(), v1);
    EXPECT_GT(second.GetLightListVersion(), v2);
    EXPECT_EQ(first.GetFirstLight(), a.get());
    EXPECT_EQ(second.GetFirstLight(), b.get());
    EXPECT_EQ(first.GetFirstObject(), a.get());

    // A copy is in no manager; a destroyed light leaves its manager's list.
    util::ref_ptr<dx::Light> copy = static_cast<dx::Light*>(b->Clone(util::CopyOp()));
    EXPECT_EQ(copy->GetSceneManager(), nullptr);
    EXPECT_EQ(second.GetLightCount(), 1);
    const uint64_t before = second.GetLightListVersion();
    // Drops the last reference; the copy above is an object of its own and does not keep this one
    // alive.
    b = nullptr;
    EXPECT_EQ(second.GetLightCount(), 0);
    EXPECT_EQ(second.GetFirstLight(), nullptr);
    EXPECT_GT(second.GetLightListVersion(), before);
    a->SetSceneManager(nullptr);
}

TEST(Lights, WorldValuesFollowTheNodeLazily)
{
    // Without a node, the world values are simply the local ones.
    dx::Light loose;
    loose.SetPosition(1, 2, 3);
    loose.SetDirection(0, 2, 0);
    loose.UpdateWorldPosition();
    loose.UpdateWorldDirection();
    EXPECT_EQ(loose.GetWorldPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(loose.GetWorldDirection(), D3DXVECTOR3(0, 2, 0)); // not normalised
    EXPECT_EQ(loose.GetRecord().Position.z, 3.0f);

    dx::SceneManager manager;
    util::ref_ptr<dx::SceneNode> node = new dx::SceneNode;
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, 3.14159265f / 2);
    // Row 3 of a Direct3D matrix is the translation. The quarter turn about z takes (1, 0, 0) to
    // (0, 1, 0), and the shift by 10 then gives (10, 1, 0).
    m.m[3][0] = 10;
    node->SetLocalMatrix(m);
    node->SetSceneManager(&manager);
    auto* light = new dx::Light;
    node->AttachObject(light);
    light->SetPosition(1, 0, 0);
    light->SetDirection(1, 0, 0);
    light->UpdateWorldPosition();
    light->UpdateWorldDirection();
    EXPECT_NEAR(light->GetWorldPosition().x, 10, 1e-6f);
    EXPECT_NEAR(light->GetWorldPosition().y, 1, 1e-6f);
    // A direction is turned but not shifted, so the 10 does not appear in x.
    EXPECT_NEAR(light->GetWorldDirection().x, 0, 1e-6f);
    EXPECT_NEAR(light->GetWorldDirection().y, 1, 1e-6f);
    EXPECT_NEAR(light->GetRecord().Direction.y, 1, 1e-6f);
    const uint64_t v = manager.GetLightListVersion();
    // Moving the node advances the version at once, but the light keeps its old world values,
    // marked invalid, until they are asked to update.
    node->SetPosition(20, 0, 0);
    EXPECT_FALSE(light->IsWorldPositionValid());
    EXPECT_FALSE(light->IsWorldDirectionValid());
    EXPECT_GT(manager.GetLightListVersion(), v);
    light->UpdateWorldPosition();
    EXPECT_NEAR(light->GetWorldPosition().x, 20, 1e-6f);
    // The node was its only holder: the light leaves the manager as it dies.
    node->DetachAllObjects();
    EXPECT_EQ(manager.GetLightCount(), 0);
}

TEST(Lights, TheLightSourceInterfaceMakesEngineLights)
{
    // As a light source of the 3D view makes its light: a cone below 180 degrees is a spot.
    std::unique_ptr<dx::SceneLight> made = dx::CreateSceneLight();
    made->SetLightType(dx::SceneLight::SPOT);
    made->SetConeAngle(30 * 0.017453292f);
    made->SetDiffuseColour(0.86f, 0.86f, 0.86f);
    made->SetAmbientColour(0.6f, 0.6f, 0.6f);
    made->SetDistanceAttenuation(0.25f, 0.125f);
    made->SetLightPosition(0, 0, 2000);
    made->SetLightDirection(0, 0, -1);
    made->SetLightRange(1e10f);
    made->SetShown(false);
    // The interface hides the class, and the cast gives access to the record the setters wrote to.
    auto* light = dynamic_cast<dx::Light*>(made.get());
    ASSERT_NE(light, nullptr);
    const D3DLIGHT9& r = light->GetRecord();
    EXPECT_EQ(r.Type, D3DLIGHT_SPOT);
    EXPECT_NEAR(r.Theta, 0.5235988f, 1e-7f);
    // The interface has a single cone angle, which sets the inner and outer angles alike and so
    // leaves no soft edge.
    EXPECT_NEAR(r.Phi, 0.5235988f, 1e-7f);
    EXPECT_EQ(r.Diffuse.g, 0.86f);
    EXPECT_EQ(r.Ambient.b, 0.6f);
    // The linear factor goes to Attenuation1 and the quadratic one to Attenuation2.
    EXPECT_EQ(r.Attenuation1, 0.25f);
    EXPECT_EQ(r.Attenuation2, 0.125f);
    EXPECT_EQ(r.Range, 1e10f);
    EXPECT_EQ(light->GetPosition(), D3DXVECTOR3(0, 0, 2000));
    EXPECT_FALSE(light->IsVisible());
    made->SetLightType(dx::SceneLight::POINT);
    // The record was taken by reference, so it shows the new type without being fetched again.
    EXPECT_EQ(r.Type, D3DLIGHT_POINT);
}

} // namespace
