#pragma once
// Meshes of the 3D helper library kept in system memory: vertices of a
// flexible vertex format, 16- or 32-bit indices, an attribute per face and
// the attribute table; and meshes loaded from X model files.
#include "platform/d3d/D3D9.h"
#include "platform/d3d/D3DX9Anim.h"

#include <string>

inline constexpr DWORD D3DXMESH_32BIT = 0x001;
inline constexpr DWORD D3DXMESH_VB_SYSTEMMEM = 0x010;
inline constexpr DWORD D3DXMESH_VB_MANAGED = 0x020;
inline constexpr DWORD D3DXMESH_VB_WRITEONLY = 0x040;
inline constexpr DWORD D3DXMESH_VB_DYNAMIC = 0x080;
inline constexpr DWORD D3DXMESH_IB_SYSTEMMEM = 0x100;
inline constexpr DWORD D3DXMESH_IB_MANAGED = 0x200;
inline constexpr DWORD D3DXMESH_IB_WRITEONLY = 0x400;
inline constexpr DWORD D3DXMESH_IB_DYNAMIC = 0x800;
inline constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
inline constexpr DWORD D3DXMESH_MANAGED = 0x220;
inline constexpr DWORD D3DXMESH_WRITEONLY = 0x440;
inline constexpr DWORD D3DXMESH_DYNAMIC = 0x880;

inline constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
inline constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;
inline constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000;
inline constexpr DWORD D3DXMESHOPT_STRIPREORDER = 0x08000000;
inline constexpr DWORD D3DXMESHOPT_IGNOREVERTS = 0x10000000;

struct D3DXATTRIBUTERANGE {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};

struct D3DXMATERIAL {
    D3DMATERIAL9 MatD3D;
    char* pTextureFilename; // points into the same buffer; null without a texture
};

class ID3DXBuffer : public IUnknown {
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

class ID3DXMesh : public IUnknown {
public:
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;
    virtual DWORD GetOptions() = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual HRESULT LockVertexBuffer(DWORD flags, void** data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD flags, void** data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
    // With a null table only the size is given.
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
    virtual HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size) = 0;
    // Three words per face: the face across each edge (corners 0-1, 1-2,
    // 2-0), 0xFFFFFFFF where none. Positions closer than epsilon in every
    // coordinate count as one.
    virtual HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) = 0;
    // ATTRSORT orders the faces by attribute (keeping their order within
    // one) and makes the attribute table; COMPACT drops vertices no face
    // uses. The cache and strip orders are taken as the attribute order.
    // faceRemap (per new face, the old one) and vertexRemap (a buffer of
    // DWORDs, per new vertex, the old one) may be null; adjacencyOut follows
    // the new face order.
    virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                    ID3DXBuffer** vertexRemap) = 0;
    // A copy in another vertex format and index width: the parts both
    // formats have are copied, the others are zero. 16-bit indices cannot
    // take more than 65,535 vertices.
    virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) = 0;
};

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);
// Bytes per vertex of a format (positions, normal, colours, 2D texture coordinates).
UINT D3DXGetFVFVertexSize(DWORD fvf);
HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh);

// Every mesh of the file in one, each moved by its frames' matrices;
// polygons fanned into triangles, a vertex split where its faces give it
// different normals, faces sorted by material. Materials come one per
// attribute. A bad file gives D3DXERR_INVALIDDATA and nothing else.
HRESULT D3DXLoadMeshFromXW(const wchar_t* file, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                           ID3DXBuffer** materials, ID3DXBuffer** effectInstances, DWORD* numMaterials,
                           ID3DXMesh** mesh);

// Frame trees of model files, made through the caller's allocator.
struct D3DXMESHCONTAINER;

struct D3DXFRAME {
    char* Name;
    D3DXMATRIX TransformationMatrix;
    D3DXMESHCONTAINER* pMeshContainer;
    D3DXFRAME* pFrameSibling;
    D3DXFRAME* pFrameFirstChild;
};

enum D3DXMESHDATATYPE : uint32_t { D3DXMESHTYPE_MESH = 1, D3DXMESHTYPE_PMESH = 2, D3DXMESHTYPE_PATCHMESH = 3 };

