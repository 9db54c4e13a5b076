// A frame of 10,000 draws under 100 passes through the render system on the
// counting recording device, beside the same frame sent straight to the
// device; and a 4096 x 4096 BMP loaded into a texture through the texture
// manager on the OpenGL device, beside reading the file's bytes.
#include "platform/d3d/D3D9States.h"
#include "platform/d3d/GLDevice.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/TextureManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPasses = 100;
constexpr int kOperationsPerPass = 100;

// What a pass sets: most states repeat from pass to pass, a few change.
struct PassStates {
    dx::PassMaterial material;
    dx::FogParameters fog;
    DWORD sourceBlend, destBlend, alphaFunc, alphaRef, depthFunc, cull;
};

struct Frame {
    Frame()
    {
        device->SetCountOnly(true);
        device->GetDeviceCaps(&info.m_Caps);
        g_pD3DDevice = device.get();
        g_pDeviceInfo = &info;
        for (int i = 0; i < 4; ++i) device->CreateVertexBuffer(4096, 0, 0, D3DPOOL_MANAGED, &buffers[i], nullptr);
        declarations[0] = dx::VertexDeclaration(D3DFVF_XYZ | D3DFVF_NORMAL);
        declarations[1] = dx::VertexDeclaration(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        for (auto& d : declarations) d.ComputeHash();
        for (int p = 0; p < kPasses; ++p) {
            PassStates s;
            s.material.m_Material.Diffuse = {float(p % 5) / 5, 0.5f, 0.5f, 1};
            s.material.m_nDiffuseSource = p % 2 ? D3DMCS_COLOR1 : D3DMCS_MATERIAL;
            s.fog.m_nMode = p % 10 == 0 ? 3 : 0;
            s.sourceBlend = p % 4 == 0 ? D3DBLEND_SRCALPHA : D3DBLEND_ONE;
            s.destBlend = p % 4 == 0 ? D3DBLEND_INVSRCALPHA : D3DBLEND_ZERO;
            s.alphaFunc = p % 3 == 0 ? D3DCMP_GREATER : D3DCMP_ALWAYS;
            s.alphaRef = 8;
            s.depthFunc = 4;
            s.cull = p % 2 ? 1 : 3;
            passes.push_back(s);
            for (int o = 0; o < kOperationsPerPass; ++o) {
                dx::RenderOperation op;
                op.m_nPrimitiveType = D3DPT_TRIANGLELIST;
                op.m_nVertexCount = 36;
                op.m_pVertexDeclaration = &declarations[o % 2];
                op.m_nLastStream = 0;
                op.m_pVertexBuffers[0] = buffers[(p + o) % 4];
                op.m_nStrides[0] = 24;
                op.m_nCullMode = s.cull;
                operations.push_back(op);
            }
        }
    }
    ~Frame()
    {
        renderSystem.reset();
        for (auto* b : buffers) b->Release();
        g_pDeviceInfo = nullptr;
        g_pD3DDevice = nullptr;
    }

    d3d::ComPtr<d3d::RecordingDevice> device = d3d::ComPtr<d3d::RecordingDevice>::Adopt(d3d::RecordingDevice::Create());
    dx::DeviceInfo info;
    IDirect3DVertexBuffer9* buffers[4] = {};
    dx::VertexDeclaration declarations[2];
    std::vector<PassStates> passes;
    std::vector<dx::RenderOperation> operations;
    std::unique_ptr<dx::RenderSystem> renderSystem = std::make_unique<dx::RenderSystem>();
};

void BM_FrameThroughTheRenderSystem(benchmark::State& state)
{
    Frame f;
    dx::RenderSystem& rs = *f.renderSystem;
    for (auto _ : state) {
        rs.BeginScene();
        for (int p = 0; p < kPasses; ++p) {
            const PassStates& s = f.passes[size_t(p)];
            rs.SetMaterial(s.material);
            rs.SetFog(s.fog);
            rs.SetBlending(s.sourceBlend, s.destBlend);
            rs.SetAlphaTest(s.alphaFunc, s.alphaRef);
            rs.SetRenderState(D3DRS_ZFUNC, s.depthFunc);
            rs.SetRenderState(D3DRS_LIGHTING, 1);
            rs.SetRenderState(D3DRS_ZENABLE, 1);
            rs.SetRenderState(D3DRS_ZWRITEENABLE, 1);
            rs.DisableTextureUnitsFrom(0);
            for (int o = 0; o < kOperationsPerPass; ++o)
                rs.Render(f.operations[size_t(p * kOperationsPerPass + o)], true);
        }
        rs.EndScene();
    }
    state.counters["device calls per frame"] =
        double(f.device->CountOf("SetRenderState") + f.device->CountOf("DrawPrimitive")) / double(state.iterations());
}
BENCHMARK(BM_FrameThroughTheRenderSystem)->Unit(benchmark::kMillisecond);

// The same frame with every state and binding sent to the device as it comes.
void BM_FrameStraightToTheDevice(benchmark::State& state)
{
    Frame f;
    IDirect3DDevice9* d = f.device.get();
    IDirect3DVertexDeclaration9* declarations[2] = {};
    for (int i = 0; i < 2; ++i) d->CreateVertexDeclaration(f.declarations[i].GetElements().data(), &declarations[i]);
    for (auto _ : state) {
        d->BeginScene();
        for (int p = 0; p < kPasses; ++p) {
            const PassStates& s = f.passes[size_t(p)];
            d->SetMaterial(&s.material.m_Material);
            d->SetRenderState(D3DRS_COLORVERTEX, s.material.m_nDiffuseSource != D3DMCS_MATERIAL);
            d->SetRenderState(D3DRS_SPECULARENABLE, 0);
            d->SetRenderState(D3DRS_FOGENABLE, s.fog.m_nMode != 0);
            d->SetRenderState(D3DRS_FOGTABLEMODE, s.fog.m_nMode);
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, s.sourceBlend != D3DBLEND_ONE);
            d->SetRenderState(D3DRS_SRCBLEND, s.sourceBlend);
            d->SetRenderState(D3DRS_DESTBLEND, s.destBlend);
            d->SetRenderState(D3DRS_ALPHATESTENABLE, s.alphaFunc != D3DCMP_ALWAYS);
            d->SetRenderState(D3DRS_ALPHAFUNC, s.alphaFunc);
            d->SetRenderState(D3DRS_ALPHAREF, s.alphaRef);
            d->SetRenderState(D3DRS_ZFUNC, s.depthFunc);
            d->SetRenderState(D3DRS_LIGHTING, 1);
            d->SetRenderState(D3DRS_ZENABLE, 1);
            d->SetRenderState(D3DRS_ZWRITEENABLE, 1);
            for (DWORD u = 0; u < 8; ++u) {
                d->SetTexture(u, nullptr);
                d->SetTextureStageState(u, D3DTSS_COLOROP, D3DTOP_DISABLE);
            }
            for (int o = 0; o < kOperationsPerPass; ++o) {
                const dx::RenderOperation& op = f.operations[size_t(p * kOperationsPerPass + o)];
                d->SetVertexDeclaration(declarations[o % 2]);
                d->SetStreamSource(0, op.m_pVertexBuffers[0], 0, op.m_nStrides[0]);
                d->SetRenderState(D3DRS_CULLMODE, op.m_nCullMode);
                d->SetRenderState(D3DRS_VERTEXBLEND, 0);
                d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0);
                d->DrawPrimitive(op.m_nPrimitiveType, 0, op.m_nVertexCount / 3);
            }
        }
        d->EndScene();
    }
    for (auto* decl : declarations) decl->Release();
}
BENCHMARK(BM_FrameStraightToTheDevice)->Unit(benchmark::kMillisecond);

