/*
 * Loads X model files into triangle meshes held in system memory, either flattened into one mesh
 * or as a tree of frames with mesh containers. Both loaders read the file with d3d::ReadXFile,
 * gather vertices, triangles and materials in a Merged, and let BuildLoadedMesh turn that into a
 * SystemMesh with its attribute ranges, adjacency and material buffer. The tree loader also builds
 * a SkinInfo for meshes with bone weights and asks for an animation controller. Objects start with
 * one reference, which passes to the caller, and the loaders fill in their result pointers only
 * after the whole load has succeeded.
 */
#include "platform/d3d/D3DX9Mesh.h"

#include "platform/d3d/XFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A reference-counted block of bytes. Release works on a local copy of the count, because the
// object may be gone by the time the value is returned.
class Buffer final : public ID3DXBuffer {
public:
    // The vector sets its bytes to zero, so a new buffer reads as zeros until it is filled.
    explicit Buffer(DWORD size) : m_bytes(size) {}
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG r = --m_refs;
        if (r == 0) delete this;
        return r;
    }
    void* GetBufferPointer() override { return m_bytes.data(); }
    DWORD GetBufferSize() override { return DWORD(m_bytes.size()); }

private:
    // Never resized after construction, so pointers into it hold for the buffer's whole life. The
    // texture names in a material buffer depend on this.
    std::vector<uint8_t> m_bytes;
    // Starts at one: whoever creates the object owns the first reference.
    std::atomic<ULONG> m_refs{1};
};

