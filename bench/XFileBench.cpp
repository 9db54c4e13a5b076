// Reading X model files of 100,000 triangles (a 224 x 224 grid of quads with
// normals and texture coordinates), as text and as binary with 32-bit floats,
// in MB/s of file. Beside them, plain loops over the same bytes: from_chars
// over every number of the text and a copy of the binary, the floor any
// reader of these forms stands on.
#include "platform/d3d/D3DX9Mesh.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/d3d/XFile.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kSide = 224; // 224 * 224 * 2 = 100,352 triangles

void Put(std::string& s, uint16_t token) { s.append(reinterpret_cast<const char*>(&token), 2); }
void PutDword(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

struct Model {
    std::string text, binary;
    Model()
    {
        const uint32_t nv = (kSide + 1) * (kSide + 1), nf = kSide * kSide * 2;
        std::vector<float> pos, uv;
        std::vector<uint32_t> faces, normalFaces;
        for (uint32_t j = 0; j <= kSide; ++j)
            for (uint32_t i = 0; i <= kSide; ++i) {
                pos.insert(pos.end(), {float(i) * 0.125f, float(j) * 0.125f, float((i * 7 + j * 3) % 11) * 0.01f});
                uv.insert(uv.end(), {float(i) / kSide, float(j) / kSide});
            }
        for (uint32_t j = 0; j < kSide; ++j)
            for (uint32_t i = 0; i < kSide; ++i) {
                const uint32_t a = j * (kSide + 1) + i, b = a + kSide + 1;
                faces.insert(faces.end(), {3, b, a, b + 1, 3, b + 1, a, a + 1});
                normalFaces.insert(normalFaces.end(), {3, 0, 0, 0, 3, 0, 0, 0});
            }
        char buf[64];
        text = "xof 0303txt 0032\nMesh grid {\n" + std::to_string(nv) + ";\n";
        for (uint32_t v = 0; v < nv; ++v) {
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
        auto name = [&](const char* n) {
            Put(binary, 1);
            PutDword(binary, uint32_t(std::strlen(n)));
            binary += n;
        };
        auto ints = [&](const std::vector<uint32_t>& v) {
            Put(binary, 6);
            PutDword(binary, uint32_t(v.size()));
            binary.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
        };
        auto floats = [&](const std::vector<float>& v) {
            Put(binary, 7);
            PutDword(binary, uint32_t(v.size()));
            binary.append(reinterpret_cast<const char*>(v.data()), v.size() * 4);
        };
        name("Mesh"), name("grid"), Put(binary, 10);
        ints({nv}), floats(pos), ints({nf}), ints(faces);
        name("MeshNormals"), Put(binary, 10), ints({1}), floats({0, 0, 1}), ints({nf}), ints(normalFaces),
            Put(binary, 11);
        name("MeshTextureCoords"), Put(binary, 10), ints({nv}), floats(uv), Put(binary, 11);
        Put(binary, 11);
    }
};

const Model& TheModel()
{
    static const Model m;
    return m;
}

void Parse(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        d3d::XFileContent c;
        if (FAILED(d3d::ParseXFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &c)))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(c.root.meshes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_ReadText(benchmark::State& state) { Parse(state, TheModel().text); }
void BM_ReadBinary(benchmark::State& state) { Parse(state, TheModel().binary); }

// Every number of the text through from_chars, nothing kept.
void BM_PlainNumberLoopText(benchmark::State& state)
{
    const std::string& t = TheModel().text;
    for (auto _ : state) {
        double sum = 0;
        const char* p = t.data() + 16;
        const char* end = t.data() + t.size();
        while (p < end) {
            if ((*p >= '0' && *p <= '9') || *p == '-') {
                double v;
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
    std::vector<char> out(b.size());
    for (auto _ : state) {
        std::memcpy(out.data(), b.data(), b.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

// The whole load: file, reader, triangles, vertex split, attribute sort, adjacency.
void LoadMesh(benchmark::State& state, const std::string& bytes)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/colvex-xfile-bench-XXXXXX";
    char* path = pattern.data();
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) state.SkipWithError("no file");
    close(fd);
    std::wstring wide(path, path + std::strlen(path));
    d3d::ComPtr<d3d::RecordingDevice> device = d3d::ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    for (auto _ : state) {
        d3d::ComPtr<ID3DXMesh> mesh;
        d3d::ComPtr<ID3DXBuffer> adjacency, materials;
        DWORD n = 0;
        if (FAILED(D3DXLoadMeshFromXW(wide.c_str(), D3DXMESH_SYSTEMMEM, device.get(), adjacency.Out(),
                                      materials.Out(), nullptr, &n, mesh.Out())))
            state.SkipWithError("refused");
    }
    unlink(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_LoadMeshText(benchmark::State& state) { LoadMesh(state, TheModel().text); }
void BM_LoadMeshBinary(benchmark::State& state) { LoadMesh(state, TheModel().binary); }

} // namespace

BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainNumberLoopText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMeshText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMeshBinary)->Unit(benchmark::kMillisecond);
