// The vehicle's meshes for the 3D view: a drawing of solids turned into a mesh
// with one material per part or per colour, the three prototype nodes the
// view clones each frame, and their recolouring.
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/SubEntity.h"
#include "program/scene/Technique.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/model/vehicle/CarMeshes.h"
#include "program/model/vehicle/DxfTimeData.h"
#include "program/model/vehicle/SimpleWheelDraw.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfSolid.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The top byte is the opacity used for blending: 0x66 is 102 of 255, or 40 %. Opaque colours carry
// 0 there, so a top byte of 0 means no blending, not invisible.
constexpr uint32_t kTransparent = 0x66000000;
constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL;
constexpr DWORD kMeshOptions = D3DXMESH_WRITEONLY | D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT;
constexpr DWORD kCullClockwise = 2;
constexpr int32_t kBlendOne = 2, kBlendZero = 1, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;

enum NodeSlot { kBodyNode = 0, kSimpleWheelNode = 1, kDetailedWheelNode = 2 };

// Red in the low byte becomes red in the third, the transparency byte stays.
D3DCOLORVALUE EngineColor(uint32_t rgb)
{
    // For example 0x66112233 becomes 0x66332211.
    const uint32_t argb = (rgb & 0xFF00FF00u) | ((rgb & 0xFFu) << 16) | ((rgb >> 16) & 0xFFu);
    return dx::ARGBToColor(argb);
}

void SetPassColor(dx::Pass& pass, uint32_t color)
{
    const D3DCOLORVALUE c = EngineColor(color);
    pass.m_Material.m_Material.Diffuse = c;
    pass.m_Material.m_Material.Ambient = c;
    const bool transparent = (color & 0xFF000000u) != 0;
    pass.m_nSourceBlend = transparent ? kBlendSrcAlpha : kBlendOne;
    pass.m_nDestBlend = transparent ? kBlendInvSrcAlpha : kBlendZero;
    // A transparent part must not enter the depth buffer, or it would hide what is drawn behind it
    // afterwards.
    pass.m_bDepthWrite = !transparent;
    pass.NotifyChanged();
}

// Copied into the vertex buffer byte by byte, so the layout has to match kVertexFormat: position,
// then normal, with nothing in between.
struct Corner {
    float position[3];
    float normal[3];
};

// The name of a mesh of the drawing; a name still held elsewhere (a clone of
// the old prototype) is not reused, so the builder always fills a fresh mesh
// and fresh materials.
std::string FreshMeshName(const std::string& object, const Zeichna::CDxfDraw& drawing)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%08" PRIxPTR, reinterpret_cast<uintptr_t>(&drawing));
    const std::string base = object + buffer;
    std::string name = base;
    // The suffix 00 is that of the first material the builder creates, so a mesh that is gone but
    // whose first material is still held also blocks the name. The next tries append ~1, ~2 and so
    // on.
    for (int n = 1; g_pMeshManager->Find(name) || g_pMaterialManager->Find(name + "00"); ++n)
        name = base + "~" + std::to_string(n);
    return name;
}

} // namespace

// Turns a group number of the body drawing into its colour. The listed parts share the colours of
// g_CarPartColors across the vehicles; every other group takes this vehicle's own body colour.
uint32_t CCar::GetPartColor(uintptr_t group) const
{
    const Colors3D& parts = g_CarPartColors;
    switch (group) {
    case 20: return parts.brake;
    case 40:
    case 41: return parts.signal;
    case 50: return parts.lights;
    case 131: return parts.white;
    case 151: return parts.window | kTransparent;
    case 253:
    case 254: return parts.bumper;
    default: break;
    }
    const uint32_t body = m_Colors[0];
    // One particular body colour stands for a see-through body and gets the transparency byte
    // here; m_Colors itself stays as set.
    return body == kTransparentBodyColor ? body | kTransparent : body;
}