// A mesh whose vertices, indices and per-face attributes live in plain vectors. Locking hands out
// pointers into them and unlocking has nothing to do. OptimizeInplace is the one method that
// replaces the vectors, so pointers from an earlier lock must not be used after it.
class SystemMesh final : public ID3DXMesh {
public:
    // Sizes the storage once and zero-fills it. For example, 100 vertices with a stride of 32 take
    // 3200 bytes, and 12 faces take 72 bytes of 16-bit indices or 144 bytes of 32-bit ones.
    SystemMesh(DWORD faces, DWORD vertices, DWORD options, DWORD fvf)
        : m_faces(faces), m_vertices(vertices), m_options(options), m_fvf(fvf), m_stride(D3DXGetFVFVertexSize(fvf)),
          m_vertexBytes(size_t(vertices) * m_stride),
          m_indexBytes(size_t(faces) * 3 * ((options & D3DXMESH_32BIT) ? 4 : 2)), m_attributes(faces)
    {}
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG r = --m_refs;
        if (r == 0) delete this;
        return r;
    }
    DWORD GetNumFaces() override { return m_faces; }
    DWORD GetNumVertices() override { return m_vertices; }
    DWORD GetFVF() override { return m_fvf; }
    DWORD GetOptions() override { return m_options; }
    DWORD GetNumBytesPerVertex() override { return m_stride; }
    HRESULT LockVertexBuffer(DWORD, void** data) override { return Lock(m_vertexBytes.data(), data); }
    HRESULT UnlockVertexBuffer() override { return S_OK; }
    HRESULT LockIndexBuffer(DWORD, void** data) override { return Lock(m_indexBytes.data(), data); }
    HRESULT UnlockIndexBuffer() override { return S_OK; }
    HRESULT LockAttributeBuffer(DWORD, DWORD** data) override
    {
        if (!data) return D3DERR_INVALIDCALL;
        *data = m_attributes.data();
        return S_OK;
    }
    HRESULT UnlockAttributeBuffer() override { return S_OK; }
    // Meant to be called twice: with a null table to learn the number of ranges, then with an
    // array of at least that many entries. The size passed in is not read, only overwritten.
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override
    {
        if (!size) return D3DERR_INVALIDCALL;
        if (table) std::copy(m_table.begin(), m_table.end(), table);
        *size = DWORD(m_table.size());
        return S_OK;
    }
    // Checks each range before storing any, so a refused table leaves the previous one in place.
    HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size) override
    {
        if (!table && size) return D3DERR_INVALIDCALL;
        for (DWORD i = 0; i < size; ++i) {
            const D3DXATTRIBUTERANGE& r = table[i];
            // The sums are taken in 64 bits; in 32 bits a large start plus a count could wrap to a
            // small number and pass.
            if (uint64_t(r.FaceStart) + r.FaceCount > m_faces || uint64_t(r.VertexStart) + r.VertexCount > m_vertices)
                return D3DERR_INVALIDCALL;
        }
        m_table.assign(table, table + size);
        return S_OK;
    }

    // Finds each face's neighbour across each of its three edges, in two passes: first vertices at
    // nearly the same place are given a common representative, then edges are matched by
    // representatives. Vertices that differ only in normal or texture coordinates thus still join
    // their faces. The array needs three entries per face.
    HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) override
    {
        // Written as a negated comparison so that a NaN epsilon is refused as well as a negative
        // one.
        if (!adjacency || !(epsilon >= 0)) return D3DERR_INVALIDCALL;
        // Each vertex stands for the first one at (nearly) the same place.
        std::vector<uint32_t> order(m_vertices), rep(m_vertices);
        for (uint32_t v = 0; v < m_vertices; ++v) order[v] = rep[v] = v;
        // Reads the position as the first three floats of the vertex.
        auto pos = [&](uint32_t v) { return reinterpret_cast<const float*>(&m_vertexBytes[size_t(v) * m_stride]); };
        // Sorting by x lets the inner loop below stop at the first vertex more than epsilon away
        // in x, instead of comparing all pairs.
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return pos(a)[0] < pos(b)[0]; });
        for (size_t i = 0; i < order.size(); ++i) {
            const float* a = pos(order[i]);
            for (size_t j = i + 1; j < order.size() && pos(order[j])[0] - a[0] <= epsilon; ++j) {
                const float* b = pos(order[j]);
                if (std::fabs(a[1] - b[1]) <= epsilon && std::fabs(a[2] - b[2]) <= epsilon) {
                    // Both sides take the lower representative. Three vertices at one place,
                    // sorted as 5, 3, 1, have representatives 1, 3, 1 after the first outer step,
                    // and the second step brings vertex 3 down to 1 as well.
                    const uint32_t lo = std::min(rep[order[i]], rep[order[j]]);
                    rep[order[i]] = rep[order[j]] = lo;
                }
            }
        }
        const bool wide = m_options & D3DXMESH_32BIT;
        auto index = [&](size_t i) -> uint32_t {
            return wide ? reinterpret_cast<const uint32_t*>(m_indexBytes.data())[i]
                        : reinterpret_cast<const uint16_t*>(m_indexBytes.data())[i];
        };
        // All bits set marks an edge without a neighbour, and edges that find no partner keep it.
        std::fill(adjacency, adjacency + size_t(m_faces) * 3, 0xFFFFFFFFu);
        // Edges still waiting for a partner. The key is the directed edge, start in the high half
        // and end in the low half; the value is face * 3 + edge, so dividing by 3 gives back the
        // face.
        std::unordered_map<uint64_t, uint32_t> open;
        for (uint32_t f = 0; f < m_faces; ++f)
            for (int e = 0; e < 3; ++e) {
                const uint32_t va = index(f * 3 + e), vb = index(f * 3 + (e + 1) % 3);
                // Indices are checked as they are met, so on this failure the adjacency array is
                // already partly written.
                if (va >= m_vertices || vb >= m_vertices) return D3DERR_INVALIDCALL;
                const uint32_t a = rep[va], b = rep[vb];
                // An edge whose ends fall together has no length and gets no neighbour.
                if (a == b) continue;
                // The neighbour runs the same edge the other way.
                const auto it = open.find(uint64_t(b) << 32 | a);
                // Say face 0 left its edge 1 open from 1 to 2, stored as value 1. Face 1 running
                // from 2 to 1 finds it, notes neighbour 1 / 3 = 0 for itself, and writes 1 into
                // slot 1 for face 0.
                if (it != open.end()) {
                    adjacency[f * 3 + e] = it->second / 3;
                    adjacency[it->second] = f;
                    // A matched edge is taken out, so a third face on the same edge cannot pair
                    // with one that already has its neighbour.
                    open.erase(it);
                } else {
                    open.emplace(uint64_t(a) << 32 | b, f * 3 + e);
                }
            }
        return S_OK;
    }

    // Reorders faces by attribute and, if asked, drops unused vertices. The new arrays are built
    // beside the old ones and moved in near the end, so an error return leaves the mesh unchanged.
    // The vertex remap gives the old vertex for each new one, the form SkinInfo::Remap takes.
    HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                            ID3DXBuffer** vertexRemap) override
    {
        if (vertexRemap) *vertexRemap = nullptr;
        const bool wide = m_options & D3DXMESH_32BIT;
        auto index = [&](size_t i) -> uint32_t {
            return wide ? reinterpret_cast<const uint32_t*>(m_indexBytes.data())[i]
                        : reinterpret_cast<const uint16_t*>(m_indexBytes.data())[i];
        };
        // Checked up front because the indices are used below to address newVertex without further
        // tests.
        for (size_t i = 0; i < size_t(m_faces) * 3; ++i)
            if (index(i) >= m_vertices) return D3DERR_INVALIDCALL;
        // New face f is old face order[f].
        std::vector<DWORD> order(m_faces);
        for (DWORD f = 0; f < m_faces; ++f) order[f] = f;
        // Each of these flags leads to the same sort by attribute. It is stable, so faces with
        // equal attributes keep their relative order.
        if (flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER))
            std::stable_sort(order.begin(), order.end(),
                             [&](DWORD a, DWORD b) { return m_attributes[a] < m_attributes[b]; });
        // The inverse of order, needed to translate neighbour numbers. With order {2, 0, 1}, old
        // face 2 is new face 0, so newFace is {1, 2, 0}.
        std::vector<DWORD> newFace(m_faces);
        for (DWORD f = 0; f < m_faces; ++f) newFace[order[f]] = f;
        // New vertex v is old vertex vertices[v].
        std::vector<DWORD> vertices, newVertex(m_vertices, 0xFFFFFFFFu);
        // Vertices are numbered by first use in the new face order, and those no face uses are
        // never numbered and so disappear. Without this flag the numbering stays as it is.
        if (flags & D3DXMESHOPT_COMPACT) {
            for (const DWORD f : order)
                for (int c = 0; c < 3; ++c) {
                    const uint32_t v = index(size_t(f) * 3 + c);
                    if (newVertex[v] == 0xFFFFFFFFu) {
                        newVertex[v] = DWORD(vertices.size());
                        vertices.push_back(v);
                    }
                }
        } else {
            for (DWORD v = 0; v < m_vertices; ++v) vertices.push_back(v), newVertex[v] = v;
        }
        // Separate arrays are needed because the loops below still read the old indices and
        // vertices in arbitrary order.
        std::vector<uint8_t> vb(vertices.size() * m_stride), ib(m_indexBytes.size());
        for (size_t v = 0; v < vertices.size(); ++v)
            std::memcpy(&vb[v * m_stride], &m_vertexBytes[size_t(vertices[v]) * m_stride], m_stride);
        std::vector<DWORD> attributes(m_faces), adjacency;
        if (adjacencyOut) adjacency.resize(size_t(m_faces) * 3);
        for (DWORD f = 0; f < m_faces; ++f) {
            const DWORD old = order[f];
            attributes[f] = m_attributes[old];
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = newVertex[index(size_t(old) * 3 + c)];
                if (wide)
                    reinterpret_cast<uint32_t*>(ib.data())[f * 3 + c] = v;
                else
                    reinterpret_cast<uint16_t*>(ib.data())[f * 3 + c] = uint16_t(v);
                if (adjacencyOut) {
                    // The incoming adjacency uses old face numbers, in both position and value, so
                    // the slot is looked up by the old face and the value goes through newFace.
                    const DWORD n = adjacencyIn ? adjacencyIn[size_t(old) * 3 + c] : 0xFFFFFFFFu;
                    // The test against the face count also catches the no-neighbour mark, which
                    // must not be used as an index.
                    adjacency[size_t(f) * 3 + c] = n < m_faces ? newFace[n] : 0xFFFFFFFFu;
                }
            }
        }
        d3d::ComPtr<ID3DXBuffer> remap;
        // Allocated before the mesh is touched, since this is the last step that can return an
        // error.
        if (vertexRemap) {
            const HRESULT hr = D3DXCreateBuffer(DWORD(vertices.size() * sizeof(DWORD)), remap.Out());
            if (FAILED(hr)) return hr;
            std::memcpy(remap->GetBufferPointer(), vertices.data(), vertices.size() * sizeof(DWORD));
        }
        // From here on the index lambda reads the new indices, because it looks into m_indexBytes
        // at each call. The range table below relies on that.
        m_vertexBytes = std::move(vb);
        m_indexBytes = std::move(ib);
        m_attributes = std::move(attributes);
        m_vertices = DWORD(vertices.size());
        if (flags & D3DXMESHOPT_ATTRSORT) {
            m_table.clear();
            for (DWORD f = 0; f < m_faces; ++f) {
                // Sorted faces put each attribute in one run, so a change of attribute opens a new
                // range. Its vertex start begins at the largest value so that the first minimum
                // replaces it.
                if (m_table.empty() || m_table.back().AttribId != m_attributes[f])
                    m_table.push_back({m_attributes[f], f, 0, 0xFFFFFFFFu, 0});
                D3DXATTRIBUTERANGE& r = m_table.back();
                ++r.FaceCount;
                for (int c = 0; c < 3; ++c) {
                    const uint32_t v = index(size_t(f) * 3 + c);
                    // The last vertex must be worked out before the start moves. With start 4 and
                    // count 3 the last is 6; vertex 2 then gives start 2 and count 6 - 2 + 1 = 5.
                    // An empty range has no last vertex, so v itself stands in.
                    const DWORD last = r.VertexCount ? r.VertexStart + r.VertexCount - 1 : v;
                    r.VertexStart = std::min<DWORD>(r.VertexStart, v);
                    r.VertexCount = std::max<DWORD>(last, v) - r.VertexStart + 1;
                }
            }
        }
        // Copied out only now, so the caller may pass the same array as adjacencyIn and
        // adjacencyOut.
        if (adjacencyOut) std::copy(adjacency.begin(), adjacency.end(), adjacencyOut);
        if (faceRemap) std::copy(order.begin(), order.end(), faceRemap);
        if (vertexRemap) {
            *vertexRemap = remap.get();
            // The local pointer gives up its reference on return, so the caller needs one of its
            // own.
            remap->AddRef();
        }
        return S_OK;
    }

    // Copies the mesh into another vertex format and index width, keeping the order of faces and
    // vertices. Vertex parts the source lacks stay zero, as the new mesh's storage starts out.
    HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) override
    {
        if (!clone) return D3DERR_INVALIDCALL;
        *clone = nullptr;
        d3d::ComPtr<ID3DXMesh> made;
        HRESULT hr = D3DXCreateMeshFVF(m_faces, m_vertices, options, fvf, device, made.Out());
        if (FAILED(hr)) return hr;
        // Valid because D3DXCreateMeshFVF creates nothing but SystemMesh objects. The cast must
        // change if that ever does.
        auto* copy = static_cast<SystemMesh*>(made.get());
        const FvfLayout from(m_fvf), to(fvf);
        for (DWORD v = 0; v < m_vertices; ++v)
            from.CopyVertex(&m_vertexBytes[size_t(v) * m_stride], to, &copy->m_vertexBytes[size_t(v) * copy->m_stride]);
        // The two widths are independent. Narrowing to 16 bits loses nothing for an index below
        // the vertex count, as creation above has refused more than 0xFFFF vertices without 32-bit
        // indices.
        const bool wideFrom = m_options & D3DXMESH_32BIT, wideTo = options & D3DXMESH_32BIT;
        for (size_t i = 0; i < size_t(m_faces) * 3; ++i) {
            const uint32_t v = wideFrom ? reinterpret_cast<const uint32_t*>(m_indexBytes.data())[i]
                                        : reinterpret_cast<const uint16_t*>(m_indexBytes.data())[i];
            if (wideTo)
                reinterpret_cast<uint32_t*>(copy->m_indexBytes.data())[i] = v;
            else
                reinterpret_cast<uint16_t*>(copy->m_indexBytes.data())[i] = uint16_t(v);
        }
        copy->m_attributes = m_attributes;
        // The ranges still hold, since neither faces nor vertices were renumbered.
        copy->m_table = m_table;
        *clone = made.get();
        made->AddRef();
        return S_OK;
    }

