/*
 * Renders one viewport through one camera and keeps the lists of objects and lights that belong to
 * the scene. RenderScene is the way in: it culls the lights, walks the node tree with a
 * CullVisitor, updates the overlays and then draws the render queue group by group. The current
 * visitor receives a pass, which SetPass turns into device state, and then renderables, which
 * RenderRenderable draws with that state. The current camera and viewport are set first because
 * later steps read them.
 */
#include "program/scene/SceneManager.h"

#include "platform/d3d/D3D9States.h"
#include "program/scene/Camera.h"
#include "program/scene/CullVisitor.h"
#include "program/scene/DrawContext.h"
#include "program/scene/EngineMath.h"
#include "program/scene/Light.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MovableObject.h"
#include "program/scene/Overlay.h"
#include "program/scene/Pass.h"
#include "program/scene/Renderable.h"
#include "program/scene/Root.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Technique.h"
#include "program/scene/TextureUnitState.h"
#include "program/scene/Viewport.h"

#include <cmath>

namespace dx {

namespace {

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// The identity after the camera's depth conversion to the device's 0 ... 1.
D3DXMATRIX IdentityProjection()
{
    // Direct3D multiplies row vectors, so z becomes 0.5 z + 0.5 when w is 1: -1 lands on 0, 0 on
    // 0.5 and 1 on 1.
    D3DXMATRIX m = Identity();
    m._33 = 0.5f;
    m._43 = 0.5f;
    return m;
}

constexpr int32_t kBlendOne = 2, kBlendZero = 1, kCmpAlways = 8;

void InsertionSort(Light** a, size_t n)
{
    for (size_t i = 1; i < n; ++i) {
        Light* l = a[i];
        size_t j = i;
        while (j > 0 && a[j - 1]->m_fSquaredDistance > l->m_fSquaredDistance) {
            a[j] = a[j - 1];
            --j;
        }
        a[j] = l;
    }
}

// Runs shorter than seven go to InsertionSort; longer ones are halved, sorted and merged through
// scratch, which needs room for n entries. Nine lights become runs of four and five. Both halves
// can share scratch because each call copies its result back before the next one starts.
void MergeSortLights(Light** a, size_t n, Light** scratch)
{
    if (n < 7) {
        InsertionSort(a, n);
        return;
    }
    const size_t half = n / 2;
    MergeSortLights(a, half, scratch);
    MergeSortLights(a + half, n - half, scratch);
    size_t i = 0, j = half, k = 0;
    // On equal values the second half's light comes first.
    while (i < half && j < n) scratch[k++] = a[i]->m_fSquaredDistance < a[j]->m_fSquaredDistance ? a[i++] : a[j++];
    while (i < half) scratch[k++] = a[i++];
    while (j < n) scratch[k++] = a[j++];
    for (size_t m = 0; m < n; ++m) a[m] = scratch[m];
}

} // namespace

void SortLightsByDistance(Light** lights, size_t count, std::vector<Light*>& scratch)
{
    if (scratch.size() < count) scratch.resize(count);
    MergeSortLights(lights, count, scratch.data());
}

SceneManager::SceneManager()
    : m_DefaultVisitor(*this), m_pCurrentVisitor(&m_DefaultVisitor), m_LineBatch(*this),
      m_pDrawContext(std::make_unique<ui::DrawContext>())
{
    m_pRootNode = new SceneNode();
    m_pRootNode->SetSceneManager(this);
    // The root is never culled.
    m_pRootNode->SetFlag(Node::FLAG_AUTO_BOUNDS, false);
    AxisAlignedBox all;
    all.SetInfinite();
    m_pRootNode->SetWorldBounds(all);
    if (g_pRoot) {
        m_pNextManager = g_pRoot->m_pFirstSceneManager;
        if (m_pNextManager) m_pNextManager->m_pPrevManager = this;
        g_pRoot->m_pFirstSceneManager = this;
        ++g_pRoot->m_nSceneManagers;
    }
}

SceneManager::~SceneManager()
{
    // A manager with no predecessor that is not the head either was never listed, so it must leave
    // the links and the count alone.
    if (g_pRoot && (m_pPrevManager || g_pRoot->m_pFirstSceneManager == this)) {
        if (m_pPrevManager)
            m_pPrevManager->m_pNextManager = m_pNextManager;
        else
            g_pRoot->m_pFirstSceneManager = m_pNextManager;
        if (m_pNextManager) m_pNextManager->m_pPrevManager = m_pPrevManager;
        --g_pRoot->m_nSceneManagers;
    }
    // The loop below relies on SetSceneManager(nullptr) unlinking the object: that moves
    // m_pFirstObject on, and without it the loop would not end.
    m_pRootNode->SetSceneManager(nullptr);
    while (m_pFirstObject) m_pFirstObject->SetSceneManager(nullptr);
}

// An overlay already attached is left alone, so none is updated twice in a frame. The draw context
// listens to the render queue only while overlays are attached: the first one adds it here, and
// DetachOverlay takes it off with the last.
void SceneManager::AttachOverlay(Overlay* overlay)
{
    if (!overlay) return;
    for (const auto& o : m_Overlays)
        if (o.get() == overlay) return;
    if (m_Overlays.empty()) AddRenderQueueListener(m_pDrawContext.get());
    m_Overlays.push_back(overlay);
}

void SceneManager::DetachOverlay(Overlay* overlay)
{
    for (auto it = m_Overlays.begin(); it != m_Overlays.end(); ++it)
        if (it->get() == overlay) {
            m_Overlays.erase(it);
            if (m_Overlays.empty()) RemoveRenderQueueListener(m_pDrawContext.get());
            return;
        }
}

void SceneManager::QueueOverlays()
{
    if (!m_pCurrentViewport) return;
    for (const auto& overlay : m_Overlays) overlay->Update(*m_pCurrentViewport);
}

void SceneManager::RemoveRenderQueueListener(RenderQueueListener* listener)
{
    for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it)
        if (*it == listener) {
            m_Listeners.erase(it);
            return;
        }
}

