#pragma once
// Meshes by name: empty ones the caller fills, ones a builder fills, and
// whole models read from model files into scene nodes and entities.
#include "platform/d3d/D3DX9Anim.h"
#include "platform/d3d/D3DX9Mesh.h"
#include "platform/util/RefBase.h"
#include "program/scene/Mesh.h"
#include "program/scene/ResourceManager.h"

#include <string>
#include <unordered_map>

namespace dx {

class AnimationController;
class MeshBuilder;
class SceneNode;
struct HierarchyFrame;

class MeshManager : public ResourceManager {
public:
    MeshManager();
    ~MeshManager() override;

    // An empty system-memory mesh (bit 0 of the options: 32-bit indices) to
    // be filled through the locks and then loaded. A name in use returns its
    // mesh as it is.
    util::ref_ptr<Mesh> CreateManual(const std::string& name, ResourceGroup* group, uint32_t faceCount,
                                     uint32_t vertexCount, DWORD fvf, DWORD options);
    // A mesh that the builder fills whenever it is loaded.
    util::ref_ptr<Mesh> CreateFromBuilder(const std::string& name, ResourceGroup* group, MeshBuilder* builder,
                                          DWORD options);
    // The model file's frames that lead to meshes become scene nodes below
    // parent (the root frame is parent itself), each mesh "<model>\<mesh>"
    // an entity on its frame's node. The file's animation, when asked for,
    // replaces *animation (null when it has none) for the caller to wrap.
    // A bad file raises dx::DxError and builds nothing.
    SceneNode* LoadHierarchy(SceneNode* parent, const std::string& modelName, ResourceGroup* group,
                             const std::wstring& file, const std::wstring& textureFolder,
                             util::ref_ptr<AnimationController>* animation, DWORD options);

    bool m_bSoftwareSkinning = false; // given to the meshes of skinned model files
    uint32_t m_nEntityRenderFlags = 0x3C;
    const std::wstring& GetModelFile() const { return m_strModelFile; }
    const std::wstring& GetTextureFolder() const { return m_strTextureFolder; }

private:
    void BuildEntities(HierarchyFrame* frame, HierarchyFrame* root, const std::string& modelName, ResourceGroup* group,
                       DWORD options, std::unordered_map<std::string, uint32_t>& names);

    std::wstring m_strModelFile;
    std::wstring m_strTextureFolder;
};

} // namespace dx

extern dx::MeshManager* g_pMeshManager;
