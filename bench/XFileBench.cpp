// Reading X model files of 100,000 triangles (a 224 x 224 grid of quads with
// normals and texture coordinates), as text and as binary with 32-bit floats,
// in MB/s of file. Beside them, plain loops over the same bytes: from_chars
// over every number of the text and a copy of the binary, the floor any
// reader of these forms stands on.
#include "platform/d3d/D3DX9Mesh.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/d3d/XFile.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/AnimationController.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/Entity.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Skeleton.h"
#include "tests/platform/d3d/PlainAllocator.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kSide = 224; // 224 * 224 * 2 = 100,352 triangles

// The token's two bytes go out in the machine's own order, which matches the low-byte-first words
// of the binary form on a little-endian processor. PutDword and the raw appends of the lists below
// rest on the same rule.
void Put(std::string& s, uint16_t token)
{
    s.append(reinterpret_cast<const char*>(&token), 2);
}
void PutDword(std::string& s, uint32_t v)
{
    s.append(reinterpret_cast<const char*>(&v), 4);
}

// One grid written in both forms from the same arrays, so that the text and binary readings differ
// in form and not in content. The constructor fills the arrays first, then writes the text, then
// the binary.
struct Model {
    std::string text, binary;
    Model()
    {
        // kSide counts quads, so a row has one vertex more: 225 * 225 = 50,625 vertices for
        // 100,352 triangles.
        const uint32_t nv = (kSide + 1) * (kSide + 1), nf = kSide * kSide * 2;
        std::vector<float> pos, uv;
        std::vector<uint32_t> faces, normalFaces;
        for (uint32_t j = 0; j <= kSide; ++j)
            for (uint32_t i = 0; i <= kSide; ++i) {
                // Steps of 0.125 are exact in a float, so x and y lose nothing when printed with
                // six decimals. The height runs through 0 to 0.10 in an uneven pattern: i = 2, j =
                // 1 gives 17 % 11 = 6, so 0.06.
                pos.insert(pos.end(), {float(i) * 0.125f, float(j) * 0.125f, float((i * 7 + j * 3) % 11) * 0.01f});
                uv.insert(uv.end(), {float(i) / kSide, float(j) / kSide});
            }
        for (uint32_t j = 0; j < kSide; ++j)
            for (uint32_t i = 0; i < kSide; ++i) {
                // a is a corner of the quad and b the vertex one row further on. The first quad
                // has a = 0 and b = 225, which gives the triangles 225, 0, 226 and 226, 0, 1.
                const uint32_t a = j * (kSide + 1) + i, b = a + kSide + 1;
                // The leading 3 of a face is its index count, as the file form wants it. A face
                // therefore takes four entries, and the text writer below finds its corners at f *
                // 4 + 1 to f * 4 + 3.
                faces.insert(faces.end(), {3, b, a, b + 1, 3, b + 1, a, a + 1});
                // Three corners again, each pointing at entry 0, because the file holds a single
                // normal shared by the whole grid.
                normalFaces.insert(normalFaces.end(), {3, 0, 0, 0, 3, 0, 0, 0});
            }
        char buf[64];
        // The header is exactly 16 characters long; BM_PlainNumberLoopText relies on that length
        // to step over it.
        text = "xof 0303txt 0032\nMesh grid {\n" + std::to_string(nv) + ";\n";
        for (uint32_t v = 0; v < nv; ++v) {
            // The format closes the last coordinate with a semicolon, and the final argument adds
            // the array separator: a comma between vertices, a second semicolon after the last
            // one. The longest line, with 28.000000 twice, is about 31 characters and fits the
            // buffer.
            std::snprintf(buf, sizeof buf, "%.6f;%.6f;%.6f;%s\n", double(pos[v * 3]), double(pos[v * 3 + 1]),
                          double(pos[v * 3 + 2]), v + 1 == nv ? ";" : ",");
            text += buf;
        }
        text += std::to_string(nf) + ";\n";
        for (uint32_t f = 0; f < nf; ++f) {
            std::snprintf(buf, sizeof buf, "3;%u,%u,%u;%s\n", faces[f * 4 + 1], faces[f * 4 + 2], faces[f * 4 + 3],
                          f + 1 == nf ? ";" : ",");
            text += buf;
        }
        // The normals need a face list of their own, as long as that of the mesh, even though
        // there is just one normal to choose.
        text += "MeshNormals { 1; 0.000000;0.000000;1.000000;;\n" + std::to_string(nf) + ";\n";
        for (uint32_t f = 0; f < nf; ++f) text += f + 1 == nf ? "3;0,0,0;;\n" : "3;0,0,0;,\n";
        text += "}\nMeshTextureCoords {\n" + std::to_string(nv) + ";\n";
        for (uint32_t v = 0; v < nv; ++v) {
            std::snprintf(buf, sizeof buf, "%.6f;%.6f;%s\n", double(uv[v * 2]), double(uv[v * 2 + 1]),
                          v + 1 == nv ? ";" : ",");
            text += buf;
        }
        text += "}\n}\n";

        binary = "xof 0303bin 0032";
        // A name is its token, a length in bytes and the characters without a terminating zero.
        auto name = [&](const char* n) {
            Put(binary, 1);
            PutDword(binary, uint32_t(std::strlen(n)));
            binary += n;
        };
        // The token stands once for the whole list, followed by the number of entries and the raw
        // 32-bit values. A reader can thus take a list as one block instead of meeting a token per
        // number.
        auto ints = [&](const std::vector<uint32_t>& v) {
            Put(binary, 6);
            PutDword(binary, uint32_t(v.size()));
            binary.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
        };
        // The count is of single floats and not of vertices: the positions go out as 50,625 * 3 =
        // 151,875 entries.
        auto floats = [&](const std::vector<float>& v) {
            Put(binary, 7);
            PutDword(binary, uint32_t(v.size()));
            binary.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
        };
        // The comma operator runs its operands from left to right, so the pieces land in the file
        // in the order they are written here. Token 10 opens an object and 11 closes it.
        name("Mesh"), name("grid"), Put(binary, 10);
        // The counts nv and nf go out as lists of one entry, apart from the data they describe.
        // The order of count, positions, face count and faces is that of the text form.
        ints({nv}), floats(pos), ints({nf}), ints(faces);
        name("MeshNormals"), Put(binary, 10), ints({1}), floats({0, 0, 1}), ints({nf}), ints(normalFaces),
            Put(binary, 11);
        name("MeshTextureCoords"), Put(binary, 10), ints({nv}), floats(uv), Put(binary, 11);
        // Closes the Mesh object, which has to stay open until here because the normals and
        // texture coordinates are nested in it.
        Put(binary, 11);
    }
};