// The order matters. The camera's tracking is updated before its frustum and matrices are read,
// the queue is emptied before visible objects fill it, and overlays are queued before RenderQueue
// draws. The line batch is finished before EndScene because Direct3D expects draw calls between
// BeginScene and EndScene.
void SceneManager::RenderScene(Camera& camera, Viewport& viewport)
{
    m_pCurrentCamera = &camera;
    m_pCurrentViewport = &viewport;
    m_pCurrentVisitor = &m_DefaultVisitor;
    camera.UpdateTracking();
    FindVisibleLights();
    RenderSystem& rs = *g_pRenderSystem;
    rs.SetViewport(&viewport);
    rs.SetRenderState(D3DRS_AMBIENT, m_nAmbient);
    if (g_pRenderQueue) {
        g_pRenderQueue->Clear(3);
        g_pRenderQueue->ResetGroupingModes();
        g_pRenderQueue->SetSplitFlags(0);
    }
    rs.BeginScene();
    m_LineBatch.Restart();
    // Both flags must match the camera matrices set just below; a stale flag would make
    // UseIdentityView or UseIdentityProjection skip a needed change.
    m_bIdentityView = false;
    m_bIdentityProjection = false;
    rs.SetProjectionMatrix(camera.GetDeviceProjectionMatrix());
    rs.SetViewMatrix(camera.GetViewMatrix());
    if (viewport.m_bClearEveryFrame) rs.Clear(viewport.m_nClearBuffers, viewport.m_nBackground, 1.0f, 0);
    if (viewport.m_bShowSky) UpdateSkyNode();
    FindVisibleObjects(false);
    if (viewport.m_bShowOverlays) QueueOverlays();
    RenderQueue();
    m_LineBatch.Finish();
    rs.EndScene();
}

void SceneManager::FindVisibleObjects(bool onlyShadowCasters)
{
    if (!m_pRootNode) return;
    // Every frame starts testing against all planes.
    if (m_pCurrentCamera) m_pCurrentCamera->GetFrustum().ResetMask();
    CullVisitor visitor(*this, onlyShadowCasters);
    visitor.m_nTraversalMask = m_nVisibilityMask;
    visitor.m_nNodeMaskOverride = m_nNodeMaskOverride;
    m_pRootNode->Accept(visitor);
}