private:
    // Byte offsets of the parts of a vertex format; -1 for parts it lacks.
    struct FvfLayout {
        // Walks the parts in the order they lie in a vertex, which must agree with
        // D3DXGetFVFVertexSize. Position, normal, diffuse and one two-float texture set give
        // offsets 0, 12, 24 and 28 in a vertex of 36 bytes.
        explicit FvfLayout(DWORD fvf)
        {
            // With only the position bits left in the format, the vertex size is the size of the
            // position part, which is where the next part begins.
            UINT at = D3DXGetFVFVertexSize(fvf & D3DFVF_POSITION_MASK);
            position = at;
            auto part = [&](DWORD bit, UINT size) {
                if (!(fvf & bit)) return -1;
                const int o = int(at);
                at += size;
                return o;
            };
            normal = part(D3DFVF_NORMAL, 12);
            pointSize = part(D3DFVF_PSIZE, 4);
            diffuse = part(D3DFVF_DIFFUSE, 4);
            specular = part(D3DFVF_SPECULAR, 4);
            sets = std::min<DWORD>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
            static const UINT components[4] = {2, 3, 4, 1};
            for (DWORD i = 0; i < sets; ++i) {
                // Two bits per texture set, from bit 16 up, choose the number of floats: code 0
                // means two, 1 three, 2 four and 3 one.
                texSize[i] = 4 * components[(fvf >> (16 + 2 * i)) & 3];
                tex[i] = int(at);
                at += texSize[i];
            }
        }
        // Copies the parts both formats have, and of parts that differ in size the shorter length.
        // The target's remaining bytes are left alone.
        void CopyVertex(const uint8_t* src, const FvfLayout& to, uint8_t* dst) const
        {
            auto copy = [&](int a, int b, UINT size) {
                if (a >= 0 && b >= 0) std::memcpy(dst + b, src + a, size);
            };
            // A plain position and one with blend weights share their first 12 bytes, so going
            // from one to the other carries over x, y and z.
            copy(0, 0, std::min(position, to.position));
            copy(normal, to.normal, 12);
            copy(pointSize, to.pointSize, 4);
            copy(diffuse, to.diffuse, 4);
            copy(specular, to.specular, 4);
            for (DWORD i = 0; i < std::min(sets, to.sets); ++i)
                copy(tex[i], to.tex[i], std::min(texSize[i], to.texSize[i]));
        }
        // The size of the position part, not an offset: the position starts at 0.
        UINT position = 0;
        int normal = -1, pointSize = -1, diffuse = -1, specular = -1;
        DWORD sets = 0;
        int tex[8] = {};
        UINT texSize[8] = {};
    };

    // Shared by the vertex and index locks, which ignore their flags: reading and writing go
    // straight to the storage.
    static HRESULT Lock(void* p, void** data)
    {
        if (!data) return D3DERR_INVALIDCALL;
        *data = p;
        return S_OK;
    }

    const DWORD m_faces;
    // Not const, unlike the face count, because compacting in OptimizeInplace can lower it.
    DWORD m_vertices;
    const DWORD m_options, m_fvf;
    // Must stay declared before m_vertexBytes: members are initialised in declaration order and
    // the vertex storage is sized from the stride.
    const UINT m_stride;
    std::vector<uint8_t> m_vertexBytes, m_indexBytes;
    std::vector<DWORD> m_attributes;
    // Ranges of faces and vertices per attribute. Empty until SetAttributeTable, OptimizeInplace
    // with the attribute sort, or the cloning of a mesh that has them fills it.
    std::vector<D3DXATTRIBUTERANGE> m_table;
    std::atomic<ULONG> m_refs{1};
};

