/*
 * Turns the bodies of a multibody system into coloured meshes and hangs them in the scene graph at
 * their pose for a given time. One octant of each super-ellipsoid is sampled and mirrored into two
 * triangle lists, which are kept with the body and copied into a mesh with two materials. Meshes
 * and materials live in one resource group common to all systems, so clearing that group affects
 * every one of them. The contact flag must be set on a body before its mesh is requested, because
 * it decides the colour of an existing mesh.
 */
#include "program/model/multibody/MBSystem.h"

#include "program/core/ProgramSettings.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Mesh.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Technique.h"
#include "zeichna/document/GeometryHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using Tensa::Vector3f;

namespace {

constexpr const char* kGroupName = "$MBDef";
constexpr DWORD kVertexFormat = 18;       // position and normal
constexpr DWORD kMeshOptions = 0x3000440; // lowest bit clear: 16-bit indices
constexpr uint32_t kEntityFlag = 0x20;
constexpr int32_t kRenderQueueGroup = 200;
constexpr size_t kCacheSize = 600;

// Signs of the mirrored copies: list A even, list B odd numbers of minus signs.
constexpr float kSignsA[4][3] = {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
constexpr float kSignsB[4][3] = {{1, -1, 1}, {-1, 1, 1}, {1, 1, -1}, {-1, -1, -1}};

// Null when there is no group manager; CreateMesh then leaves its result null.
dx::ResourceGroup* MeshGroup()
{
    return dx::g_pResourceGroupManager ? dx::g_pResourceGroupManager->GetGroup(dx::NameKey(kGroupName)) : nullptr;
}

// A colour 0x00BBGGRR as the pass's 0x00RRGGBB with alpha 0.
D3DCOLORVALUE PassColour(uint32_t colour)
{
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return dx::ARGBToColor(r << 16 | g << 8 | b);
}

// Diffuse and ambient get the same colour, while the highlight is white with power 20. The passes
// of new meshes and the recolouring of existing ones both go through here, so they differ in
// colour only.
void SetPassMaterial(dx::Pass& pass, uint32_t colour)
{
    dx::PassMaterial& m = pass.m_Material;
    m.m_Material.Diffuse = m.m_Material.Ambient = PassColour(colour);
    m.m_Material.Specular = D3DCOLORVALUE{1, 1, 1, 1};
    m.m_Material.Power = 20;
    m.m_bSpecular = true;
    m.m_nDiffuseSource = m.m_nAmbientSource = m.m_nSpecularSource = 0;
}

// Adds one grid cell, two triangles, in four mirrored copies: 24 points and 24 normals for each
// call. An odd number of minus signs reverses the winding of a triangle and an even number keeps
// it, so the two sign tables must stay in separate lists.
void AppendMirrored(const Vector3f (&p)[6], const Vector3f (&n)[6], const float (&signs)[4][3],
                    std::vector<Vector3f>& points, std::vector<Vector3f>& normals)
{
    for (const auto& s : signs)
        for (int k = 0; k < 6; ++k) {
            points.emplace_back(p[k].x * s[0], p[k].y * s[1], p[k].z * s[2]);
            normals.emplace_back(n[k].x * s[0], n[k].y * s[1], n[k].z * s[2]);
        }
}

// Who empties the mesh group when a system is cleared: every system shares it.
class SceneMeshGroup final : public MBResourceGroup {
public:
    void Clear() override
    {
        if (!dx::g_pResourceGroupManager) return;
        if (dx::ResourceGroup* group = dx::g_pResourceGroupManager->FindGroup(dx::NameKey(kGroupName))) group->Clear();
    }
};

double (*g_pFrameTime)() = nullptr;

} // namespace

// The one static object serves every caller and lives until the program ends, so callers must not
// delete it.
MBResourceGroup* GetMBSceneResources()
{
    static SceneMeshGroup group;
    return &group;
}

// The source is asked only when CreateDXEntities gets no time of its own. Null is allowed and
// makes that time 0.
void SetMBFrameTimeSource(double (*source)())
{
    g_pFrameTime = source;
}

// Samples the octant from 0 to 90 degrees in five steps of 18 degrees each way. The 25 cells give
// 25 * 6 * 4 = 600 points in each list, which is the reserved size. Old contents are dropped
// first, so a call after a change of shape rebuilds everything.
void TessellateEllipsoid(const CEllipsoidBase& body, CMBTessellation& t)
{
    t.Clear();
    for (auto* v : {&t.pointsA, &t.normalsA, &t.pointsB, &t.normalsB}) v->reserve(kCacheSize);
    // An exponent below 1 or NaN is taken as 1 for drawing; the body's own value is not changed.
    const double e = body.m_dN > 1 ? body.m_dN : 1.0;
    const double d = M_PI / 10;
    const float a = float(body.m_dA), b = float(body.m_dB), c = float(body.m_dC);
    // The grid's corners once; each is shared by up to four cells.
    Vector3f P[6][6], N[6][6];
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= 5; ++j) {
            Vector3f p, n;
            CalcEllPoint(i * d, j * d, e, p);
            P[i][j] = Vector3f(p.x * a, p.y * b, p.z * c);
            CalcEllNormal(i * d, j * d, e, n);
            // Normals are divided by the semi-axes where points are multiplied, as a stretched
            // surface needs to keep them perpendicular. They lose unit length by this and are
            // normalized again.
            N[i][j] = Vector3f(n.x / a, n.y / b, n.z / c);
            N[i][j].Normalize();
        }
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // The cell is split along the diagonal from corner i, j to corner i + 1, j + 1, so
            // these two corners appear in both triangles.
            const Vector3f p[6] = {P[i][j], P[i + 1][j], P[i + 1][j + 1], P[i][j + 1], P[i][j], P[i + 1][j + 1]};
            const Vector3f n[6] = {N[i][j], N[i + 1][j], N[i + 1][j + 1], N[i][j + 1], N[i][j], N[i + 1][j + 1]};
            AppendMirrored(p, n, kSignsA, t.pointsA, t.normalsA);
            AppendMirrored(p, n, kSignsB, t.pointsB, t.normalsB);
        }
}