// The sky gets a node with an infinite box, so that culling does not drop it, and the top bit as
// its node mask. That bit is set in m_nVisibilityMask only while there is a sky; null removes the
// old one and leaves the bit clear.
void SceneManager::SetSkyObject(MovableObject* object)
{
    if (m_pSkyNode) {
        SceneNode* sky = m_pSkyNode;
        m_pSkyNode = nullptr;
        m_pRootNode->RemoveChild(sky);
    }
    m_nVisibilityMask &= ~0x80000000u;
    if (!object) return;
    util::ref_ptr<SceneNode> node = new SceneNode();
    node->SetFlag(Node::FLAG_AUTO_BOUNDS, false);
    AxisAlignedBox all;
    all.SetInfinite();
    node->SetWorldBounds(all);
    node->SetNodeMask(0x80000000u);
    node->AttachObject(object);
    m_pRootNode->AddChild(node.get());
    m_pSkyNode = node.get();
    m_nVisibilityMask |= 0x80000000u;
}

void SceneManager::UpdateSkyNode()
{
    if (!m_pSkyNode || !(m_nVisibilityMask & 0x80000000u) || !m_pCurrentCamera) return;
    const D3DXVECTOR3 eye = m_pCurrentCamera->GetWorldPosition();
    m_pSkyNode->SetPosition(eye.x, eye.y, eye.z);
}

// False when a listener refuses the group. The refusing listener is not told of the end: if the
// third of three refuses, i is 2 and listeners 1 and 0 are ended, in that order.
bool SceneManager::FireRenderQueueStarted(int32_t group)
{
    const RenderQueueEvent event{this, group};
    size_t i = 0;
    // Those already started are ended again however the start fails.
    auto endBefore = [&](size_t count) {
        for (size_t k = count; k-- > 0;) m_Listeners[k]->OnRenderQueueEnded(event);
    };
    try {
        for (; i < m_Listeners.size(); ++i)
            if (!m_Listeners[i]->OnRenderQueueStarted(event)) {
                endBefore(i);
                return false;
            }
    } catch (...) {
        endBefore(i);
        throw;
    }
    return true;
}

bool SceneManager::FireRenderQueueEnded(int32_t group)
{
    const RenderQueueEvent event{this, group};
    bool done = true;
    for (size_t k = m_Listeners.size(); k-- > 0;)
        if (!m_Listeners[k]->OnRenderQueueEnded(event)) done = false;
    return done;
}

// Draws each group once unless a listener refuses its start, in which case the next group follows.
// A false from FireRenderQueueEnded repeats the same group, start notification included, so a
// listener must return true at some point to let the loop go on.
void SceneManager::RenderQueue()
{
    if (!g_pRenderQueue) return;
    for (auto& [id, group] : g_pRenderQueue->GetGroups()) {
        for (;;) {
            if (!FireRenderQueueStarted(id)) break;
            RenderGroup(*group);
            if (m_Listeners.empty() || FireRenderQueueEnded(id)) break;
        }
    }
}

// Within a priority the basic collection is drawn first, grouped by pass to save state changes.
// The transparent one follows from back to front, since blending needs what lies behind to be in
// the render target already.
void SceneManager::RenderGroup(QueueGroup& group)
{
    for (auto& [priority, pg] : group.GetPriorityGroups()) {
        if (m_pCurrentCamera) pg->Sort(*m_pCurrentCamera);
        m_DefaultVisitor.m_bIterateLights = true;
        m_DefaultVisitor.m_pManualLights = nullptr;
        pg->GetCollection(QueuePriorityGroup::BASIC).Accept(*m_pCurrentVisitor, RenderableCollection::GROUP_BY_PASS);
        pg->GetCollection(QueuePriorityGroup::TRANSPARENT)
            .Accept(*m_pCurrentVisitor, RenderableCollection::SORT_BACK_TO_FRONT);
    }
}

// VisitRenderable dereferences m_pPass, so a collection must visit a pass before its renderables.
bool SceneManager::DefaultQueuedRenderableVisitor::VisitPass(Pass* pass)
{
    m_pPass = pass;
    m_pManager->SetPass(*pass);
    return true;
}

void SceneManager::DefaultQueuedRenderableVisitor::VisitRenderable(Renderable* renderable)
{
    m_pManager->RenderRenderable(*renderable, *m_pPass, m_bIterateLights, m_pManualLights);
}