using d3d::XMatrix;

// Product of two matrices stored row by row. Points are treated as row vectors, so the result
// applies a first and then b.
XMatrix Multiply(const XMatrix& a, const XMatrix& b)
{
    XMatrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * b[k * 4 + j];
            r[i * 4 + j] = s;
        }
    return r;
}

// A loaded vertex with room for each part the loader handles. It is not the layout in the vertex
// buffer: BuildLoadedMesh writes out only the parts some mesh actually had.
struct Vertex {
    float pos[3];
    float normal[3];
    float uv[2];
    uint32_t color;
};

// One triangle after polygons have been split up. Corners at the same place can have different
// entries in v when their normals differ, but they share the entry in pos.
struct Triangle {
    uint32_t v[3];
    uint32_t attribute;
    uint32_t pos[3]; // the file's position of each corner, numbered across meshes, for adjacency
};

// Collects one or more meshes into a single set of vertices, triangles and materials. The vertices
// and source arrays run in parallel, so whatever appends to one must append to the other.
struct Merged {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> source; // the file's vertex (within its mesh) each vertex came from
    std::vector<Triangle> triangles;
    std::vector<d3d::XMaterial> materials;
    // Set once a single added mesh has the part. The others then contribute defaults: zero normals
    // and texture coordinates, white colour.
    bool normals = false, texCoords = false, colors = false;
    // Sum of the position counts of the meshes added so far. The vertex count would not do, as it
    // also includes vertices split off for their normals.
    uint32_t positionBase = 0;
};

// Appends a mesh with its points and normals moved by the world matrix. X files index normals
// apart from positions, while a vertex buffer has one index per vertex, so positions used with
// several normals are split. A cube with 8 positions and a normal per side ends up with 24
// vertices: 8 first ones and 16 split off.
void AddMesh(const d3d::XMesh& m, const XMatrix& world, Merged& out)
{
    // Taken before anything is appended: position i of this mesh becomes vertex base + i, whatever
    // splits follow.
    const uint32_t base = uint32_t(out.vertices.size());
    const uint32_t attributeBase = uint32_t(out.materials.size());
    const uint32_t nv = m.VertexCount();
    out.normals |= !m.normals.empty();
    out.texCoords |= !m.texCoords.empty();
    out.colors |= !m.colors.empty();
    // One vertex per position first; a corner whose normal differs from the
    // one its position took gets a vertex of its own, appended.
    std::vector<uint32_t> normalOf(nv, UINT32_MAX);
    // Maps a position and normal index to the vertex split off for them, so corners agreeing in
    // both share one vertex.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> split;
    for (uint32_t i = 0; i < nv; ++i) {
        Vertex v{};
        const float* p = &m.positions[size_t(i) * 3];
        // Row vector times matrix, with the translation in elements 12 to 14.
        for (int c = 0; c < 3; ++c)
            v.pos[c] = p[0] * world[c] + p[1] * world[4 + c] + p[2] * world[8 + c] + world[12 + c];
        if (!m.texCoords.empty()) std::memcpy(v.uv, &m.texCoords[size_t(i) * 2], sizeof v.uv);
        v.color = m.colors.empty() ? 0xFFFFFFFFu : m.colors[i];
        out.vertices.push_back(v);
        out.source.push_back(i);
    }
    // Returns the vertex for a face corner, creating it if needed. The position index finds the
    // place, while the corner number finds the normal, since normals are listed per corner.
    auto cornerVertex = [&](uint32_t position, uint32_t corner) -> uint32_t {
        if (m.normals.empty()) return base + position;
        const uint32_t n = m.normalFaceIndices[corner];
        auto setNormal = [&](Vertex& v) {
            const float* s = &m.normals[size_t(n) * 3];
            float len = 0;
            for (int c = 0; c < 3; ++c) {
                // Elements 12 to 14 are left out because a direction must not be moved by the
                // translation.
                v.normal[c] = s[0] * world[c] + s[1] * world[4 + c] + s[2] * world[8 + c];
                len += v.normal[c] * v.normal[c];
            }
            // Brings the normal back to length 1 after scaling in the matrix. A zero normal stays
            // zero instead of being divided by zero.
            if (len > 0)
                for (float& f : v.normal) f /= std::sqrt(len);
        };
        if (normalOf[position] == UINT32_MAX) {
            normalOf[position] = n;
            setNormal(out.vertices[base + position]);
            return base + position;
        }
        if (normalOf[position] == n) return base + position;
        // The current vertex count is the index the new vertex will get, which holds only because
        // the push below comes before any other.
        const auto [it, fresh] = split.emplace(std::make_pair(position, n), uint32_t(out.vertices.size()));
        if (fresh) {
            // A copy, not a reference: it carries over position, texture coordinates and colour,
            // and push_back may move the array.
            Vertex v = out.vertices[base + position];
            setNormal(v);
            out.vertices.push_back(v);
            out.source.push_back(position);
        }
        return it->second;
    };
    for (uint32_t f = 0; f < m.FaceCount(); ++f) {
        const uint32_t first = m.faceStarts[f], end = m.faceStarts[f + 1];
        // Material numbers in the file start at 0 for each mesh. If two materials were collected
        // before, this mesh's material 1 becomes attribute 3.
        const uint32_t attribute = attributeBase + (m.faceMaterials.empty() ? 0 : m.faceMaterials[f]);
        // Splits a polygon into a fan around its first corner. A quad with corners 4 to 7 gives
        // (4, 5, 6) and (4, 6, 7); a face with fewer than three corners gives nothing.
        for (uint32_t k = first + 1; k + 1 < end; ++k) {
            Triangle t;
            const uint32_t corners[3] = {first, k, k + 1};
            for (int c = 0; c < 3; ++c) {
                t.pos[c] = out.positionBase + m.faceIndices[corners[c]];
                t.v[c] = cornerVertex(m.faceIndices[corners[c]], corners[c]);
            }
            t.attribute = attribute;
            out.triangles.push_back(t);
        }
    }
    if (m.materials.empty()) {
        // A mesh without materials draws in white, as one subset.
        d3d::XMaterial white;
        white.diffuse = {1, 1, 1, 1};
        out.materials.push_back(white);
    } else {
        out.materials.insert(out.materials.end(), m.materials.begin(), m.materials.end());
    }
    out.positionBase += nv;
}

// Adds the frame's meshes, then its children's, depth first. The frame's own transform comes
// before the parent's, so all points end up in the space of the root's parent. This walk also
// fixes the order of the materials and with it the attribute numbers.
void AddFrame(const d3d::XFrame& f, const XMatrix& parent, Merged& out)
{
    const XMatrix world = Multiply(f.transform, parent);
    for (const d3d::XMesh& m : f.meshes) AddMesh(m, world, out);
    for (const d3d::XFrame& c : f.children) AddFrame(c, world, out);
}