void CMultiBodyElement::Tessellate()
{
    TessellateEllipsoid(*this, m_Tessellation);
}

// Fills a mesh that has no materials yet, or only recolours one that already has them. The result
// stays null if a manager, the group or the mesh cannot be had. The name comes from Index, so
// bodies with the same Index ask for the same mesh name.
void CMultiBodyElement::CreateMesh(util::ref_ptr<dx::Mesh>& out)
{
    out = nullptr;
    if (!g_pMeshManager || !g_pMaterialManager) return;
    dx::ResourceGroup* group = MeshGroup();
    if (!group) return;
    // The cached lists are used as they are unless empty; a changed shape shows only after they
    // have been cleared or rebuilt.
    if (m_Tessellation.Empty()) Tessellate();
    char name[32];
    std::snprintf(name, sizeof name, "$MBElm%04d", Index);
    const CMBTessellation& t = m_Tessellation;
    const uint32_t vertices = uint32_t(t.pointsA.size() + t.pointsB.size());
    out = g_pMeshManager->CreateManual(name, group, vertices / 3, vertices, kVertexFormat, kMeshOptions);
    if (!out) return;

    if (out->GetMaterialCount() == 0) {
        float* v = static_cast<float*>(out->LockVertexBuffer(0).pData);
        auto put = [&v](const std::vector<Vector3f>& points, const std::vector<Vector3f>& normals) {
            for (size_t k = 0; k < points.size(); ++k) {
                const float row[6] = {points[k].x, points[k].y, points[k].z, normals[k].x, normals[k].y, normals[k].z};
                std::memcpy(v, row, sizeof row);
                v += 6;
            }
        };
        // List B goes first because the attributes below give the first half of the faces to
        // material 0. Swapping the two calls would swap the body's colours.
        put(t.pointsB, t.normalsB);
        put(t.pointsA, t.normalsA);
        auto* indices = static_cast<uint16_t*>(out->LockIndexBuffer(0).pData);
        // Vertices are not shared, so the indices simply count up. The 1200 of a full tessellation
        // fit 16 bits.
        for (uint32_t k = 0; k < vertices; ++k) indices[k] = uint16_t(k);
        DWORD* attributes = out->LockAttributeBuffer(0).pData;
        const uint32_t faces = vertices / 3;
        // With 1200 vertices there are 400 faces: 0 to 199 use material 0 and 200 to 399 use
        // material 1.
        for (uint32_t f = 0; f < faces; ++f) attributes[f] = f < vertices / 6 ? 0 : 1;

        for (int j = 0; j < 2; ++j) {
            char materialName[48];
            std::snprintf(materialName, sizeof materialName, "%sm%d~", name, j);
            util::ref_ptr<dx::Material> material = g_pMaterialManager->Create(materialName, group);
            // A material that already has a technique keeps it, and is only added to the mesh.
            if (material->GetUseCount() == 0 && material->GetTechniqueCount() == 0) {
                dx::Technique* technique = material->CreateTechnique();
                dx::Pass* pass = technique->CreatePass();
                SetPassMaterial(*pass, j == 0 ? m_Colour1 : m_Colour2);
                if (technique->IsLoaded()) pass->NotifyChanged();
            }
            out->AddMaterial(material.get());
        }
        // The lock ends before the device copy is made from the data.
        out->UnlockAttributeBuffer();
        out->UnlockIndexBuffer();
        out->UnlockVertexBuffer();
        out->Load();
        return;
    }
    dx::Material* first = out->GetMaterial(0);
    if (!first || first->GetUseCount() == 0 || first->GetTechniqueCount() == 0) return;
    dx::Technique* technique = first->GetTechnique(0);
    if (technique->GetPassCount() == 0) return;
    dx::Pass* pass = technique->GetPass(0);
    // Only the first material changes on an existing mesh: the program's contact colour while the
    // body touches something, its own first colour otherwise.
    SetPassMaterial(*pass, m_nContact ? GetProgramSettings()->m_Color : m_Colour1);
    if (technique->IsLoaded()) pass->NotifyChanged();
}