void SceneManager::SetPass(Pass& pass)
{
    RenderSystem& rs = *g_pRenderSystem;
    if (pass.m_bLighting) rs.SetMaterial(pass.m_Material);
    rs.SetRenderState(D3DRS_LIGHTING, pass.m_bLighting ? 1 : 0);
    rs.SetFog(pass.m_bOwnFog ? pass.m_Fog : m_Fog);
    if (pass.m_nSourceBlend == kBlendOne && pass.m_nDestBlend == kBlendZero)
        rs.SetBlending(kBlendOne, kBlendZero);
    else
        rs.SetBlending(DWORD(pass.m_nSourceBlend), DWORD(pass.m_nDestBlend));
    rs.SetSeparateAlphaBlending(DWORD(pass.m_nAlphaSourceBlend), DWORD(pass.m_nAlphaDestBlend));
    rs.SetPointParameters(pass.m_Points);
    DWORD units = 0;
    for (TextureUnitState* u = pass.GetFirstTextureUnit(); u; u = u->GetNext(), ++units) {
        rs.SetTextureUnit(units, *u);
        const uint8_t bit = uint8_t(1u << units);
        if (u->m_bTextureMatrixEnabled) {
            if (!(m_nTextureMatrixStages & bit)) {
                rs.SetTextureMatrix(units, u->m_TextureMatrix);
                m_nTextureMatrixStages |= bit;
            }
        } else if (m_nTextureMatrixStages & bit) {
            // A stage whose bit is set still holds an earlier matrix, which would distort a unit
            // that uses none, so it goes back to the identity.
            rs.SetTextureMatrix(units, Identity());
            m_nTextureMatrixStages &= uint8_t(~bit);
        }
    }
    // Later stages may still be on from an earlier pass: with two units here, stages from 2 up are
    // switched off.
    rs.DisableTextureUnitsFrom(units);
    rs.SetRenderState(D3DRS_ZFUNC, DWORD(pass.m_nDepthFunc));
    // Direct3D takes 0 for no depth test, 1 for a z-buffer and 2 for a w-buffer.
    rs.SetRenderState(D3DRS_ZENABLE, pass.m_bDepthCheck ? (rs.m_bWBufferEnabled ? 2 : 1) : 0);
    rs.SetRenderState(D3DRS_ZWRITEENABLE, pass.m_bDepthWrite ? 1 : 0);
    rs.SetDepthBias(pass.m_fDepthBias, pass.m_fSlopeScaledDepthBias);
    rs.SetAlphaTest(DWORD(pass.m_nAlphaFunc), pass.m_nAlphaRef);
    rs.SetRenderState(D3DRS_COLORWRITEENABLE, pass.m_bColorWrite ? 15 : 0);
    rs.SetRenderState(D3DRS_SHADEMODE, DWORD(pass.m_nShadeMode));
    rs.SetRenderState(D3DRS_FILLMODE, DWORD(pass.m_nFillMode));
}

// The flag remembers what the device holds, so consecutive renderables of one kind send no matrix.
// Code that sets the view matrix directly must set the flag too, as RenderScene does.
void SceneManager::UseIdentityView(bool on)
{
    if (on == m_bIdentityView) return;
    if (on)
        g_pRenderSystem->SetViewMatrix(Identity());
    else if (m_pCurrentCamera)
        g_pRenderSystem->SetViewMatrix(m_pCurrentCamera->GetViewMatrix());
    m_bIdentityView = on;
}

void SceneManager::UseIdentityProjection(bool on)
{
    if (on == m_bIdentityProjection) return;
    if (on)
        g_pRenderSystem->SetProjectionMatrix(IdentityProjection());
    else if (m_pCurrentCamera)
        g_pRenderSystem->SetProjectionMatrix(m_pCurrentCamera->GetDeviceProjectionMatrix());
    m_bIdentityProjection = on;
}

void SceneManager::DrawIteration(const RenderOperation& op, Pass& pass, bool setLights,
                                 const std::vector<Light*>& lights)
{
    if (pass.m_bLighting && setLights)
        g_pRenderSystem->SetLights(lights.data(), uint32_t(lights.size()), pass.m_nMaxLights);
    g_pRenderSystem->Render(op, true);
}

