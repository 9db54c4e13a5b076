/*
 * Loads a 3D model into a node tree, hangs it below the scene root and lets the drawing library
 * place, measure and recolour it. A Mesh and its MeshNode point at each other without counting, so
 * whichever goes first clears the other's pointer; the counted reference sits with the scene root
 * or, without one, in m_pOwnNode. Loading measures the tree first, then turns it upright, then
 * adopts it. Colour items follow the node tree by position, so reading and applying them walk
 * objects and children in the same order.
 */
#include "program/model/render3d/Mesh.h"

#include "platform/d3d/D3DX9Mesh.h"
#include "platform/fw/CodePage.h"
#include "program/scene/Entity.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Mesh.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/SubEntity.h"
#include "program/scene/Technique.h"
#include "program/model/render3d/MeshNode.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace refact {

namespace {

// Not counted. SetMeshSceneRoot walks the old root's children, so the old root must still exist
// when it is replaced or cleared.
dx::SceneNode* g_pMeshSceneRoot = nullptr;
uint32_t g_nMeshCounter = 0;

void ToTensa(const D3DXMATRIX& m, Tensa::AffineTransformation3f& t)
{
    // Row vectors here, column vectors there.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.matrix(r, c) = m.m[c][r];
    t.translation = Tensa::Vector3f(m.m[3][0], m.m[3][1], m.m[3][2]);
}

D3DXMATRIX FromTensa(const Tensa::AffineTransformation3f& t)
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[c][r] = t.matrix(r, c);
    m.m[3][0] = t.translation.x;
    m.m[3][1] = t.translation.y;
    m.m[3][2] = t.translation.z;
    return m;
}

void ToTensa(const dx::AxisAlignedBox& box, Tensa::AxisAlignedBox3f& out)
{
    out.SetEmpty();
    if (!box.IsFinite()) return;
    const D3DXVECTOR3& lo = box.GetMinimum();
    const D3DXVECTOR3& hi = box.GetMaximum();
    out = Tensa::AxisAlignedBox3f(Tensa::Vector3f(lo.x, lo.y, lo.z), Tensa::Vector3f(hi.x, hi.y, hi.z));
}