// Adds one child node to the parent for every body, at the state the body has at the chosen time.
// A time passed in wins over the frame time source, and without either the time is 0.
void CMBSystem::CreateDXEntities(dx::SceneNode* parent, const double* time)
{
    if (m_Bodies.empty() || !parent) return;
    MeshGroup();
    const double t = time ? *time : (g_pFrameTime ? g_pFrameTime() : 0.0);
    for (const auto& body : m_Bodies) {
        CMBBodyState state;
        Tensa::Matrix3d r;
        body->GetStateAtTime(t, state, &r);
        // This must precede CreateMesh, which reads the flag to choose the colour.
        body->m_nContact = state.m_nContact;
        D3DXMATRIX m{};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) m.m[i][k] = float(r(k, i));
        m.m[3][0] = float(state.m_Pos.x);
        m.m[3][1] = float(state.m_Pos.y);
        m.m[3][2] = float(state.m_Pos.z);
        m.m[3][3] = 1;
        util::ref_ptr<dx::SceneNode> node(new dx::SceneNode);
        util::ref_ptr<dx::Mesh> mesh;
        body->CreateMesh(mesh);
        // Without a mesh the node is still added, but empty and without a matrix.
        if (mesh) {
            util::ref_ptr<dx::Entity> entity(new dx::Entity(mesh.get()));
            entity->SetRenderFlags(entity->GetRenderFlags() | kEntityFlag);
            entity->SetRenderQueueGroup(kRenderQueueGroup);
            node->AttachObject(entity.get());
            node->SetLocalMatrix(m);
            node->GetWorldBounds();
        }
        parent->AddChild(node.get());
    }
}