void SceneManager::RenderRenderable(Renderable& renderable, Pass& pass, bool iterateLights,
                                    const std::vector<Light*>* manualLights)
{
    RenderSystem& rs = *g_pRenderSystem;
    RenderOperation op;
    op.m_nPrimitiveType = D3DPT_TRIANGLELIST;
    op.m_nCullMode = 1;
    op.m_nLastStream = -1;
    renderable.GetRenderOperation(op);
    const uint32_t flags = renderable.m_nRenderFlags;
    UseIdentityView((flags & MovableObject::RENDER_IDENTITY_VIEW) != 0);
    UseIdentityProjection((flags & MovableObject::RENDER_IDENTITY_PROJECTION) != 0);

    // A pass with a program places the geometry itself; its lights are its own affair.
    const bool setLights = !pass.m_pProgram;
    if (!pass.m_pProgram) {
        // A count of 0 still sets one matrix, the one at index 0.
        const uint32_t n = op.m_nWorldMatrixCount ? op.m_nWorldMatrixCount : 1;
        for (uint32_t i = 0; i < n; ++i) rs.SetWorldMatrix(i, renderable.GetWorldTransforms(i));
    }
    DWORD stage = 0;
    for (TextureUnitState* u = pass.GetFirstTextureUnit(); u; u = u->GetNext(), ++stage)
        if (u->m_nEnvironmentMapping == 3 || u->m_pProjector) rs.SetTextureUnit(stage, *u);
    rs.SetRenderState(D3DRS_NORMALIZENORMALS, (flags & MovableObject::RENDER_NORMALISE_NORMALS) ? 1 : 0);
    // With the reduce flags, the camera's mode is taken only when it is the simpler one. Direct3D
    // numbers fill modes point 1, wireframe 2, solid 3, and shade modes flat 1, Gouraud 2. A solid
    // pass under a wireframe camera drops from 3 to 2; a wireframe pass under a solid camera stays
    // at 2.
    DWORD fill = DWORD(pass.m_nFillMode), shade = DWORD(pass.m_nShadeMode);
    if (m_pCurrentCamera) {
        if ((flags & MovableObject::RENDER_REDUCE_POLYGON_MODE) && DWORD(m_pCurrentCamera->GetPolygonMode()) < fill)
            fill = DWORD(m_pCurrentCamera->GetPolygonMode());
        if ((flags & MovableObject::RENDER_REDUCE_SHADING_MODE) && DWORD(m_pCurrentCamera->GetShadingMode()) < shade)
            shade = DWORD(m_pCurrentCamera->GetShadingMode());
    }
    rs.SetRenderState(D3DRS_FILLMODE, fill);
    rs.SetRenderState(D3DRS_SHADEMODE, shade);

    if (!iterateLights) {
        if (manualLights && pass.m_bLighting && setLights)
            rs.SetLights(manualLights->data(), uint32_t(manualLights->size()), pass.m_nMaxLights);
        rs.Render(op, true);
        return;
    }
    const std::vector<Light*>& lights = renderable.GetLights();
    const size_t count = lights.size();
    if (pass.m_bIteratePerLight) {
        const size_t perIteration = pass.m_nLightsPerIteration ? pass.m_nLightsPerIteration : 1;
        // Signed, because the first light may lie beyond the list: 2 lights with m_nFirstLight 3
        // give -1 and nothing is drawn. With 5 lights, first light 1 and two per iteration, lights
        // 1 and 2 are drawn, then 3 and 4. Lights of another type are passed over but still
        // counted off.
        int64_t remaining = int64_t(count) - int64_t(pass.m_nFirstLight);
        size_t index = pass.m_nFirstLight;
        while (remaining > 0) {
            m_ScratchLights.clear();
            while (m_ScratchLights.size() < perIteration && index < count) {
                Light* l = lights[index++];
                --remaining;
                if (pass.m_bOnlyOneLightType && int32_t(l->GetRecord().Type) != pass.m_nLightType) continue;
                m_ScratchLights.push_back(l);
            }
            // An iteration that found no light of the pass's type draws nothing.
            if (m_ScratchLights.empty()) break;
            DrawIteration(op, pass, setLights, m_ScratchLights);
            if (m_ScratchLights.size() < perIteration) break;
        }
        return;
    }
    // Without iteration per light, one draw takes the lights from m_nFirstLight on. The list is
    // used directly when that is 0 and copied to the scratch vector otherwise; a first light past
    // the end draws nothing.
    if (pass.m_nFirstLight == 0) {
        DrawIteration(op, pass, setLights, lights);
        return;
    }
    if (pass.m_nFirstLight >= count) return;
    m_ScratchLights.assign(lights.begin() + pass.m_nFirstLight, lights.end());
    DrawIteration(op, pass, setLights, m_ScratchLights);
}