// Collects the solids by key, then writes one material and one run of corners per key. By group
// the key is the part number, which allows recolouring later; otherwise it is the colour itself,
// with the transparency byte. Returns null when there is no engine or the drawing holds no solids,
// and callers have to cope with that.
util::ref_ptr<dx::Mesh> CCar::CreateMeshFromDxfDraw(const Zeichna::CDxfDraw& drawing, bool byGroup) const
{
    // Meshes need the engine's device; without one (no 3D window yet) there is nothing to build.
    if (!g_pMeshManager || !g_pMaterialManager || !g_pD3DDevice) return nullptr;
    // Ordered groups so that a drawing always gives the same subsets.
    std::map<uint32_t, std::vector<Corner>> groups;
    size_t vertexCount = 0;
    for (const auto& e : drawing.GetEntities()) {
        // The cast below relies on this check; entities of other classes are left out of the mesh.
        if (!Zeichna::IsExactClass(e.get(), "CDxfSolid")) continue;
        const auto* solid = static_cast<const Zeichna::CDxfSolid*>(e.get());
        const uint32_t key =
            byGroup ? solid->GetGroupNr() : solid->GetFillColor() | (solid->IsTransparent() ? kTransparent : 0u);
        std::vector<Corner>& corners = groups[key];
        // Corners are not shared between solids, so each keeps its own normals and a solid always
        // takes four places in the buffer.
        for (int i = 0; i < 4; ++i) {
            const Tensa::Vector3f& p = solid->GetPoints()[i];
            const Tensa::Vector3f& n = solid->GetNormal(i);
            corners.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
        }
        vertexCount += 4;
    }
    if (vertexCount == 0) return nullptr;
    // The index buffer holds corner numbers; 32-bit numbers only when 16 bits cannot reach.
    if (vertexCount > 0xFFFFFFFFu / 2) return nullptr;
    // The count is a multiple of four, so 65532 corners are the most that use 16-bit numbers; from
    // 65536 on the buffer is 32 bits wide. The option given at creation and the type written below
    // must agree.
    const bool wide = vertexCount > 65535;
    const DWORD options = kMeshOptions | (wide ? D3DXMESH_32BIT : 0);
    const std::string name = FreshMeshName(m_strObjectName, drawing);
    // Four corners make two triangles, so faces are half the corners.
    const uint32_t faces = uint32_t(vertexCount / 2);
    util::ref_ptr<dx::Mesh> mesh =
        g_pMeshManager->CreateManual(name, nullptr, faces, uint32_t(vertexCount), kVertexFormat, options);

    auto* vertices = static_cast<Corner*>(mesh->LockVertexBuffer(0).pData);
    DWORD* attributes = mesh->LockAttributeBuffer(0).pData;
    uint32_t j = 0;
    size_t written = 0;
    for (const auto& [key, corners] : groups) {
        char materialName[16];
        std::snprintf(materialName, sizeof materialName, "%02x", j);
        util::ref_ptr<dx::Material> material = g_pMaterialManager->Create(name + materialName, nullptr);
        // The key is stored as the pass's number, and UpdateCarNodeColor reads it back to find the
        // part's colour. Meshes keyed by colour store 0.
        dx::Pass* pass = material->CreateTechnique()->CreatePass(byGroup ? key : 0);
        const uint32_t color = byGroup ? GetPartColor(key) : key;
        // The vertices hold no colour, so it has to come from the material.
        pass->m_Material.m_nDiffuseSource = 0;
        pass->m_Material.m_nAmbientSource = 0;
        pass->m_Material.m_Material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
        pass->m_Material.m_Material.Power = 20.0f;
        pass->m_Material.m_bSpecular = true;
        SetPassColor(*pass, color);
        const uint32_t attribute = mesh->AddMaterial(material.get());
        std::memcpy(vertices + written, corners.data(), corners.size() * sizeof(Corner));
        // Faces are numbered in the order of the corners: a group of 8 corners written after 12
        // others owns faces 6 to 9. Each group is a multiple of four corners long, so the halves
        // come out even.
        for (size_t f = written / 2; f < (written + corners.size()) / 2; ++f) attributes[f] = attribute;
        written += corners.size();
        ++j;
    }
    mesh->UnlockAttributeBuffer();
    mesh->UnlockVertexBuffer();

    // Each solid a quad of four corners q..q+3: (q, q+1, q+2) and (q+3, q, q+2).
    void* indices = mesh->LockIndexBuffer(0).pData;
    // Both triangles share the diagonal q to q+2 and run the same way round, so culling treats the
    // two halves of a solid alike.
    for (size_t q = 0, i = 0; q < vertexCount; q += 4, i += 6) {
        const uint32_t t[6] = {uint32_t(q),     uint32_t(q + 1), uint32_t(q + 2),
                               uint32_t(q + 3), uint32_t(q),     uint32_t(q + 2)};
        for (int k = 0; k < 6; ++k) {
            if (wide)
                static_cast<uint32_t*>(indices)[i + k] = t[k];
            else
                static_cast<uint16_t*>(indices)[i + k] = uint16_t(t[k]);
        }
    }
    mesh->UnlockIndexBuffer();
    mesh->Load();
    return mesh;
}

