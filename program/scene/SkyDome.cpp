/*
 * Builds a half sphere of unindexed triangles and hands it to the render queue as one renderable.
 * The constructor obtains the material, writes the vertices, registers for the buffer's restore
 * notices and then makes the renderable, which reads buffer and declaration through its pointer
 * back to the dome. Joining a scene manager loads the material and leaving one unloads it.
 */
#include "program/scene/SkyDome.h"

#include "platform/fw/CodePage.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Pass.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Technique.h"
#include "program/scene/TextureUnitState.h"

#include <cmath>

namespace dx {

namespace {

// The layout must match the dome's vertex declaration: 12 bytes of position and 8 of texture
// coordinates make the 20 used as size and stride below.
struct DomeVertex {
    float x, y, z, u, v;
};
static_assert(sizeof(DomeVertex) == 20);

} // namespace

SkyDome::SkyDome(const std::wstring& textureFile, float radius, uint32_t segments, uint32_t rings, ResourceGroup* group)
    : m_pVertices(std::make_unique<VertexBuffer>(20, VertexCount(segments, rings), 8, D3DPOOL_DEFAULT)),
      m_fRadius(radius), m_nSegments(segments), m_nRings(rings)
{
    m_nRenderQueueGroup = kGroup;
    // Wide file names become UTF-8, so that two files never share a material.
    util::ref_ptr<Material> material = g_pMaterialManager->Create("SkyDome:" + fw::ToUtf8(textureFile), group);
    // A material that already has a technique is used as it stands, so a second dome with the same
    // file adds no second pass.
    if (material->GetTechniqueCount() == 0) {
        Pass* pass = material->CreateTechnique()->CreatePass();
        pass->m_bLighting = false;
        TextureUnitState* unit = pass->CreateTextureUnitFromFile(textureFile, 0, D3DRTYPE_TEXTURE);
        unit->m_nColorOp = 2;
        unit->m_nColorArg1 = 2;
        unit->m_nColorArg2 = 1;
        unit->m_nAddressU = unit->m_nAddressV = unit->m_nAddressW = 3;
    }
    WriteVertices();
    m_pVertices->AddListener(this);
    m_pRenderable = std::make_unique<MyRenderable>(*this, material.get());
}

SkyDome::~SkyDome() = default;

void SkyDome::WriteVertices()
{
    const uint32_t count = VertexCount(m_nSegments, m_nRings);
    // Without segments there is nothing to lock, and azimuthStep would divide by zero.
    if (count == 0) return;
    auto* out = static_cast<DomeVertex*>(m_pVertices->Lock(0, count * 20, 0));
    const double elevationStep = (M_PI / 2) / m_nRings;
    const double azimuthStep = 2 * M_PI / m_nSegments;
    const float r = m_fRadius;
    float e = 1, d = 0, c = 1; // the ring below: horizontal factor, height, v
    auto put = [&](float cs, float sn, float factor, float height, float u, float v) {
        *out++ = DomeVertex{r * cs * factor, r * sn * factor, r * height, u, v};
    };
    // Each turn fills the band between the elevation below and its own. With 4 rings, i = 1 spans
    // 0 to 22.5 degrees while v falls from 1 to 0.75; at i = 4 the horizontal factor is about 0
    // and v is 0.
    for (uint32_t i = 1; i <= m_nRings; ++i) {
        const float f = float(std::cos(i * elevationStep));
        const float g = float(std::sin(i * elevationStep));
        const float h = 1.0f - float(i) / float(m_nRings);
        float o = 1, t = 0, previousU = 0;
        // The last segment ends with u = 1 where the first began with u = 0. Vertices are not
        // shared, so the texture does not run backwards across that seam.
        for (uint32_t j = 1; j <= m_nSegments; ++j) {
            const double a = azimuthStep * j;
            const float ca = float(std::cos(a)), sa = float(std::sin(a));
            const float u = float(j) / float(m_nSegments);
            put(o, t, e, d, previousU, c);
            put(ca, sa, e, d, u, c);
            put(ca, sa, f, g, u, h);
            // At the zenith the two upper corners coincide, so the last ring takes one triangle
            // per segment. VertexCount must agree: 16 segments and 4 rings give 16 * (3 * 6 + 3) =
            // 336 vertices.
            if (i != m_nRings) {
                put(o, t, e, d, previousU, c);
                put(ca, sa, f, g, u, h);
                put(o, t, f, g, previousU, h);
            }
            o = ca, t = sa, previousU = u;
        }
        e = f, d = g, c = h;
    }
    m_pVertices->Unlock();
}

void SkyDome::SetSceneManager(SceneManager* manager)
{
    if (manager == m_pSceneManager) return;
    Material* material = m_pRenderable ? m_pRenderable->GetMaterial() : nullptr;
    // Unloading goes by the old manager and loading by the new one, so the base class call has to
    // stay between them.
    if (m_pSceneManager && material) material->Unload();
    MovableObject::SetSceneManager(manager);
    // Loading the material loads the sky texture; a missing file throws here.
    if (m_pSceneManager && material) material->Load();
}

void SkyDome::QueueRenderables(RenderQueue& queue)
{
    queue.AddRenderable(m_pRenderable.get(), m_nRenderQueueGroup, queue.m_nDefaultPriority);
}

void SkyDome::UpdateWorldBounds()
{
    m_WorldBounds.SetInfinite();
    m_bWorldBoundsValid = true;
}

void SkyDome::OnRestored(HardwareBuffer* buffer)
{
    if (buffer == m_pVertices.get()) WriteVertices();
}

Technique* SkyDome::MyRenderable::GetTechnique()
{
    return m_pMaterial->GetBestTechnique();
}

D3DXMATRIX SkyDome::MyRenderable::GetWorldTransforms(uint32_t)
{
    if (SceneNode* node = m_pDome->GetNode()) return node->GetWorldMatrix();
    return Renderable::GetWorldTransforms(0);
}

void SkyDome::MyRenderable::GetRenderOperation(RenderOperation& op)
{
    op.m_pVertexDeclaration = &m_pDome->m_Declaration;
    op.m_pVertexBuffers[0] = m_pDome->m_pVertices->GetDeviceObject();
    op.m_nStrides[0] = 20;
    op.m_nLastStream = 0;
    op.m_nStartVertex = 0;
    op.m_nVertexCount = m_pDome->m_pVertices->GetVertexCount();
    op.m_pIndexBuffer = nullptr;
}

} // namespace dx