struct D3DXMESHDATA {
    D3DXMESHDATATYPE Type;
    ID3DXMesh* pMesh;
};

// Bones of a skinned mesh: each a name, an offset matrix (mesh space to the
// bone's space) and the vertices it moves with their weights.
class ID3DXSkinInfo : public IUnknown {
public:
    virtual DWORD GetNumBones() = 0;
    virtual const char* GetBoneName(DWORD bone) = 0;
    virtual D3DXMATRIX* GetBoneOffsetMatrix(DWORD bone) = 0;
    virtual DWORD GetNumBoneInfluences(DWORD bone) = 0;
    virtual HRESULT GetBoneInfluence(DWORD bone, DWORD* vertices, float* weights) = 0;
    virtual HRESULT GetMaxVertexInfluences(DWORD* maxInfluences) = 0;
    // The most bones any one triangle of the index list is moved by.
    virtual HRESULT GetMaxFaceInfluences(const void* indices, bool indices32, DWORD numFaces, DWORD* maxInfluences) = 0;
    virtual DWORD GetFVF() = 0;
    // The mesh's vertices were renumbered: remap[new] is the old vertex.
    virtual HRESULT Remap(DWORD numVertices, const DWORD* remap) = 0;
    // dst = sum over the bones of weight x (src x boneTransforms[bone]) for
    // positions, and with the inverse transposes (or the transforms when null)
    // for normals; vertices no bone moves are copied as they are.
    virtual HRESULT UpdateSkinnedMesh(const D3DXMATRIX* boneTransforms, const D3DXMATRIX* boneInvTransposeTransforms,
                                      const void* src, void* dst) = 0;
    // The device blends no vertices, so no blended mesh is made: only the
    // most bones one face of mesh needs (at least 1 with any bone) is
    // reported; every other output comes back null or 0.
    virtual HRESULT ConvertToBlendedMesh(ID3DXMesh* mesh, DWORD options, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                         DWORD* faceRemap, ID3DXBuffer** vertexRemap, DWORD* maxFaceInfluences,
                                         DWORD* numBoneCombinations, ID3DXBuffer** boneCombinationTable,
                                         ID3DXMesh** blendedMesh) = 0;
};

struct D3DXMESHCONTAINER {
    char* Name;
    D3DXMESHDATA MeshData;
    D3DXMATERIAL* pMaterials;
    void* pEffects;
    DWORD NumMaterials;
    DWORD* pAdjacency;
    ID3DXSkinInfo* pSkinInfo;
    D3DXMESHCONTAINER* pNextMeshContainer;
};

class ID3DXAllocateHierarchy {
public:
    // name is "" for an unnamed frame or container.
    virtual HRESULT CreateFrame(const char* name, D3DXFRAME** newFrame) = 0;
    virtual HRESULT CreateMeshContainer(const char* name, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                                        const void* effectInstances, DWORD numMaterials, const DWORD* adjacency,
                                        ID3DXSkinInfo* skinInfo, D3DXMESHCONTAINER** newMeshContainer) = 0;
    virtual HRESULT DestroyFrame(D3DXFRAME* frame) = 0;
    virtual HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* meshContainer) = 0;

protected:
    ~ID3DXAllocateHierarchy() = default;
};

// The file's frames below one root frame (unnamed, identity), each with its
// meshes as containers in file order; the file's animation sets in a
// controller when asked for and the file has any (null otherwise). On failure
// everything made so far is destroyed through the allocator and *root stays
// null. No user data loader is taken.
HRESULT D3DXLoadMeshHierarchyFromXW(const wchar_t* file, DWORD options, IDirect3DDevice9* device,
                                    ID3DXAllocateHierarchy* alloc, void* userDataLoader, D3DXFRAME** root,
                                    ID3DXAnimationController** animController);
// Depth first, a frame before its children, then its siblings; null when none.
D3DXFRAME* D3DXFrameFind(const D3DXFRAME* root, const char* name);
// Destroys the frame, its siblings and everything below them.
HRESULT D3DXFrameDestroy(D3DXFRAME* root, ID3DXAllocateHierarchy* alloc);