uint8_t ToByte(float v)
{
    // Rounds to the nearest byte, 0.5 giving 128, and brings back unchanged the bytes ApplyColour
    // wrote as b / 255. Without that an unchanged colour would look new and cost another copy.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The material's colour as 0x00BBGGRR; the first pass of the first technique carries it.
dx::Pass* ColourPass(dx::Material* material)
{
    if (!material || material->GetTechniqueCount() == 0) return nullptr;
    dx::Technique* technique = material->GetTechnique(0);
    return technique && technique->GetPassCount() > 0 ? technique->GetPass(0) : nullptr;
}

uint32_t DiffuseOf(const dx::Pass& pass)
{
    const D3DCOLORVALUE& d = pass.m_Material.m_Material.Diffuse;
    return uint32_t(ToByte(d.r)) | uint32_t(ToByte(d.g)) << 8 | uint32_t(ToByte(d.b)) << 16;
}

// A material this class made for a colour: "<name>#rrggbb" in hex digits.
bool IsColourCopy(const std::string& name)
{
    if (name.size() < 7 || name[name.size() - 7] != '#') return false;
    return std::all_of(name.end() - 6, name.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

void ReadColours(dx::Node* node, Zeichna::CDXMesh::ColorItem& item)
{
    auto* scene = static_cast<dx::SceneNode*>(node);
    for (dx::MovableObject* o = scene->GetFirstObject(); o; o = o->GetNextInNode()) {
        if (!o->IsEntity()) continue;
        auto* entity = static_cast<dx::Entity*>(o);
        const std::string name = entity->GetMesh() ? entity->GetMesh()->GetName() : std::string();
        const size_t dash = name.rfind('-');
        // The part's name follows the last dash: a-b-c becomes c. If a node carries several
        // entities, the last one's name and colours remain.
        item.name = fw::FromUtf8(dash == std::string::npos ? name : name.substr(dash + 1));
        item.colors.clear();
        for (uint32_t i = 0; i < entity->GetSubEntityCount(); ++i) {
            dx::Pass* pass = ColourPass(entity->GetSubEntity(i)->GetMaterial());
            // A part without a colour pass still takes a place, as black, so the list index stays
            // the part's index.
            item.colors.push_back(pass ? DiffuseOf(*pass) : 0);
        }
    }
    item.children.assign(static_cast<size_t>(node->GetChildCount()), Zeichna::CDXMesh::ColorItem{});
    size_t k = 0;
    for (dx::Node* child = node->GetFirstChild(); child; child = child->GetNextSibling(), ++k)
        ReadColours(child, item.children[k]);
}

void ApplyColour(dx::SubEntity& sub, uint32_t colour, bool& changed)
{
    dx::Material* old = sub.GetMaterial();
    dx::Pass* oldPass = ColourPass(old);
    if (!oldPass || !g_pMaterialManager) return;
    // DiffuseOf leaves the top byte zero, so the incoming one must go before the comparison.
    colour &= 0x00FFFFFF;
    if (DiffuseOf(*oldPass) == colour) return;
    char name[32];
    std::snprintf(name, sizeof name, "#%06x", colour);
    // The old material may serve other parts too, so the colour goes onto a copy. The digits come
    // from 0x00BBGGRR: pure red is 0x0000ff and its name ends in #0000ff.
    util::ref_ptr<dx::Material> copy = g_pMaterialManager->CreateCopy(old->GetName() + name, *old, old->GetGroup());
    copy->Load();
    // An earlier colour's copy goes when its last part lets go of it.
    if (IsColourCopy(old->GetName())) old->RemoveFromGroup();
    dx::Pass* pass = ColourPass(copy.get());
    if (pass) {
        D3DCOLORVALUE& d = pass->m_Material.m_Material.Diffuse;
        d.r = float(colour & 0xFF) / 255.0f;
        d.g = float(colour >> 8 & 0xFF) / 255.0f;
        d.b = float(colour >> 16 & 0xFF) / 255.0f;
    }
    sub.SetMaterial(copy.get());
    changed = true;
}

void ApplyColours(dx::Node* node, const Zeichna::CDXMesh::ColorItem& item, bool& changed)
{
    auto* scene = static_cast<dx::SceneNode*>(node);
    for (dx::MovableObject* o = scene->GetFirstObject(); o; o = o->GetNextInNode()) {
        if (!o->IsEntity()) continue;
        auto* entity = static_cast<dx::Entity*>(o);
        // Differing counts are allowed: with 3 parts and 2 colours the third part keeps its own.
        const size_t n = std::min<size_t>(entity->GetSubEntityCount(), item.colors.size());
        for (size_t i = 0; i < n; ++i) ApplyColour(*entity->GetSubEntity(uint32_t(i)), item.colors[i], changed);
    }
    size_t k = 0;
    for (dx::Node* child = node->GetFirstChild(); child && k < item.children.size();
         child = child->GetNextSibling(), ++k)
        ApplyColours(child, item.children[k], changed);
}

} // namespace

void SetMeshSceneRoot(dx::SceneNode* root)
{
    if (g_pMeshSceneRoot && g_pMeshSceneRoot != root) {
        std::vector<util::ref_ptr<MeshNode>> kept;
        // Collected before anything is removed, because taking a child out during the walk would
        // break the sibling chain.
        for (dx::Node* child = g_pMeshSceneRoot->GetFirstChild(); child; child = child->GetNextSibling())
            if (auto* node = dynamic_cast<MeshNode*>(child); node && node->m_pMesh) kept.emplace_back(node);
        for (const util::ref_ptr<MeshNode>& node : kept) {
            node->m_pMesh->m_pOwnNode = node.get();
            g_pMeshSceneRoot->RemoveChild(node.get());
        }
    }
    // Models from the old root are not hung below the new one; they live on through m_pOwnNode,
    // and Adopt uses the new root from now on.
    g_pMeshSceneRoot = root;
}
dx::SceneNode* GetMeshSceneRoot()
{
    return g_pMeshSceneRoot;
}
uint32_t LastMeshNumber()
{
    return g_nMeshCounter;
}

Mesh::Mesh(const std::wstring& modelFile, const std::wstring& textureFolder)
{
    if (!g_pMeshManager) throw std::runtime_error("no mesh manager");
    // Counted before loading, so a failed load uses up its number as well.
    ++g_nMeshCounter;
    char name[16];
    std::snprintf(name, sizeof name, "$Msh%08X", g_nMeshCounter);
    util::ref_ptr<MeshNode> node = new MeshNode;
    node->SetName(name);
    // On a throw the reference above frees the node and whatever was built below it.
    g_pMeshManager->LoadHierarchy(node.get(), name, nullptr, modelFile, textureFolder, nullptr,
                                  D3DXMESH_WRITEONLY | D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT);
    node->UpdateWorldBounds();
    const D3DXMATRIX inverse = node->GetInverseWorldMatrix();
    // The world box taken back through the inverse lands in the model's own frame, and later moves
    // of the node leave it as it is.
    node->GetWorldBounds().TransformTo(inverse, m_LocalBounds);
    // The model's y-up frame upright in the scene's z-up world: a quarter turn about x.
    D3DXMATRIX m = node->GetLocalMatrix();
    for (int r = 0; r < 4; ++r) {
        // Each row (x, y, z) becomes (x, -z, y): the model's up axis (0, 1, 0) turns into (0, 0,
        // 1). The fourth row is included, so a translation turns along.
        const float y = m.m[r][1], z = m.m[r][2];
        m.m[r][1] = -z;
        m.m[r][2] = y;
    }
    // The node has no model yet, so MeshNode hands the matrix on without snapping.
    node->SetLocalMatrix(m);
    Adopt(node.get());
}

void Mesh::Adopt(MeshNode* node)
{
    m_pNode = node;
    node->m_pMesh = this;
    // m_pNode counts nothing, so one of these two must hold the node before the caller's reference
    // ends.
    if (g_pMeshSceneRoot)
        g_pMeshSceneRoot->AddChild(node);
    else
        m_pOwnNode = node;
}

Mesh::~Mesh()
{
    // Null when the node was destroyed first, as ~MeshNode clears it, or when none was ever
    // adopted.
    if (!m_pNode) return;
    MeshNode* node = m_pNode;
    // The node may outlive this call in someone else's hands; it must not point back.
    node->m_pMesh = nullptr;
    m_pNode = nullptr;
    // This may drop the last reference and run ~MeshNode, hence the pointers are cleared
    // beforehand.
    if (dx::Node* parent = node->GetParent()) parent->RemoveChild(node);
    m_pOwnNode = nullptr;
}

Zeichna::CDXMesh* Mesh::Clone()
{
    auto* copy = new Mesh;
    copy->m_LocalBounds = m_LocalBounds;
    // The mirror flags live here and not in the node; without them the copy would report a
    // mirrored axis as a half turn.
    std::copy(std::begin(m_Mirror), std::end(m_Mirror), std::begin(copy->m_Mirror));
    if (m_pNode) {
        util::CopyOp op;
        util::ref_ptr<dx::Node> tree = m_pNode->CloneTree(op);
        if (auto* node = dynamic_cast<MeshNode*>(tree.get())) copy->Adopt(node);
    }
    return copy;
}

void Mesh::GetLocalBounds(Tensa::AxisAlignedBox3f& box)
{
    ToTensa(m_LocalBounds, box);
}

void Mesh::GetWorldBounds(Tensa::AxisAlignedBox3f& box)
{
    box.SetEmpty();
    if (m_pNode) ToTensa(m_pNode->GetWorldBounds(), box);
}

void Mesh::GetTransform(Tensa::Vector3f& scale, Tensa::Quat4f& rotation, Tensa::Vector3f& translation)
{
    // Without a node the identity is reported: scale 1, quaternion (0, 0, 0, 1), no shift.
    if (!m_pNode) {
        scale = Tensa::Vector3f(1, 1, 1);
        rotation = Tensa::Quat4f(0, 0, 0, 1);
        translation = Tensa::Vector3f(0, 0, 0);
        return;
    }
    D3DXVECTOR3 s, t;
    D3DXQUATERNION q;
    m_pNode->GetTransform(s, q, t);
    scale = Tensa::Vector3f(s.x, s.y, s.z);
    rotation = Tensa::Quat4f(q.x, q.y, q.z, q.w);
    translation = Tensa::Vector3f(t.x, t.y, t.z);
}

void Mesh::SetTransform(const Tensa::Vector3f& scale, const Tensa::Quat4f& rotation, const Tensa::Vector3f& translation)
{
    if (!m_pNode) return;
    m_pNode->SetTransform(D3DXVECTOR3(scale.x, scale.y, scale.z),
                          D3DXQUATERNION(rotation.x, rotation.y, rotation.z, rotation.w),
                          D3DXVECTOR3(translation.x, translation.y, translation.z));
}

void Mesh::GetWorldTransform(Tensa::AffineTransformation3f& transform)
{
    transform.SetIdentity();
    if (m_pNode) ToTensa(m_pNode->GetWorldMatrix(), transform);
}

void Mesh::SetWorldTransform(const Tensa::AffineTransformation3f& transform)
{
    if (!m_pNode) return;
    D3DXMATRIX parentInverse;
    D3DXMatrixIdentity(&parentInverse);
    // Without a parent the inverse stays the identity and local equals world.
    if (dx::Node* parent = m_pNode->GetParent()) parentInverse = parent->GetInverseWorldMatrix();
    const D3DXMATRIX world = FromTensa(transform);
    D3DXMATRIX local;
    // Row vectors: local x parent world = world.
    D3DXMatrixMultiply(&local, &world, &parentInverse);
    m_pNode->SetLocalMatrix(local);
}

void Mesh::MarkEntities(bool)
{
    if (!m_pNode) return;
    for (dx::Node* child = m_pNode->GetFirstChild(); child; child = child->GetNextSibling()) {
        // A frame without a part carries no object; nothing to mark there.
        dx::MovableObject* object = static_cast<dx::SceneNode*>(child)->GetFirstObject();
        if (!object) continue;
        const uint32_t flags = object->GetRenderFlags();
        const uint32_t marked = flags | dx::MovableObject::RENDER_NORMALISE_NORMALS;
        // An object that already has the bit is skipped, its parts included.
        if (marked == flags) continue;
        object->SetRenderFlags(marked);
        if (object->IsEntity()) {
            auto* entity = static_cast<dx::Entity*>(object);
            for (uint32_t i = 0; i < entity->GetSubEntityCount(); ++i) entity->GetSubEntity(i)->m_nRenderFlags = marked;
        }
    }
}

void Mesh::GetColorItems(ColorItem& root)
{
    if (m_pNode) ReadColours(m_pNode, root);
}

bool Mesh::SetColorItems(const ColorItem& root)
{
    // Becomes true once at least one part receives a recoloured material; equal colours and parts
    // without a colour pass do not count.
    bool changed = false;
    if (m_pNode) ApplyColours(m_pNode, root, changed);
    return changed;
}

} // namespace refact