// Collects in m_VisibleLights the lights that FindLightsAffecting later narrows down per object.
// Hidden lights are left out, directional ones are kept untested because they have no position,
// and point lights are tested as spheres of their range.
void SceneManager::FindVisibleLights()
{
    if (m_nVisibleLightVersion == m_nLightListVersion) return;
    m_nVisibleLightVersion = m_nLightListVersion;
    m_VisibleLights.clear();
    for (Light* l = m_pFirstLight; l; l = l->GetNextLight()) {
        if (!l->IsVisible()) continue;
        const D3DLIGHT9& r = l->GetRecord();
        if (r.Type == D3DLIGHT_DIRECTIONAL) {
            m_VisibleLights.push_back(l);
            continue;
        }
        if (!m_pCurrentCamera) continue;
        if (!l->IsWorldPositionValid()) l->UpdateWorldPosition();
        PlaneSet& frustum = m_pCurrentCamera->GetFrustum();
        const D3DXVECTOR3 p = l->GetWorldPosition();
        if (r.Type == D3DLIGHT_POINT) {
            if (frustum.ContainsSphere(p, r.Range)) m_VisibleLights.push_back(l);
            continue;
        }
        if (r.Type != D3DLIGHT_SPOT) continue;
        if (!l->IsWorldDirectionValid()) l->UpdateWorldDirection();
        D3DXVECTOR3 d = l->GetWorldDirection();
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len > 0) d = D3DXVECTOR3(d.x / len, d.y / len, d.z / len);
        D3DXMATRIX basis;
        MatrixFromNormal(basis, d);
        const D3DXVECTOR3 u(basis._11, basis._12, basis._13), v(basis._21, basis._22, basis._23);
        // Phi is the full cone angle, so half of it gives the radius of the cone's base at full
        // range: 90 degrees and range 10 give tan 45 degrees * 10 = 10. The sides below form a
        // pyramid around the cone, with its tip at the light and a square base, here 20 wide.
        const float rad = std::tan(r.Phi * 0.5f) * r.Range;
        const D3DXVECTOR3 c(p.x + r.Range * d.x, p.y + r.Range * d.y, p.z + r.Range * d.z);
        const D3DXVECTOR3 ru(u.x * rad, u.y * rad, u.z * rad), rv(v.x * rad, v.y * rad, v.z * rad);
        const D3DXVECTOR3 sides[4][3] = {
            {p, c + rv + ru, c + rv - ru},
            {p, c - rv + ru, c - rv - ru},
            {p, c + ru + rv, c + ru - rv},
            {p, c - ru + rv, c - ru - rv},
        };
        for (const auto& side : sides)
            if (frustum.ContainsPoints(side, 3)) {
                m_VisibleLights.push_back(l);
                break;
            }
    }
}

// Returns the lights nearest first, with directional ones at distance 0. It reads m_VisibleLights,
// so FindVisibleLights must have run before. The distance is stored in the light itself and is
// overwritten by the next call.
void SceneManager::FindLightsAffecting(const D3DXVECTOR3& centre, float radius, std::vector<Light*>& lights)
{
    lights.clear();
    lights.reserve(m_VisibleLights.size());
    for (Light* l : m_VisibleLights) {
        const D3DLIGHT9& r = l->GetRecord();
        if (r.Type == D3DLIGHT_DIRECTIONAL) {
            l->m_fSquaredDistance = 0.0f;
            lights.push_back(l);
            continue;
        }
        if (!l->IsWorldPositionValid()) l->UpdateWorldPosition();
        const D3DXVECTOR3 d = l->GetWorldPosition() - centre;
        const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
        l->m_fSquaredDistance = sq;
        // The spheres meet when their centres are no further apart than both radii together;
        // comparing squares saves the root. Radius 2 and range 10 give 144, so a light at distance
        // 11 (121) is kept and one at 13 (169) is not. Spots count as full spheres here.
        const float reach = radius + r.Range;
        if (sq <= reach * reach) lights.push_back(l);
    }
    SortLightsByDistance(lights.data(), lights.size(), m_ScratchLights);
}