// Built by group, so that the parts can be recoloured without building the mesh again.
util::ref_ptr<dx::Mesh> CCar::CreateSimpleCarMesh() const
{
    return CreateMeshFromDxfDraw(*m_pDxfCar3D, true);
}

// Wheels take the colours of their drawing, which is shared by all vehicles, so nothing here
// depends on the vehicle but the mesh name.
util::ref_ptr<dx::Mesh> CCar::CreateSimpleWheelMesh() const
{
    return CreateMeshFromDxfDraw(g_SimpleWheelDraw, false);
}

util::ref_ptr<dx::Mesh> CCar::CreateDetailedWheelMesh() const
{
    return CreateMeshFromDxfDraw(g_DetailedWheelDraw, false);
}

namespace {

// The old prototype goes first: that frees its mesh's name for the new one.
void MakePrototype(util::ref_ptr<dx::SceneNode>& slot, const util::ref_ptr<dx::Mesh>& mesh, bool wheel)
{
    // The node is made even without a mesh, so the slot then holds an empty node and not null.
    util::ref_ptr<dx::SceneNode> node(new dx::SceneNode);
    if (mesh) {
        if (wheel) mesh->m_nCullMode = kCullClockwise;
        util::ref_ptr<dx::Entity> entity(new dx::Entity(mesh.get()));
        entity->SetRenderQueueGroup(kVehicleRenderGroup);
        node->AttachObject(entity.get());
        node->UpdateWorldBounds();
    }
    slot = node;
}

} // namespace

void CCar::CreateSimpleCarNode()
{
    // This has to happen here: the mesh is built as an argument, before MakePrototype gets to
    // replace the slot.
    m_pNodes[kBodyNode] = nullptr;
    MakePrototype(m_pNodes[kBodyNode], CreateSimpleCarMesh(), false);
}

void CCar::CreateSimpleWheelNode()
{
    m_pNodes[kSimpleWheelNode] = nullptr;
    MakePrototype(m_pNodes[kSimpleWheelNode], CreateSimpleWheelMesh(), true);
}

void CCar::CreateDetailedWheelNode()
{
    m_pNodes[kDetailedWheelNode] = nullptr;
    MakePrototype(m_pNodes[kDetailedWheelNode], CreateDetailedWheelMesh(), true);
}

void ReleaseAllCarMeshes()
{
    // Goes through the whole table, not just the vehicles in use, because a record beyond g_nCars
    // could still hold nodes.
    for (CCar& car : g_Cars) {
        for (auto& node : car.m_pNodes) node = nullptr;
        car.m_DxfTime.DropSceneNodes();
        if (CDxfTime::Data* data = car.m_DxfTime.GetData()) data->m_3DModel.ReleaseEngineObjects();
    }
}

void CCar::CreateNormalMesh()
{
    CreateSimpleCarNode();
    CreateSimpleWheelNode();
    CreateDetailedWheelNode();
}

// Changes the colours in place, through the first entity of the node. Only the body's passes carry
// group numbers; a wheel's passes hold 0 and would all turn into the body colour.
void CCar::UpdateCarNodeColor(dx::SceneNode* node) const
{
    if (!node) return;
    dx::Entity* entity = nullptr;
    for (dx::MovableObject* o = node->GetFirstObject(); o && !entity; o = o->GetNextInNode())
        if (o->IsEntity()) entity = static_cast<dx::Entity*>(o);
    if (!entity) return;
    // Each sub-entity may lack a material, technique or pass; such a one is skipped and the others
    // still get their colour.
    for (uint32_t i = 0; i < entity->GetSubEntityCount(); ++i) {
        dx::Material* material = entity->GetSubEntity(i)->GetMaterial();
        dx::Technique* technique = material ? material->GetFirstTechnique() : nullptr;
        dx::Pass* pass = technique ? technique->GetFirstPass() : nullptr;
        if (pass) SetPassColor(*pass, GetPartColor(pass->GetUserData()));
    }
}

void CCar::SetFrontColor(uint32_t color)
{
    // An unchanged colour ends here and spares the walk through the materials.
    if (color == m_Colors[0]) return;
    // Stored first, because GetPartColor reads it during the recolouring.
    m_Colors[0] = color;
    Recolour3D();
}

void CCar::Recolour3D()
{
    // Before the prototype is built the slot is null and the call does nothing; the mesh then
    // takes the stored colour when it is created.
    UpdateCarNodeColor(m_pNodes[kBodyNode].get());
    m_DxfTime.SetColor(*this);
}