// Packs the material table and the texture names it points to into one buffer, table first. The
// names therefore live only as long as the buffer does. Two materials of which one names "a.png"
// need two table entries plus 6 bytes.
HRESULT MaterialBuffer(const std::vector<d3d::XMaterial>& materials, ID3DXBuffer** out)
{
    size_t size = materials.size() * sizeof(D3DXMATERIAL);
    for (const d3d::XMaterial& m : materials)
        if (!m.textureFilename.empty()) size += m.textureFilename.size() + 1;
    HRESULT hr = D3DXCreateBuffer(DWORD(size), out);
    if (FAILED(hr)) return hr;
    auto* bytes = static_cast<uint8_t*>((*out)->GetBufferPointer());
    auto* table = reinterpret_cast<D3DXMATERIAL*>(bytes);
    char* text = reinterpret_cast<char*>(bytes + materials.size() * sizeof(D3DXMATERIAL));
    for (size_t i = 0; i < materials.size(); ++i) {
        const d3d::XMaterial& m = materials[i];
        D3DXMATERIAL& d = table[i];
        // Clears the whole entry first, so the ambient colour, which is not set below, is zero.
        d.MatD3D = D3DMATERIAL9{};
        d.MatD3D.Diffuse = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]};
        d.MatD3D.Specular = {m.specular[0], m.specular[1], m.specular[2], 1};
        d.MatD3D.Emissive = {m.emissive[0], m.emissive[1], m.emissive[2], 1};
        d.MatD3D.Power = m.power;
        d.pTextureFilename = nullptr;
        if (!m.textureFilename.empty()) {
            // One byte more than the name's length, to take the terminating zero along.
            std::memcpy(text, m.textureFilename.c_str(), m.textureFilename.size() + 1);
            d.pTextureFilename = text;
            text += m.textureFilename.size() + 1;
        }
    }
    return S_OK;
}

// Turns the collected data into a mesh and the optional buffers. It reorders the triangles in
// merged, and it writes the caller's pointers only at the very end, so an early failure hands out
// nothing that would need releasing.
HRESULT BuildLoadedMesh(Merged& merged, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                        ID3DXBuffer** materials, DWORD* numMaterials, ID3DXMesh** mesh)
{
    HRESULT hr = S_OK;
    if (merged.triangles.empty()) return D3DXERR_LOADEDMESHASNODATA;
    // A vertex count that 16-bit indices cannot reach takes 32-bit ones.
    if (merged.vertices.size() > 0xFFFF) options |= D3DXMESH_32BIT;
    DWORD fvf = D3DFVF_XYZ;
    if (merged.normals) fvf |= D3DFVF_NORMAL;
    if (merged.colors) fvf |= D3DFVF_DIFFUSE;
    if (merged.texCoords) fvf |= D3DFVF_TEX1;
    // Groups each attribute into one run of faces, as the range table needs. It has to come first,
    // because indices, attributes and adjacency below all use the sorted face numbers.
    std::stable_sort(merged.triangles.begin(), merged.triangles.end(),
                     [](const Triangle& a, const Triangle& b) { return a.attribute < b.attribute; });
    d3d::ComPtr<ID3DXMesh> out;
    hr = D3DXCreateMeshFVF(DWORD(merged.triangles.size()), DWORD(merged.vertices.size()), options, fvf, device,
                           out.Out());
    if (FAILED(hr)) return hr;
    void* vb = nullptr;
    out->LockVertexBuffer(0, &vb);
    auto* vp = static_cast<uint8_t*>(vb);
    for (const Vertex& v : merged.vertices) {
        // The parts are written in the order the vertex format prescribes, the one FvfLayout also
        // follows. With all of them a vertex takes 12 + 12 + 4 + 8 = 36 bytes.
        std::memcpy(vp, v.pos, 12), vp += 12;
        if (fvf & D3DFVF_NORMAL) std::memcpy(vp, v.normal, 12), vp += 12;
        if (fvf & D3DFVF_DIFFUSE) std::memcpy(vp, &v.color, 4), vp += 4;
        if (fvf & D3DFVF_TEX1) std::memcpy(vp, v.uv, 8), vp += 8;
    }
    out->UnlockVertexBuffer();
    void* ib = nullptr;
    out->LockIndexBuffer(0, &ib);
    DWORD* attributes = nullptr;
    out->LockAttributeBuffer(0, &attributes);
    std::vector<D3DXATTRIBUTERANGE> table;
    for (size_t f = 0; f < merged.triangles.size(); ++f) {
        const Triangle& t = merged.triangles[f];
        for (int c = 0; c < 3; ++c) {
            if (options & D3DXMESH_32BIT)
                static_cast<uint32_t*>(ib)[f * 3 + c] = t.v[c];
            else
                static_cast<uint16_t*>(ib)[f * 3 + c] = uint16_t(t.v[c]);
        }
        attributes[f] = t.attribute;
        // A new range starts out holding just the triangle's first vertex. For the triangle (5, 2,
        // 7), start 5 and count 1 grow to start 2, last 7 and count 6.
        if (table.empty() || table.back().AttribId != t.attribute)
            table.push_back({t.attribute, DWORD(f), 0, t.v[0], 1});
        D3DXATTRIBUTERANGE& r = table.back();
        ++r.FaceCount;
        DWORD last = r.VertexStart + r.VertexCount - 1;
        for (const uint32_t v : t.v) {
            r.VertexStart = std::min<DWORD>(r.VertexStart, v);
            last = std::max<DWORD>(last, v);
        }
        r.VertexCount = last - r.VertexStart + 1;
    }
    out->UnlockIndexBuffer();
    out->UnlockAttributeBuffer();
    out->SetAttributeTable(table.data(), DWORD(table.size()));
    d3d::ComPtr<ID3DXBuffer> materialBuffer, adjacencyBuffer;
    if (materials) {
        hr = MaterialBuffer(merged.materials, materialBuffer.Out());
        if (FAILED(hr)) return hr;
    }
    if (adjacency) {
        // Faces meet where they share an edge between the same two positions of the file.
        const size_t n = merged.triangles.size();
        hr = D3DXCreateBuffer(DWORD(n * 3 * sizeof(DWORD)), adjacencyBuffer.Out());
        if (FAILED(hr)) return hr;
        auto* adj = static_cast<DWORD*>(adjacencyBuffer->GetBufferPointer());
        std::fill(adj, adj + n * 3, 0xFFFFFFFFu);
        // Keyed by file positions, not vertices; otherwise a hard edge, where the normals split
        // the vertices, would separate neighbouring faces.
        std::unordered_map<uint64_t, uint32_t> open;
        for (uint32_t f = 0; f < n; ++f)
            for (int e = 0; e < 3; ++e) {
                const uint32_t a = merged.triangles[f].pos[e], b = merged.triangles[f].pos[(e + 1) % 3];
                // The neighbour runs the same edge the other way.
                const auto it = open.find(uint64_t(b) << 32 | a);
                if (it != open.end()) {
                    adj[f * 3 + e] = it->second / 3;
                    adj[it->second] = f;
                    // As in GenerateAdjacency, an edge joins two faces at most.
                    open.erase(it);
                } else {
                    open.emplace(uint64_t(a) << 32 | b, f * 3 + e);
                }
            }
    }
    if (numMaterials) *numMaterials = DWORD(merged.materials.size());
    if (materials) {
        *materials = materialBuffer.get();
        (*materials)->AddRef();
    }
    if (adjacency) {
        *adjacency = adjacencyBuffer.get();
        (*adjacency)->AddRef();
    }
    *mesh = out.get();
    (*mesh)->AddRef();
    return S_OK;
}

} // namespace

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer)
{
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = new (std::nothrow) Buffer(size);
    return *buffer ? S_OK : E_OUTOFMEMORY;
}