void SceneManager::DrawBoundingBox(SceneNode& node, D3DCOLOR colour)
{
    const AxisAlignedBox& box = node.GetWorldBounds();
    const D3DXVECTOR3& lo = box.GetMinimum();
    const D3DXVECTOR3& hi = box.GetMaximum();
    LineVertex corner[8];
    // The bits of k choose the corner: 1 takes the greater x, 2 the greater y, 4 the greater z, so
    // corner 5 is (hi.x, lo.y, hi.z). Each edge below joins corners whose numbers differ in one
    // bit, such as 1 and 5.
    for (int k = 0; k < 8; ++k)
        corner[k] = {(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z, colour};
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {2, 3}, {3, 7},
                                          {7, 6}, {6, 2}, {0, 2}, {1, 3}, {5, 7}, {4, 6}};
    for (const auto& e : kEdges) {
        const LineVertex line[2] = {corner[e[0]], corner[e[1]]};
        m_LineBatch.Add(line, 2);
    }
}

// The last renderable may have left identity matrices or its own world matrix on the device, so
// all three are set before the batch draws its world-space lines. The unlit default pass is
// applied as well; when there is none, the current state stays.
void SceneManager::MyLineRenderer::Flush()
{
    m_pManager->UseIdentityView(false);
    m_pManager->UseIdentityProjection(false);
    g_pRenderSystem->SetWorldMatrix(0, Identity());
    if (g_pMaterialManager) {
        Material* material = g_pMaterialManager->GetDefaultNoLightingMaterial().get();
        Technique* technique = material ? material->GetFirstTechnique() : nullptr;
        if (Pass* pass = technique ? technique->GetFirstPass() : nullptr) m_pManager->SetPass(*pass);
    }
    BatchRenderer<LineVertex>::Flush();
}

void SceneManager::LinkObject(MovableObject* object)
{
    object->m_pPrevInManager = nullptr;
    object->m_pNextInManager = m_pFirstObject;
    if (m_pFirstObject) m_pFirstObject->m_pPrevInManager = object;
    m_pFirstObject = object;
}

// An object that is not in the list has no neighbours and is not the head, so nothing changes.
// Nulling the links at the end makes a second call harmless.
void SceneManager::UnlinkObject(MovableObject* object)
{
    if (object->m_pPrevInManager)
        object->m_pPrevInManager->m_pNextInManager = object->m_pNextInManager;
    else if (m_pFirstObject == object)
        m_pFirstObject = object->m_pNextInManager;
    if (object->m_pNextInManager) object->m_pNextInManager->m_pPrevInManager = object->m_pPrevInManager;
    object->m_pNextInManager = object->m_pPrevInManager = nullptr;
}

void SceneManager::LinkCamera(Camera*)
{
    ++m_nCameras;
}

void SceneManager::UnlinkCamera(Camera*)
{
    --m_nCameras;
}

void SceneManager::LinkLight(Light* light)
{
    light->m_pPrevLight = nullptr;
    light->m_pNextLight = m_pFirstLight;
    if (m_pFirstLight) m_pFirstLight->m_pPrevLight = light;
    m_pFirstLight = light;
    ++m_nLights;
    ++m_nLightListVersion;
}

// Call it once for each linked light, since the count falls unconditionally. The version is raised
// so that FindVisibleLights rebuilds m_VisibleLights, which may still hold a pointer to this
// light.
void SceneManager::UnlinkLight(Light* light)
{
    --m_nLights;
    ++m_nLightListVersion;
    if (light->m_pPrevLight)
        light->m_pPrevLight->m_pNextLight = light->m_pNextLight;
    else if (m_pFirstLight == light)
        m_pFirstLight = light->m_pNextLight;
    if (light->m_pNextLight) light->m_pNextLight->m_pPrevLight = light->m_pPrevLight;
    light->m_pNextLight = light->m_pPrevLight = nullptr;
}

} // namespace dx