constexpr uint32_t kSize = 4096;

void Le32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
}

// A 32-bit top-down-stored BMP of 4096 x 4096 in a temporary folder.
struct BigBmp {
    BigBmp()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/colvex-texture-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        path = folder / "big.bmp";
        std::string s = "BM";
        Le32(s, 54 + kSize * kSize * 4);
        Le32(s, 0);
        Le32(s, 54);
        Le32(s, 40);
        Le32(s, kSize);
        Le32(s, kSize);
        s += std::string("\x01\x00\x20\x00", 4);
        for (int i = 0; i < 6; ++i) Le32(s, 0);
        std::string row(kSize * 4, '\0');
        for (uint32_t y = 0; y < kSize; ++y) {
            for (uint32_t x = 0; x < kSize; ++x) {
                const uint32_t p = 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF);
                std::memcpy(&row[x * 4], &p, 4);
            }
            s += row;
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(s.data(), 1, s.size(), f) != s.size()) std::abort();
        std::fclose(f);
        bytes = int64_t(s.size());
    }
    ~BigBmp()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder, path;
    int64_t bytes = 0;
};

const BigBmp& TheBmp()
{
    static const BigBmp bmp;
    return bmp;
}

void BM_TextureManagerLoadsBmpOnOpenGL(benchmark::State& state)
{
    const BigBmp& bmp = TheBmp();
    const d3d::ScopedGLDirect3D gl;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    if (!dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL)) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    {
        dx::TextureManager manager;
        dx::TextureRequest request;
        request.m_strName = request.m_strFileName = bmp.path.wstring();
        request.m_nMipLevels = 1;
        for (auto _ : state) {
            // The only reference: the texture goes, and its name with it, at the end of each round.
            util::ref_ptr<dx::Texture> texture = manager.Load(request);
            benchmark::DoNotOptimize(texture->GetD3DTexture());
        }
        state.SetBytesProcessed(state.iterations() * bmp.bytes);
    }
    dx::ReleaseDirect3D(list);
}
BENCHMARK(BM_TextureManagerLoadsBmpOnOpenGL)->Unit(benchmark::kMillisecond);

// The plain library call: the file's bytes into memory.
void BM_PlainFreadBmp(benchmark::State& state)
{
    const BigBmp& bmp = TheBmp();
    std::vector<char> buffer(size_t(bmp.bytes));
    for (auto _ : state) {
        std::FILE* f = std::fopen(bmp.path.c_str(), "rb");
        if (!f || std::fread(buffer.data(), 1, buffer.size(), f) != buffer.size()) state.SkipWithError("fread failed");
        if (f) std::fclose(f);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * bmp.bytes);
}
BENCHMARK(BM_PlainFreadBmp)->Unit(benchmark::kMillisecond);

} // namespace