// Adds up the bytes of the parts the format names. A position, a normal and two sets of two floats
// give 12 + 12 + 16 = 40. An unknown position code adds nothing, and no more than 8 texture sets
// are counted. FvfLayout must be kept in step with this.
UINT D3DXGetFVFVertexSize(DWORD fvf)
{
    UINT size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW: size = 16; break;
    // Each blend weight adds one float to the 12 bytes of the position.
    case D3DFVF_XYZB1: size = 16; break;
    case D3DFVF_XYZB2: size = 20; break;
    case D3DFVF_XYZB3: size = 24; break;
    case D3DFVF_XYZB4: size = 28; break;
    case D3DFVF_XYZB5: size = 32; break;
    default: break;
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < sets && i < 8; ++i) {
        static const UINT components[4] = {2, 3, 4, 1};
        size += 4 * components[(fvf >> (16 + 2 * i)) & 3];
    }
    return size;
}

// Creates a zero-filled mesh in system memory. The device must not be null but is not otherwise
// used. A mesh without faces or vertices is refused, as is a format of size 0.
HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh)
{
    if (!mesh) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    if (!device || faces == 0 || vertices == 0 || D3DXGetFVFVertexSize(fvf) == 0) return D3DERR_INVALIDCALL;
    // 16-bit indices cannot reach more vertices than that.
    if (!(options & D3DXMESH_32BIT) && vertices > 0xFFFF) return D3DERR_INVALIDCALL;
    try {
        *mesh = new SystemMesh(faces, vertices, options, fvf);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Flattens the file into a single mesh, with the transforms of the frames already applied to the
// vertices. Results are cleared before the arguments are checked, so they read as empty after a
// failure; effectInstances stays null on success too.
HRESULT D3DXLoadMeshFromXW(const wchar_t* file, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                           ID3DXBuffer** materials, ID3DXBuffer** effectInstances, DWORD* numMaterials,
                           ID3DXMesh** mesh)
{
    if (adjacency) *adjacency = nullptr;
    if (materials) *materials = nullptr;
    if (effectInstances) *effectInstances = nullptr;
    if (numMaterials) *numMaterials = 0;
    if (!mesh || !file || !device) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    d3d::XFileContent content;
    HRESULT hr = d3d::ReadXFile(file, &content);
    if (FAILED(hr)) return hr;
    // The vectors report lack of memory by throwing, which is turned into an error code here.
    try {
        Merged merged;
        const XMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        AddFrame(content.root, identity, merged);
        return BuildLoadedMesh(merged, options, device, adjacency, materials, numMaterials, mesh);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// Depth-first search: a frame, then everything below it, then its next sibling. It returns the
// first match and compares names by case. A null name looks for the first frame without one.
D3DXFRAME* D3DXFrameFind(const D3DXFRAME* root, const char* name)
{
    for (const D3DXFRAME* f = root; f; f = f->pFrameSibling) {
        if (name && f->Name && std::strcmp(f->Name, name) == 0) return const_cast<D3DXFRAME*>(f);
        if (!name && !f->Name) return const_cast<D3DXFRAME*>(f);
        if (D3DXFRAME* found = D3DXFrameFind(f->pFrameFirstChild, name)) return found;
    }
    return nullptr;
}

// Destroys root, its following siblings and everything below them, handing each piece back to the
// allocator that made it. Children and containers go before their frame. A null root is accepted
// and does nothing.
HRESULT D3DXFrameDestroy(D3DXFRAME* root, ID3DXAllocateHierarchy* alloc)
{
    if (!alloc) return D3DERR_INVALIDCALL;
    while (root) {
        // The links are read before the object holding them is destroyed; the same goes for the
        // containers below.
        D3DXFRAME* next = root->pFrameSibling;
        D3DXFrameDestroy(root->pFrameFirstChild, alloc);
        for (D3DXMESHCONTAINER* c = root->pMeshContainer; c;) {
            D3DXMESHCONTAINER* nextContainer = c->pNextMeshContainer;
            alloc->DestroyMeshContainer(c);
            c = nextContainer;
        }
        alloc->DestroyFrame(root);
        root = next;
    }
    return S_OK;
}

namespace {

// Bone influences of a mesh, stored per bone as lists of vertices and weights. Methods that need
// them per vertex turn the lists round first. The vertex numbers must stay below m_vertexCount,
// since they are used directly as indices.
class SkinInfo final : public ID3DXSkinInfo {
public:
    struct Bone {
        std::string name;
        D3DXMATRIX offset;
        // Runs in parallel with weights: entry k of both makes one influence.
        std::vector<DWORD> vertices;
        std::vector<float> weights;
    };

    SkinInfo(DWORD vertexCount, DWORD fvf, std::vector<Bone> bones)
        : m_vertexCount(vertexCount), m_fvf(fvf), m_stride(D3DXGetFVFVertexSize(fvf)), m_bones(std::move(bones))
    {}
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG r = --m_refs;
        if (r == 0) delete this;
        return r;
    }
    DWORD GetNumBones() override { return DWORD(m_bones.size()); }
    // The name, like the offset matrix below, lies inside m_bones, so the returned pointer is no
    // longer valid after Remap has replaced the bones.
    const char* GetBoneName(DWORD b) override { return b < m_bones.size() ? m_bones[b].name.c_str() : nullptr; }
    D3DXMATRIX* GetBoneOffsetMatrix(DWORD b) override { return b < m_bones.size() ? &m_bones[b].offset : nullptr; }
    DWORD GetNumBoneInfluences(DWORD b) override { return b < m_bones.size() ? DWORD(m_bones[b].vertices.size()) : 0; }
    // Both arrays must have room for GetNumBoneInfluences entries.
    HRESULT GetBoneInfluence(DWORD b, DWORD* vertices, float* weights) override
    {
        if (b >= m_bones.size() || !vertices || !weights) return D3DERR_INVALIDCALL;
        std::copy(m_bones[b].vertices.begin(), m_bones[b].vertices.end(), vertices);
        std::copy(m_bones[b].weights.begin(), m_bones[b].weights.end(), weights);
        return S_OK;
    }
    // Counts how many influences name each vertex and returns the highest count, 0 for a skin
    // without vertices.
    HRESULT GetMaxVertexInfluences(DWORD* out) override
    {
        if (!out) return D3DERR_INVALIDCALL;
        std::vector<DWORD> count(m_vertexCount);
        for (const Bone& b : m_bones)
            for (const DWORD v : b.vertices) ++count[v];
        *out = count.empty() ? 0 : *std::max_element(count.begin(), count.end());
        return S_OK;
    }
    // The largest number of different bones acting on any one face. If the corners use bones {0,
    // 1}, {1, 2} and {2}, sorting gives 0, 1, 1, 2, 2 and dropping repeats leaves 3.
    HRESULT GetMaxFaceInfluences(const void* indices, bool indices32, DWORD numFaces, DWORD* out) override
    {
        if (!out || (!indices && numFaces)) return D3DERR_INVALIDCALL;
        std::vector<std::vector<DWORD>> bonesOf(m_vertexCount);
        for (DWORD b = 0; b < m_bones.size(); ++b)
            for (const DWORD v : m_bones[b].vertices) bonesOf[v].push_back(b);
        DWORD most = 0;
        for (DWORD f = 0; f < numFaces; ++f) {
            std::vector<DWORD> used;
            for (int c = 0; c < 3; ++c) {
                const DWORD v = indices32 ? static_cast<const uint32_t*>(indices)[f * 3 + c]
                                          : static_cast<const uint16_t*>(indices)[f * 3 + c];
                if (v >= m_vertexCount) return D3DERR_INVALIDCALL;
                used.insert(used.end(), bonesOf[v].begin(), bonesOf[v].end());
            }
            std::sort(used.begin(), used.end());
            most = std::max(most, DWORD(std::unique(used.begin(), used.end()) - used.begin()));
        }
        *out = most;
        return S_OK;
    }
    DWORD GetFVF() override { return m_fvf; }
    // Renumbers the influences after the mesh's vertices were reordered; remap[v] is the old
    // vertex that new vertex v came from. With {2, 0, 2}, an influence on old vertex 2 is repeated
    // for new vertices 0 and 2, and those on old vertex 1 vanish.
    HRESULT Remap(DWORD numVertices, const DWORD* remap) override
    {
        if (!remap && numVertices) return D3DERR_INVALIDCALL;
        for (DWORD v = 0; v < numVertices; ++v)
            if (remap[v] >= m_vertexCount) return D3DERR_INVALIDCALL;
        // An old vertex may have several new copies (or none).
        std::vector<std::vector<DWORD>> copies(m_vertexCount);
        for (DWORD v = 0; v < numVertices; ++v) copies[remap[v]].push_back(v);
        // Rebuilt in a copy and moved in at the end, so running out of memory halfway leaves the
        // old bones and count intact.
        std::vector<Bone> bones = m_bones;
        for (Bone& b : bones) {
            std::vector<DWORD> vertices;
            std::vector<float> weights;
            for (size_t k = 0; k < b.vertices.size(); ++k)
                for (const DWORD n : copies[b.vertices[k]]) vertices.push_back(n), weights.push_back(b.weights[k]);
            b.vertices = std::move(vertices);
            b.weights = std::move(weights);
        }
        m_bones = std::move(bones);
        m_vertexCount = numVertices;
        return S_OK;
    }
    // Writes the skinned vertices to dst: each position and normal becomes the weighted sum of its
    // transforms by the bones. It needs a matrix per bone, and both buffers must hold
    // m_vertexCount vertices in the skin's format without overlapping. The position must be three
    // floats with the normal directly behind.
    HRESULT UpdateSkinnedMesh(const D3DXMATRIX* transforms, const D3DXMATRIX* invTransposes, const void* src,
                              void* dst) override
    {
        if (!transforms || !src || !dst) return D3DERR_INVALIDCALL;
        const auto* in = static_cast<const uint8_t*>(src);
        auto* out = static_cast<uint8_t*>(dst);
        // Carries over colours and texture coordinates, and also leaves vertices no bone touches
        // at their original place.
        std::memcpy(out, in, size_t(m_vertexCount) * m_stride);
        const bool normals = m_fvf & D3DFVF_NORMAL;
        std::vector<bool> started(m_vertexCount);
        for (size_t b = 0; b < m_bones.size(); ++b) {
            const D3DXMATRIX& m = transforms[b];
            // Without separate matrices for the normals, the bone transforms serve for both.
            const D3DXMATRIX& n = invTransposes ? invTransposes[b] : transforms[b];
            const Bone& bone = m_bones[b];
            for (size_t k = 0; k < bone.vertices.size(); ++k) {
                const DWORD v = bone.vertices[k];
                const float w = bone.weights[k];
                float* o = reinterpret_cast<float*>(out + size_t(v) * m_stride);
                const float* i = reinterpret_cast<const float*>(in + size_t(v) * m_stride);
                // The first bone to reach a vertex clears the copied position and normal, which
                // would otherwise be added to the sum. Later bones must not clear it again.
                if (!started[v]) {
                    started[v] = true;
                    std::fill(o, o + (normals ? 6 : 3), 0.0f);
                }
                for (int c = 0; c < 3; ++c)
                    o[c] += w * (i[0] * m.m[0][c] + i[1] * m.m[1][c] + i[2] * m.m[2][c] + m.m[3][c]);
                // Normals leave out the translation row, which applies to points only.
                if (normals)
                    for (int c = 0; c < 3; ++c)
                        o[3 + c] += w * (i[3] * n.m[0][c] + i[4] * n.m[1][c] + i[5] * n.m[2][c]);
            }
        }
        return S_OK;
    }

    HRESULT ConvertToBlendedMesh(ID3DXMesh* mesh, DWORD, const DWORD*, DWORD*, DWORD*, ID3DXBuffer** vertexRemap,
                                 DWORD* maxFaceInfluences, DWORD* numBoneCombinations,
                                 ID3DXBuffer** boneCombinationTable, ID3DXMesh** blendedMesh) override
    {
        if (vertexRemap) *vertexRemap = nullptr;
        if (boneCombinationTable) *boneCombinationTable = nullptr;
        if (blendedMesh) *blendedMesh = nullptr;
        if (numBoneCombinations) *numBoneCombinations = 0;
        if (!mesh || !maxFaceInfluences || mesh->GetNumVertices() != m_vertexCount) return D3DERR_INVALIDCALL;
        void* indices = nullptr;
        HRESULT hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices);
        if (FAILED(hr)) return hr;
        hr = GetMaxFaceInfluences(indices, mesh->GetOptions() & D3DXMESH_32BIT, mesh->GetNumFaces(), maxFaceInfluences);
        mesh->UnlockIndexBuffer();
        if (SUCCEEDED(hr) && !m_bones.empty()) *maxFaceInfluences = std::max<DWORD>(*maxFaceInfluences, 1);
        return hr;
    }

private:
    DWORD m_vertexCount;
    const DWORD m_fvf;
    const UINT m_stride;
    std::vector<Bone> m_bones;
    std::atomic<ULONG> m_refs{1};
};

// The file's weights carried over to the loaded vertices: a vertex split for
// its normals moves with the bones of the vertex it came from.
ID3DXSkinInfo* MakeSkinInfo(const d3d::XMesh& x, const Merged& merged, DWORD fvf)
{
    // Turns merged.source round: for each file vertex, the loaded vertices made from it. If file
    // vertex 3 was split into 3 and 9, both receive its weights. This works only when merged holds
    // this one mesh, as source numbers vertices within their mesh.
    std::vector<std::vector<uint32_t>> copies(x.VertexCount());
    for (uint32_t v = 0; v < merged.source.size(); ++v) copies[merged.source[v]].push_back(v);
    std::vector<SkinInfo::Bone> bones;
    for (const d3d::XSkinWeights& w : x.skinWeights) {
        SkinInfo::Bone b;
        b.name = w.transformNodeName;
        // The flat array holds the matrix row by row, so element 7 goes to row 1, column 3.
        for (int i = 0; i < 16; ++i) b.offset.m[i / 4][i % 4] = w.matrixOffset[size_t(i)];
        for (size_t k = 0; k < w.vertexIndices.size(); ++k)
            for (const uint32_t v : copies[w.vertexIndices[k]]) {
                b.vertices.push_back(v);
                b.weights.push_back(w.weights[k]);
            }
        bones.push_back(std::move(b));
    }
    return new SkinInfo(DWORD(merged.vertices.size()), fvf, std::move(bones));
}

// Builds the frame and what hangs below it; on failure the caller destroys
// whatever *out holds.
HRESULT MakeFrame(const d3d::XFrame& x, DWORD options, IDirect3DDevice9* device, ID3DXAllocateHierarchy* alloc,
                  D3DXFRAME** out)
{
    HRESULT hr = alloc->CreateFrame(x.name.c_str(), out);
    if (FAILED(hr)) return hr;
    if (!*out) return E_FAIL;
    D3DXFRAME* f = *out;
    for (int i = 0; i < 16; ++i) f->TransformationMatrix.m[i / 4][i % 4] = x.transform[size_t(i)];
    // Cleared before anything below can fail, so that D3DXFrameDestroy can walk a half-built tree.
    f->pMeshContainer = nullptr, f->pFrameSibling = nullptr, f->pFrameFirstChild = nullptr;
    // Points at the link the next container goes into, which keeps the containers in file order
    // without a special case for the first.
    D3DXMESHCONTAINER** tail = &f->pMeshContainer;
    for (const d3d::XMesh& m : x.meshes) {
        Merged merged;
        // Vertices stay in the frame's own space, because the frame keeps its transform. Applying
        // it here too would apply it twice.
        const XMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        AddMesh(m, identity, merged);
        d3d::ComPtr<ID3DXMesh> mesh;
        d3d::ComPtr<ID3DXBuffer> adjacency, materials;
        DWORD count = 0;
        hr = BuildLoadedMesh(merged, options, device, adjacency.Out(), materials.Out(), &count, mesh.Out());
        if (FAILED(hr)) return hr;
        d3d::ComPtr<ID3DXSkinInfo> skin;
        // Adopt takes over the reference the new object starts with; adding another would keep it
        // alive for ever.
        if (!m.skinWeights.empty()) skin = d3d::ComPtr<ID3DXSkinInfo>::Adopt(MakeSkinInfo(m, merged, mesh->GetFVF()));
        const D3DXMESHDATA data{D3DXMESHTYPE_MESH, mesh.get()};
        // The mesh, buffers and skin are released at the end of this pass, so the allocator has to
        // copy or add a reference to whatever it keeps.
        hr = alloc->CreateMeshContainer(m.name.c_str(), &data,
                                        static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()), nullptr, count,
                                        static_cast<const DWORD*>(adjacency->GetBufferPointer()), skin.get(), tail);
        if (FAILED(hr)) return hr;
        if (!*tail) return E_FAIL;
        (*tail)->pNextMeshContainer = nullptr;
        tail = &(*tail)->pNextMeshContainer;
    }
    D3DXFRAME** child = &f->pFrameFirstChild;
    for (const d3d::XFrame& c : x.children) {
        // The child is created straight into its parent's link, so even a partly built one can be
        // reached from the root and destroyed after a failure.
        hr = MakeFrame(c, options, device, alloc, child);
        if (FAILED(hr)) return hr;
        // The child is not null here, since MakeFrame reports failure when the allocator returns
        // none.
        child = &(*child)->pFrameSibling;
    }
    return S_OK;
}

} // namespace

// Loads the file as a tree of frames, keeping their transforms and making one container per mesh.
// It is all or nothing: on failure the frames are destroyed and both results stay null. A loader
// for user data is not accepted, so that argument must be null.
HRESULT D3DXLoadMeshHierarchyFromXW(const wchar_t* file, DWORD options, IDirect3DDevice9* device,
                                    ID3DXAllocateHierarchy* alloc, void* userDataLoader, D3DXFRAME** root,
                                    ID3DXAnimationController** animController)
{
    if (!root) return D3DERR_INVALIDCALL;
    *root = nullptr;
    if (animController) *animController = nullptr;
    if (!file || !device || !alloc || userDataLoader) return D3DERR_INVALIDCALL;
    d3d::XFileContent content;
    HRESULT hr = d3d::ReadXFile(file, &content);
    if (FAILED(hr)) return hr;
    // Declared outside the try block so that frames made before an exception can still be
    // destroyed.
    D3DXFRAME* made = nullptr;
    try {
        hr = MakeFrame(content.root, options, device, alloc, &made);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    d3d::ComPtr<ID3DXAnimationController> controller;
    // The controller comes last, and if it fails the finished frames are given up too.
    if (SUCCEEDED(hr) && animController) hr = d3d::CreateAnimationController(content, controller.Out());
    if (FAILED(hr)) {
        D3DXFrameDestroy(made, alloc);
        return hr;
    }
    *root = made;
    // A file without animation sets still loads successfully and leaves the controller null.
    if (animController && controller) {
        *animController = controller.get();
        controller->AddRef();
    }
    return S_OK;
}
