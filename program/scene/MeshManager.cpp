/*
 * Hands out meshes by name and turns model files into scene nodes with entities. The creation
 * methods and the hierarchy load all go through GetOrCreate, so a name already in use yields its
 * existing mesh. A hierarchy load reads the file into a temporary frame tree, links the frames to
 * their parents, makes nodes for those that lead to meshes and hangs entities on the nodes. All of
 * that happens below a staging node, and the caller's node is changed only once everything has
 * been built.
 */
#include "program/scene/MeshManager.h"

#include "program/scene/AnimationController.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/Entity.h"
#include "program/scene/HierarchyFrame.h"
#include "program/scene/MeshLoader.h"
#include "program/scene/ModelTextures.h"
#include "program/scene/SceneNode.h"
#include "program/scene/SubEntity.h"

#include <cstring>
#include <unordered_set>
#include <vector>

dx::MeshManager* g_pMeshManager = nullptr;

namespace dx {

namespace {

// The frame tree lives for one load and is destroyed on every way out.
class FrameTree {
public:
    ~FrameTree()
    {
        // The frames must be freed by the allocator that made them, which is why both sit in one
        // object. A read that failed before yielding a root leaves nothing to destroy.
        if (m_pRoot) D3DXFrameDestroy(m_pRoot, &m_alloc);
    }
    AllocateHierarchy m_alloc;
    D3DXFRAME* m_pRoot = nullptr;
};

// D3DX links frames only to their first child and next sibling; this adds the way up. Siblings are
// taken by the loop and children by recursion, so stack use follows the depth of the tree rather
// than its width.
void LinkParents(HierarchyFrame* frame, HierarchyFrame* parent)
{
    for (; frame; frame = static_cast<HierarchyFrame*>(frame->pFrameSibling)) {
        frame->m_pParentFrame = parent;
        LinkParents(static_cast<HierarchyFrame*>(frame->pFrameFirstChild), frame);
    }
}

// Tests the given frame, its siblings and everything below them. Callers therefore pass a first
// child, not the frame they ask about; null gives false.
bool HasMeshBelow(const D3DXFRAME* first)
{
    for (const D3DXFRAME* f = first; f; f = f->pFrameSibling)
        if (f->pMeshContainer || HasMeshBelow(f->pFrameFirstChild)) return true;
    return false;
}

void TakeFrame(SceneNode& node, const HierarchyFrame& frame)
{
    if (frame.Name && *frame.Name) node.SetName(frame.Name);
    node.SetLocalMatrix(frame.TransformationMatrix);
}

// Frames that lead to a mesh get a node below their parent frame's node.
void BuildNodes(HierarchyFrame* first, SceneNode* parentNode)
{
    for (HierarchyFrame* f = first; f; f = static_cast<HierarchyFrame*>(f->pFrameSibling)) {
        // A frame is skipped along with its whole subtree, since nothing below it holds a mesh. If
        // A has no mesh but its child B does, both get nodes, and B keeps its place relative to
        // A's matrix.
        if (!f->pMeshContainer && !HasMeshBelow(f->pFrameFirstChild)) continue;
        util::ref_ptr<SceneNode> node(new SceneNode);
        TakeFrame(*node, *f);
        parentNode->AddChild(node.get());
        f->m_pSceneNode = node.get();
        BuildNodes(static_cast<HierarchyFrame*>(f->pFrameFirstChild), node.get());
    }
}

// The meshes and materials a failed load added leave the group again.
void DropAdded(ResourceGroup* group, const std::unordered_set<const Resource*>& before)
{
    if (!group) return;
    // The additions are collected before any is removed, because removal changes the list being
    // walked. The references keep them alive until the second loop is done.
    std::vector<util::ref_ptr<Resource>> added;
    for (Resource* r = group->GetFirst(); r; r = ResourceGroup::GetNext(r))
        if (!before.count(r)) added.emplace_back(r);
    for (auto& r : added) group->Remove(r.get());
}

} // namespace

MeshManager::MeshManager()
{
    g_pMeshManager = this;
}

MeshManager::~MeshManager()
{
    // A manager constructed later has taken over the global pointer, and destroying the older one
    // must not clear it.
    if (g_pMeshManager == this) g_pMeshManager = nullptr;
}

util::ref_ptr<Mesh> MeshManager::CreateManual(const std::string& name, ResourceGroup* group, uint32_t faceCount,
                                              uint32_t vertexCount, DWORD fvf, DWORD options)
{
    return GetOrCreate<Mesh>(name, group, [&](const NameKey& key) {
        d3d::ComPtr<ID3DXMesh> made;
        // Only the index width is taken from the options here, as this mesh always lives in system
        // memory. The full word is kept in m_dwOptions for the device copy. Without the 32-bit
        // flag an index cannot go beyond 65535.
        ThrowIfFailed(D3DXCreateMeshFVF(faceCount, vertexCount, (options & D3DXMESH_32BIT) | D3DXMESH_SYSTEMMEM, fvf,
                                        g_pD3DDevice, made.Out()));
        auto* mesh = new Mesh(key, nullptr);
        mesh->m_dwOptions = options;
        // TakeMesh is given a reference of its own; the ComPtr releases the first one when the
        // callback ends.
        made->AddRef();
        mesh->TakeMesh(made.get());
        return mesh;
    });
}

util::ref_ptr<Mesh> MeshManager::CreateFromBuilder(const std::string& name, ResourceGroup* group, MeshBuilder* builder,
                                                   DWORD options)
{
    // Checked before the name is looked up, so a null builder raises even when the mesh already
    // exists.
    if (!builder) DxError::_Raise(D3DERR_INVALIDCALL);
    return GetOrCreate<Mesh>(name, group, [&](const NameKey& key) {
        auto* mesh = new Mesh(key, builder);
        mesh->m_dwOptions = options;
        return mesh;
    });
}

SceneNode* MeshManager::LoadHierarchy(SceneNode* parent, const std::string& modelName, ResourceGroup* group,
                                      const std::wstring& file, const std::wstring& textureFolder,
                                      util::ref_ptr<AnimationController>* animation, DWORD options)
{
    if (!parent) DxError::_Raise(D3DERR_INVALIDCALL);
    FrameTree tree;
    d3d::ComPtr<ID3DXAnimationController> controller;
    // Without a place to put the animation no controller is asked for, and played stays null.
    ThrowIfFailed(D3DXLoadMeshHierarchyFromXW(file.c_str(), D3DXMESH_SYSTEMMEM, g_pD3DDevice, &tree.m_alloc, nullptr,
                                              &tree.m_pRoot, animation ? controller.Out() : nullptr));
    if (!tree.m_pRoot) DxError::_Raise(D3DXERR_INVALIDDATA);
    // Read before anything is built: a set that cannot be read fails the load.
    util::ref_ptr<AnimationController> played;
    if (controller) played = new AnimationController(controller.get());
    // Set only after the file has been read, so an unreadable file leaves the previous load's
    // values. BuildEntities takes the texture folder for the materials from here.
    m_strModelFile = file;
    m_strTextureFolder = textureFolder.empty() ? ModelFolder(file) : textureFolder;

    // Everything is built below a stand-in for the parent and handed over
    // once it all stands, so that a failure leaves the caller's node as it was.
    auto* root = static_cast<HierarchyFrame*>(tree.m_pRoot);
    LinkParents(root, nullptr);
    util::ref_ptr<SceneNode> staging(new SceneNode);
    // The root frame gets no node from BuildNodes, which starts at its children. Meshes held by
    // the root itself land on the staging node and move to the parent later.
    root->m_pSceneNode = staging.get();
    // Records what the group held before the load, so that a rollback removes the new resources
    // and spares those that were merely found by name.
    std::unordered_set<const Resource*> before;
    if (group)
        for (const Resource* r = group->GetFirst(); r; r = ResourceGroup::GetNext(r)) before.insert(r);
    try {
        BuildNodes(static_cast<HierarchyFrame*>(root->pFrameFirstChild), staging.get());
        std::unordered_map<std::string, uint32_t> names;
        BuildEntities(root, root, modelName, group, options, names);
    } catch (...) {
        // The staged nodes and their entities are let go before the meshes they show are taken out
        // of the group.
        staging = nullptr;
        DropAdded(group, before);
        throw;
    }

    // Handing over tells a parent in a scene its new objects, which may fail:
    // then the parent gets back its name, matrix, children and objects.
    const std::string oldName = parent->GetName();
    const D3DXMATRIX oldLocal = parent->GetLocalMatrix();
    // Objects and children are gathered in full before the staging node lets go of them: detaching
    // breaks the links the loops follow, and the references keep them alive until the parent takes
    // over.
    std::vector<util::ref_ptr<MovableObject>> objects;
    for (MovableObject* o = staging->GetFirstObject(); o; o = o->GetNextInNode()) objects.emplace_back(o);
    staging->DetachAllObjects();
    std::vector<util::ref_ptr<Node>> children;
    for (Node* c = staging->GetFirstChild(); c; c = c->GetNextSibling()) children.emplace_back(c);
    staging->RemoveAllChildren();
    // These count completed calls, as each increment runs only after its call returns. If the
    // third AddChild throws, childrenAdded is 2 and the handler removes children 1 and 0, in
    // reverse order.
    size_t childrenAdded = 0, objectsAttached = 0;
    try {
        TakeFrame(*parent, *root);
        for (; childrenAdded < children.size(); ++childrenAdded) parent->AddChild(children[childrenAdded].get());
        for (; objectsAttached < objects.size(); ++objectsAttached)
            parent->AttachObject(objects[objectsAttached].get());
    } catch (...) {
        while (objectsAttached) parent->DetachObject(objects[--objectsAttached].get());
        while (childrenAdded) parent->RemoveChild(children[--childrenAdded].get());
        parent->SetName(oldName);
        parent->SetLocalMatrix(oldLocal);
        objects.clear();
        children.clear();
        staging = nullptr;
        DropAdded(group, before);
        throw;
    }
    // Written last, so a failed load leaves the caller's animation untouched.
    if (animation) *animation = played;
    return parent;
}

// Makes one entity per mesh container, over all siblings and children of the frame. The names map
// is shared by the whole recursion, so repeats are counted across the file: three unnamed meshes
// of model "tank" become "tank\x", "tank\x:2" and "tank\x:3". Loading the same file again under
// that model name gives the same names and so finds the same meshes.
void MeshManager::BuildEntities(HierarchyFrame* frame, HierarchyFrame* root, const std::string& modelName,
                                ResourceGroup* group, DWORD options, std::unordered_map<std::string, uint32_t>& names)
{
    for (; frame; frame = static_cast<HierarchyFrame*>(frame->pFrameSibling)) {
        for (D3DXMESHCONTAINER* c = frame->m_pSceneNode ? frame->pMeshContainer : nullptr; c;
             c = c->pNextMeshContainer) {
            // Unnamed meshes are common in model files.
            std::string name = modelName + "\\" + ((c->Name && *c->Name) ? c->Name : "x");
            // A name met again in the same file (several unnamed meshes) would
            // show the first mesh in its place: the repeats count from 2.
            if (const uint32_t seen = ++names[name]; seen > 1) name += ":" + std::to_string(seen);
            ID3DXMesh* source = c->MeshData.pMesh;
            util::ref_ptr<Mesh> mesh = GetOrCreate<Mesh>(
                name, group,
                [&](const NameKey& key) {
                    auto* made = new Mesh(key, nullptr);
                    // The index width follows the mesh from the file even when the caller did not
                    // ask for 32 bits.
                    made->m_dwOptions = options | (source->GetOptions() & D3DXMESH_32BIT);
                    source->AddRef();
                    // Has to come before the adjacency copy, which is sized by the face count: 12
                    // faces give 36 words. The copy is needed because the container goes away with
                    // the frame tree.
                    made->TakeMesh(source);
                    if (c->pAdjacency)
                        made->m_adjacency.assign(c->pAdjacency, c->pAdjacency + size_t(made->m_nFaceCount) * 3);
                    return made;
                },
                [&](Mesh& made) {
                    made.CreateMaterials(c->pMaterials, c->NumMaterials, group, m_strTextureFolder);
                    if (c->pSkinInfo) {
                        // The root is passed rather than the current frame, since the bones may
                        // lie anywhere in the tree.
                        made.SetSkinInfo(c->pSkinInfo, root);
                        made.m_bSoftwareSkinning = m_bSoftwareSkinning;
                    }
                });
            util::ref_ptr<Entity> entity(new Entity(mesh.get()));
            // Sub-entities carry a flags word of their own, so a value differing from the entity's
            // initial one is written to each of them too.
            if (entity->GetRenderFlags() != m_nEntityRenderFlags) {
                entity->SetRenderFlags(m_nEntityRenderFlags);
                for (uint32_t i = 0; i < entity->GetSubEntityCount(); ++i)
                    entity->GetSubEntity(i)->m_nRenderFlags = m_nEntityRenderFlags;
            }
            frame->m_pSceneNode->AttachObject(entity.get());
        }
        BuildEntities(static_cast<HierarchyFrame*>(frame->pFrameFirstChild), root, modelName, group, options, names);
    }
}

} // namespace dx