const Model& TheModel()
{
    // Built on the first call and shared by all benchmarks that read or load the grid. They fetch
    // it before their timed loop starts, so the building does not count.
    static const Model m;
    return m;
}

void Parse(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        // A fresh result per iteration: allocating the parsed tree and freeing it again are both
        // part of the measured time.
        d3d::XFileContent c;
        if (FAILED(d3d::ParseXFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &c)))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(c.root.meshes.data());
    }
    // The rate is taken over the file's size, which lets the readers be compared with the plain
    // loops over the same bytes. Both factors are widened first, so the product is formed in 64
    // bits.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_ReadText(benchmark::State& state)
{
    Parse(state, TheModel().text);
}
void BM_ReadBinary(benchmark::State& state)
{
    Parse(state, TheModel().binary);
}

// Every number of the text through from_chars, nothing kept.
void BM_PlainNumberLoopText(benchmark::State& state)
{
    const std::string& t = TheModel().text;
    for (auto _ : state) {
        double sum = 0;
        // Skips the 16 header characters, whose digits are not numbers of the model.
        const char* p = t.data() + 16;
        const char* end = t.data() + t.size();
        while (p < end) {
            if ((*p >= '0' && *p <= '9') || *p == '-') {
                double v;
                // from_chars returns the place after the number, and the scan goes on from there.
                // It moves forward by at least one digit per match, since Model writes no negative
                // numbers and so no '-' without digits can turn up.
                p = std::from_chars(p, end, v).ptr;
                sum += v;
            } else {
                ++p;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}

void BM_PlainCopyBinary(benchmark::State& state)
{
    const std::string& b = TheModel().binary;
    // Allocated before the loop, so that the copy alone is timed.
    std::vector<char> out(b.size());
    for (auto _ : state) {
        std::memcpy(out.data(), b.data(), b.size());
        // Makes the compiler treat the copied bytes as read by someone; without it the repeated
        // memcpy into an unread buffer could be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

// The whole load: file, reader, triangles, vertex split, attribute sort, adjacency.
void LoadMesh(benchmark::State& state, const std::string& bytes)
{
    // An unset TMPDIR and an empty one both lead to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/colvex-xfile-bench-XXXXXX";
    // mkstemp replaces the trailing X characters in place, so it needs writable storage. path
    // points into pattern, which must therefore stay alive and unchanged until the file is
    // unlinked.
    char* path = pattern.data();
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) state.SkipWithError("no file");
    close(fd);
    std::wstring wide(path, path + std::strlen(path));
    d3d::ComPtr<d3d::RecordingDevice> device = d3d::ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    for (auto _ : state) {
        // Declared inside the loop, so that letting go of the mesh and its buffers is timed
        // together with making them.
        d3d::ComPtr<ID3DXMesh> mesh;
        d3d::ComPtr<ID3DXBuffer> adjacency, materials;
        DWORD n = 0;
        if (FAILED(D3DXLoadMeshFromXW(wide.c_str(), D3DXMESH_SYSTEMMEM, device.get(), adjacency.Out(), materials.Out(),
                                      nullptr, &n, mesh.Out())))
            state.SkipWithError("refused");
    }
    // The file has to stay until the loop is over, because every iteration opens it again by its
    // path.
    unlink(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_LoadMeshText(benchmark::State& state)
{
    LoadMesh(state, TheModel().text);
}
void BM_LoadMeshBinary(benchmark::State& state)
{
    LoadMesh(state, TheModel().binary);
}

// Skinning on the processor: a mesh of 20,022 vertices (a 141 x 142 grid with
// normals), each moved by 4 of 30 bones, loaded from a binary file; one
// UpdateSkinnedMesh per frame. Beside it a plain vertex-major loop blending
// the same four matrices per vertex from flat tables.
constexpr uint32_t kSkinW = 141, kSkinH = 142, kBones = 30;

using KeepAllocator = test_d3d::PlainAllocator;

// Builds the binary file of the skinned grid and keeps the same bone assignment in two flat
// tables. BM_PlainSkinLoop reads the tables directly, while the other skinning benchmarks get the
// assignment through the file.
struct SkinnedModel {
    std::string binary;
    std::vector<uint32_t> boneOf; // 4 per vertex
    std::vector<float> weightOf;  // 4 per vertex
    SkinnedModel()
    {
        // Unlike kSide, these constants count vertices, so there is one quad less each way: 140 *
        // 141 * 2 = 39,480 triangles. The step from one row to the next is accordingly kSkinW,
        // without the extra one.
        const uint32_t nv = kSkinW * kSkinH, nf = (kSkinW - 1) * (kSkinH - 1) * 2;
        std::vector<float> pos;
        std::vector<uint32_t> faces, normalFaces;
        for (uint32_t j = 0; j < kSkinH; ++j)
            for (uint32_t i = 0; i < kSkinW; ++i) pos.insert(pos.end(), {float(i) * 0.1f, float(j) * 0.1f, 0});
        for (uint32_t j = 0; j + 1 < kSkinH; ++j)
            for (uint32_t i = 0; i + 1 < kSkinW; ++i) {
                const uint32_t a = j * kSkinW + i, b = a + kSkinW;
                faces.insert(faces.end(), {3, b, a, b + 1, 3, b + 1, a, a + 1});
                normalFaces.insert(normalFaces.end(), {3, 0, 0, 0, 3, 0, 0, 0});
            }
        binary = "xof 0303bin 0032";
        auto token = [&](uint16_t t) { Put(binary, t); };
        auto name = [&](const std::string& n) {
            token(1);
            PutDword(binary, uint32_t(n.size()));
            binary += n;
        };
        auto ints = [&](const std::vector<uint32_t>& v) {
            token(6);
            PutDword(binary, uint32_t(v.size()));
            binary.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
        };
        auto floats = [&](const std::vector<float>& v) {
            token(7);
            PutDword(binary, uint32_t(v.size()));
            binary.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
        };
        // The mesh sits inside a frame of its own. The benchmarks that use LoadSkinnedModel reach
        // it as the first child of the loaded root.
        name("Frame"), name("body"), token(10);
        name("Mesh"), token(10), ints({nv}), floats(pos), ints({nf}), ints(faces);
        name("MeshNormals"), token(10), ints({1}), floats({0, 0, 1}), ints({nf}), ints(normalFaces), token(11);
        // The file lists vertices by bone, while the plain loop wants bones by vertex. One pass
        // fills both, which keeps them in agreement.
        std::vector<std::vector<uint32_t>> verts(kBones);
        for (uint32_t v = 0; v < nv; ++v)
            for (uint32_t k = 0; k < 4; ++k) {
                // Runs of 97 vertices share their bones. The offsets 0, 7, 14 and 21 stay distinct
                // modulo 30, so a vertex gets four different bones: vertex 100 gets 1, 8, 15 and
                // 22, and vertex 2,900 gets 29, 6, 13 and 20.
                const uint32_t b = (v / 97 + k * 7) % kBones;
                verts[b].push_back(v);
                boneOf.push_back(b);
                // Four equal weights add up to 1, so blending neither shrinks nor stretches the
                // vertex.
                weightOf.push_back(0.25f);
            }
        for (uint32_t b = 0; b < kBones; ++b) {
            name("SkinWeights"), token(10);
            const std::string bone = "bone" + std::to_string(b);
            // The bone's name is a string and not an object name: token 2, length, characters,
            // then token 20 as the separator that ends it.
            token(2), PutDword(binary, uint32_t(bone.size())), binary += bone, token(20);
            ints({uint32_t(verts[b].size())}), ints(verts[b]);
            floats(std::vector<float>(verts[b].size(), 0.25f));
            // The bone's offset matrix is the identity, so the matrices handed in at skinning time
            // act on the vertices as they stand.
            floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
            token(11);
        }
        // The first closes the Mesh, the second the Frame around it.
        token(11), token(11);
    }
};

// Fills one matrix per bone, changing with the frame so that no two successive frames skin with
// the same pose. BM_SkinOnProcessor and BM_PlainSkinLoop both call it inside the timed loop and so
// carry the same cost.
void BoneMatrices(std::vector<D3DXMATRIX>& m, int frame)
{
    m.resize(kBones);
    for (uint32_t b = 0; b < kBones; ++b) {
        D3DXMATRIX turn, move;
        D3DXMatrixRotationZ(&turn, 0.01f * float(frame + int(b)));
        D3DXMatrixTranslation(&move, 0.1f * float(b), 0, 0);
        // With row vectors the left matrix acts first: the bone turns about the origin and is then
        // moved along x. Frame 10, bone 5 turns by 0.15 radians and moves by 0.5.
        D3DXMatrixMultiply(&m[b], &turn, &move);
    }
}

// Loads the skinned model through the hierarchy loader; null when refused.
D3DXFRAME* LoadSkinnedModel(const SkinnedModel& model, IDirect3DDevice9* device, KeepAllocator& alloc)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/colvex-xfile-bench-XXXXXX";
    char* path = pattern.data();
    const int fd = mkstemp(path);
    if (fd < 0) return nullptr;
    // A short write counts as a failure, so that a truncated file does not reach the loader.
    const bool written = write(fd, model.binary.data(), model.binary.size()) == ssize_t(model.binary.size());
    close(fd);
    const std::wstring wide(path, path + std::strlen(path));
    D3DXFRAME* root = nullptr;
    // The loader is skipped when the write failed. Both kinds of failure end with a null root, and
    // the file is removed either way.
    if (!written ||
        FAILED(D3DXLoadMeshHierarchyFromXW(wide.c_str(), D3DXMESH_SYSTEMMEM, device, &alloc, nullptr, &root, nullptr)))
        root = nullptr;
    unlink(path);
    // The caller owns the hierarchy and has to give it back through D3DXFrameDestroy with the same
    // allocator that built it.
    return root;
}

// Copies the vertices out in the mesh's own layout, to serve as the rest pose. The destination
// buffers are given the same size, as skinning keeps the layout.
std::vector<uint8_t> SourceVertices(ID3DXMesh* mesh)
{
    std::vector<uint8_t> src(size_t(mesh->GetNumVertices()) * mesh->GetNumBytesPerVertex());
    void* vb = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &vb);
    std::memcpy(src.data(), vb, src.size());
    mesh->UnlockVertexBuffer();
    return src;
}

void BM_SkinOnProcessor(benchmark::State& state)
{
    const SkinnedModel model;
    d3d::ComPtr<d3d::RecordingDevice> device = d3d::ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    KeepAllocator alloc;
    D3DXFRAME* root = LoadSkinnedModel(model, device.get(), alloc);
    if (!root) {
        state.SkipWithError("refused");
        return;
    }
    D3DXMESHCONTAINER* c = root->pFrameFirstChild->pMeshContainer;
    ID3DXMesh* mesh = c->MeshData.pMesh;
    const std::vector<uint8_t> src = SourceVertices(mesh);
    std::vector<uint8_t> dst(src.size());
    std::vector<D3DXMATRIX> bones;
    int frame = 0;
    for (auto _ : state) {
        BoneMatrices(bones, frame++);
        // The source stays the untouched rest pose, so frames do not build on one another and
        // rounding errors cannot pile up.
        c->pSkinInfo->UpdateSkinnedMesh(bones.data(), nullptr, src.data(), dst.data());
        benchmark::DoNotOptimize(dst.data());
    }
    // Taken from the loaded mesh and not from the grid constants, so that the figure tells how
    // many vertices were really moved.
    state.counters["vertices"] = double(mesh->GetNumVertices());
    D3DXFrameDestroy(root, &alloc);
}

// One animation step of a skinned model as the engine takes it: the
// controller poses a chain of 30 bones, the skeleton multiplies out bone and
// normal matrices, and the skin moves the vertices.
void BM_AnimatedSkeletonSkin(benchmark::State& state)
{
    const SkinnedModel model;
    d3d::ComPtr<d3d::RecordingDevice> device = d3d::ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    KeepAllocator alloc;
    D3DXFRAME* root = LoadSkinnedModel(model, device.get(), alloc);
    if (!root) {
        state.SkipWithError("refused");
        return;
    }
    D3DXMESHCONTAINER* c = root->pFrameFirstChild->pMeshContainer;
    {
        // The layout refers to the container's skin information. This inner block ends before
        // D3DXFrameDestroy, so the layout, skeleton and controller are gone before the hierarchy
        // that the skin came with.
        util::ref_ptr<dx::SkeletonLayout> layout(new dx::SkeletonLayout);
        layout->skin = c->pSkinInfo;
        layout->boneCount = kBones;
        util::ref_ptr<dx::AnimationSet> set(new dx::AnimationSet("bend", 100, 1));
        for (uint32_t b = 0; b < kBones; ++b) {
            // Going by the skin's own bone numbers puts the layout's entries in the order in which
            // the skin expects its matrices.
            const std::string name = c->pSkinInfo->GetBoneName(b);
            D3DXMATRIX local;
            D3DXMatrixTranslation(&local, b ? 0.1f : 0, 0, 0);
            // The parent is the bone before, and -1 marks the first one as having none. Offsets of
            // 0.1 add up along the chain, which places bone 29 at 2.9.
            layout->AddEntry(dx::NameKey(name), local, int32_t(b) - 1);
            dx::AnimationChannel* channel = set->AddChannel(name);
            for (int k = 0; k <= 4; ++k) {
                // A quaternion holds the sine and cosine of half the angle. The last of the five
                // keys, at time 100, has half = 0.1 and thus turns the bone by 0.2 radians about
                // z.
                const float half = 0.025f * float(k);
                channel->InsertRotationKey({float(k * 25), D3DXQUATERNION(0, 0, std::sin(half), std::cos(half))});
                channel->InsertTranslationKey({float(k * 25), D3DXVECTOR3(b ? 0.1f : 0, 0, 0)});
            }
        }
        dx::Skeleton skeleton(nullptr, layout.get());
        skeleton.SetComputeNormalMatrices(true);
        dx::AnimationController controller;
        controller.AddTrack(set.get(), true, 1, 1, true);
        const std::vector<uint8_t> src = SourceVertices(c->MeshData.pMesh);
        std::vector<uint8_t> dst(src.size());
        int frame = 0;
        for (auto _ : state) {
            // The three steps depend on each other in this order: the time selects the pose, Apply
            // puts it into the skeleton, and the skin uses the skeleton's matrices. Counting up
            // first makes the opening time 0.01.
            controller.SetTime(float(++frame) * 0.01f);
            controller.Apply(skeleton);
            skeleton.UpdateSkinnedMesh(src.data(), dst.data());
            benchmark::DoNotOptimize(dst.data());
        }
        state.counters["vertices"] = double(c->MeshData.pMesh->GetNumVertices());
    }
    D3DXFrameDestroy(root, &alloc);
}

// The same animation step through an entity in a scene, as the program runs
// it: the model loaded by the mesh manager, the entity's own skeleton posed
// by its controller and its own vertex buffer filled.
void BM_EntitySkin(benchmark::State& state)
{
    const SkinnedModel model;
    d3d::ScopedRecordingDirect3D scope;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    if (!dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL)) {
        state.SkipWithError("no device");
        return;
    }
    {
        dx::HardwareBufferManager registry;
        // The global points at a local object. It is set before the render system and the managers
        // are created and cleared again below, before the registry itself goes out of scope.
        dx::g_pHardwareBuffers = &registry;
        dx::RenderSystem rs;
        dx::MaterialManager materials;
        dx::MeshManager meshes;
        dx::ResourceGroup group{dx::NameKey("General")};
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/colvex-xfile-bench-XXXXXX";
        char* path = pattern.data();
        const int fd = mkstemp(path);
        const bool written =
            fd >= 0 && write(fd, model.binary.data(), model.binary.size()) == ssize_t(model.binary.size());
        if (fd >= 0) close(fd);
        {
            dx::SceneManager manager;
            util::ref_ptr<dx::SceneNode> node(new dx::SceneNode);
            manager.GetRootNode()->AddChild(node.get());
            dx::Entity* entity = nullptr;
            try {
                if (written)
                    meshes.LoadHierarchy(node.get(), "skin", &group, std::wstring(path, path + std::strlen(path)), L"",
                                         nullptr, 0);
                // The entity may hang on the given node or on one of its children, so the children
                // are searched when the node has none. The cast relies on the file holding one
                // mesh and nothing else that would become an object.
                entity = static_cast<dx::Entity*>(node->GetFirstObject());
                for (dx::Node* n = node->GetFirstChild(); n && !entity; n = n->GetNextSibling())
                    entity = static_cast<dx::Entity*>(static_cast<dx::SceneNode*>(n)->GetFirstObject());
            } catch (...) {
                // A load that throws is treated like one that yields no entity, so the clean-up
                // below still runs.
                entity = nullptr;
            }
            if (fd >= 0) unlink(path);
            if (!entity || !entity->GetSkeleton() || !entity->GetSkinnedVertexBuffer()) {
                state.SkipWithError("refused");
            } else {
                util::ref_ptr<dx::AnimationSet> set(new dx::AnimationSet("bend", 100, 1));
                for (uint32_t b = 0; b < kBones; ++b) {
                    // These names must equal those SkinnedModel writes into its SkinWeights
                    // objects, bone0 to bone29, for the channels to find their bones.
                    dx::AnimationChannel* channel = set->AddChannel("bone" + std::to_string(b));
                    for (int k = 0; k <= 4; ++k) {
                        const float half = 0.025f * float(k);
                        channel->InsertRotationKey(
                            {float(k * 25), D3DXQUATERNION(0, 0, std::sin(half), std::cos(half))});
                        // The file has no frames for the bones and so no chain between them. Each
                        // bone therefore gets its whole offset, 0.5 for bone 5, where
                        // BM_AnimatedSkeletonSkin gives 0.1 relative to the parent.
                        channel->InsertTranslationKey({float(k * 25), D3DXVECTOR3(0.1f * float(b), 0, 0)});
                    }
                }
                util::ref_ptr<dx::AnimationController> controller(new dx::AnimationController);
                controller->AddTrack(set.get(), true, 1, 1, true);
                entity->SetAnimation(controller.get());
                int frame = 0;
                for (auto _ : state) {
                    entity->SetAnimationTime(double(++frame) * 0.01);
                    benchmark::DoNotOptimize(entity);
                }
                state.counters["vertices"] = double(entity->GetMesh()->GetVertexCount());
            }
            // Takes the node out of the scene while the manager still exists.
            node->Detach();
        }
        // The order matters: the group's resources and the pending passes are dealt with while the
        // buffer registry can still be reached through the global, and the global is cleared last.
        group.Clear();
        dx::ProcessPendingPasses();
        dx::g_pHardwareBuffers = nullptr;
    }
    // Counterpart of InitDirect3D, called once the block above has destroyed everything that was
    // built on the device.
    dx::ReleaseDirect3D(list);
}

void BM_PlainSkinLoop(benchmark::State& state)
{
    const SkinnedModel model;
    const uint32_t nv = kSkinW * kSkinH;
    // Six floats per vertex, position then normal. The values themselves do not matter here, so no
    // file is loaded and the model serves for its bone and weight tables.
    std::vector<float> src(size_t(nv) * 6, 0.5f), dst(size_t(nv) * 6);
    std::vector<D3DXMATRIX> bones;
    int frame = 0;
    for (auto _ : state) {
        BoneMatrices(bones, frame++);
        for (uint32_t v = 0; v < nv; ++v) {
            const float* i = &src[size_t(v) * 6];
            float o[6] = {};
            for (int k = 0; k < 4; ++k) {
                const D3DXMATRIX& m = bones[model.boneOf[v * 4 + k]];
                const float w = model.weightOf[v * 4 + k];
                for (int c = 0; c < 3; ++c) {
                    // The position takes the matrix's translation row as well; the normal below is
                    // a direction and leaves it out. Since the weights add up to 1, the
                    // translation enters the sum at full strength.
                    o[c] += w * (i[0] * m.m[0][c] + i[1] * m.m[1][c] + i[2] * m.m[2][c] + m.m[3][c]);
                    o[3 + c] += w * (i[3] * m.m[0][c] + i[4] * m.m[1][c] + i[5] * m.m[2][c]);
                }
            }
            std::memcpy(&dst[size_t(v) * 6], o, sizeof o);
        }
        benchmark::DoNotOptimize(dst.data());
    }
}

} // namespace

// Benchmarks run in the order of registration unless told otherwise, so the skinning ones come
// first and the plain loops stand next to the readers they are compared with.
BENCHMARK(BM_SkinOnProcessor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimatedSkeletonSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntitySkin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSkinLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainNumberLoopText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMeshText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMeshBinary)->Unit(benchmark::kMillisecond);
