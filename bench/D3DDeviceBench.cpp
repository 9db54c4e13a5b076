// The drawing device on the surfaceless EGL display, each frame beside the
// same work drawn with plain OpenGL calls in the same run: a 1280 x 720 frame
// of 100,000 lit triangles in 1,000 draws; a frame of 10,000 draws of 4
// triangles with a render-state and a texture change before each; the lock
// and unlock of a lockable 1920 x 1080 back buffer. Every frame ends with the
// picture read back, so that the drawing itself is timed.
#include "platform/d3d/D3DXMath.h"
#include "platform/d3d/GLContext.h"
#include "platform/d3d/GLDevice.h"
#include "platform/d3d/GLHeaders.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using d3d::ComPtr;

// Freed blocks stay with the process, as in a program that draws frame after
// frame: each run then measures the drawing, not the first touch of fresh
// pages, which whichever run comes first would otherwise pay alone.
const bool kKeepFreedMemory = [] {
    // Runs as a static initialiser, before a benchmark builds its scene. The limits asked for are
    // 1 << 30 bytes, 1 GiB; the full HD pixel array below has 1920 × 1080 × 4 = 8,294,400 bytes.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

constexpr UINT kWidth = 1280, kHeight = 720;
// 1,000 × 100 triangles make 300,000 vertices. The buffers and the start vertex of each draw are
// both computed from these two numbers.
constexpr int kLitDraws = 1000, kLitTrianglesPerDraw = 100;
constexpr int kStateDraws = 10000;

// 24 bytes: position, then normal. The layout is described twice more, by the D3DFVF flags on the
// device side and by the MakeArray arguments on the GL side, and all three have to change
// together.
struct LitVertex {
    float x, y, z, nx, ny, nz;
};

// 20 bytes: position, then texture coordinates; described by D3DFVF_TEX1 and by the second
// MakeArray call.
struct TexVertex {
    float x, y, z, u, v;
};

// Small triangles spread over the view, facing the camera.
std::vector<LitVertex> LitTriangles()
{
    // The fixed seed gives the device scene and the plain scene the same triangles, which makes
    // their times comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(-1.0f, 1.0f);
    std::vector<LitVertex> v;
    v.reserve(size_t(kLitDraws) * kLitTrianglesPerDraw * 3);
    for (int i = 0; i < kLitDraws * kLitTrianglesPerDraw; ++i) {
        // Centres lie within ±8 by ±4.5 at a depth of 9 to 11. At depth 10 the view reaches 10 ·
        // tan(0.45) ≈ 4.83 up and 8.59 sideways, so the triangles fill the picture.
        const float x = at(random) * 8, y = at(random) * 4.5f, z = 10 + at(random);
        const float s = 0.08f;
        // The normal points back along z to the camera, which looks along +z from the origin.
        v.push_back({x, y + s, z, 0, 0, -1});
        v.push_back({x + s, y - s, z, 0, 0, -1});
        v.push_back({x - s, y - s, z, 0, 0, -1});
    }
    return v;
}

// Quads given directly in clip space: centres within ±0.9, half a side 0.02, depth 0.5. The device
// therefore draws them with identity matrices and the GL shader passes them through.
std::vector<TexVertex> StateQuads()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(-1.0f, 1.0f);
    std::vector<TexVertex> v;
    for (int i = 0; i < kStateDraws; ++i) {
        // Two quads of two triangles each: 12 vertices, 4 triangles.
        for (int q = 0; q < 2; ++q) {
            const float x = at(random) * 0.9f, y = at(random) * 0.9f, s = 0.02f;
            const TexVertex a{x - s, y + s, 0.5f, 0, 0}, b{x + s, y + s, 0.5f, 1, 0}, c{x - s, y - s, 0.5f, 0, 1},
                d{x + s, y - s, 0.5f, 1, 1};
            // Corners b and c are shared by the two triangles abc and cbd. With six vertices a
            // quad, draw i starts at vertex 12 i.
            for (const TexVertex& t : {a, b, c, c, b, d}) v.push_back(t);
        }
    }
    return v;
}

// A left-handed projection with depth from 0 to 1 between z = 1 and z = 100. Both lit frames use
// it, so they cover the same pixels.
D3DXMATRIX ViewProjection()
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, float(kWidth) / kHeight, 1.0f, 100.0f);
    return projection;
}

// The drawing device with a 1280 x 720 back buffer and its geometry.
struct DeviceScene {
    DeviceScene()
    {
        std::string error;
        d3d9 = ComPtr<IDirect3D9>::Adopt(d3d::CreateGLDirect3D(&error));
        // Without the device none of the device benchmarks can run, so the program stops here with
        // the reason.
        if (!d3d9) {
            std::fprintf(stderr, "no drawing device: %s\n", error.c_str());
            std::abort();
        }
        // Colour without alpha and a 24-bit depth with 8-bit stencil, the same as the framebuffer
        // of the plain scene.
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        d3d9->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device.Out());
        const auto lit = LitTriangles();
        device->CreateVertexBuffer(UINT(lit.size() * sizeof(LitVertex)), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_NORMAL,
                                   D3DPOOL_MANAGED, litBuffer.Out(), nullptr);
        Fill(litBuffer.get(), lit.data(), lit.size() * sizeof(LitVertex));
        const auto quads = StateQuads();
        device->CreateVertexBuffer(UINT(quads.size() * sizeof(TexVertex)), D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_TEX1,
                                   D3DPOOL_MANAGED, quadBuffer.Out(), nullptr);
        Fill(quadBuffer.get(), quads.data(), quads.size() * sizeof(TexVertex));
        for (int i = 0; i < 2; ++i) {
            device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, textures[i].Out(), nullptr);
            D3DLOCKED_RECT locked{};
            // Rows are stepped by the pitch, which may be larger than 64 × 4 bytes. Texture 0 is
            // opaque (alpha 0xFF), texture 1 about half transparent (0x80), so the blended draws
            // really mix colours.
            textures[i]->LockRect(0, &locked, nullptr, 0);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                        i ? 0x80FF8040 : 0xFF4080FF;
            textures[i]->UnlockRect(0);
        }
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Out());
        // GetRenderTargetData needs a system-memory surface of the same size and format as the
        // back buffer. It is made once and reused by each frame.
        device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, copy.Out(), nullptr);
    }
    // Offset and size 0 lock the whole buffer, so `size` has to be the size the buffer was created
    // with.
    static void Fill(IDirect3DVertexBuffer9* vb, const void* data, size_t size)
    {
        void* p = nullptr;
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, data, size);
        vb->Unlock();
    }
    // The frames never call Present, so the picture is still in the back buffer when it is copied.
    void ReadBack() { device->GetRenderTargetData(back.get(), copy.get()); }

    ComPtr<IDirect3D9> d3d9;
    ComPtr<IDirect3DDevice9> device;
    ComPtr<IDirect3DVertexBuffer9> litBuffer, quadBuffer;
    ComPtr<IDirect3DTexture9> textures[2];
    ComPtr<IDirect3DSurface9> back, copy;
};

// Made at the first call and shared by the device benchmarks. What one of them sets on the device
// stays set for the next, so each frame sets the states it relies on.
DeviceScene& Scene()
{
    static DeviceScene scene;
    return scene;
}

// The same geometry, programs and framebuffer made with plain GL calls.
struct PlainScene {
    PlainScene()
    {
        context = d3d::GLContext::Create();
        // The context has to be current before the first gl call, and the scene's objects belong
        // to it.
        context->MakeCurrent();
        // Takes over Direct3D's conventions, depth 0 to 1 and the origin at the upper left, so
        // that the same projection and vertices serve both sides.
        glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        glCreateFramebuffers(1, &fbo);
        glCreateTextures(GL_TEXTURE_2D, 1, &colour);
        glTextureStorage2D(colour, 1, GL_RGB8, kWidth, kHeight);
        glCreateRenderbuffers(1, &depth);
        glNamedRenderbufferStorage(depth, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glNamedFramebufferTexture(fbo, GL_COLOR_ATTACHMENT0, colour, 0);
        glNamedFramebufferRenderbuffer(fbo, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, kWidth, kHeight);
        const auto lit = LitTriangles();
        // Three floats of position, then three of normal at location 1; the quads have two texture
        // coordinates at location 8. The locations must match the shaders below.
        litVao = MakeArray(lit.data(), lit.size() * sizeof(LitVertex), sizeof(LitVertex), 3, 1, 3, litVbo);
        const auto quads = StateQuads();
        quadVao = MakeArray(quads.data(), quads.size() * sizeof(TexVertex), sizeof(TexVertex), 3, 8, 2, quadVbo);
        // The colour in the shader is the diffuse material of the device frame, and the light is
        // summed up in the one vector l.
        litProgram = Link(
            "#version 450\nlayout(location=0) in vec3 p; layout(location=1) in vec3 n;\n"
            "uniform mat4 m; uniform vec3 l; out vec4 c;\n"
            "void main() { gl_Position = m * vec4(p, 1.0); c = vec4(vec3(1.0, 0.2, 0.1) * max(dot(n, l), 0.0), 1.0); }\n",
            "#version 450\nin vec4 c; out vec4 o; void main() { o = c; }\n");
        texProgram = Link("#version 450\nlayout(location=0) in vec3 p; layout(location=8) in vec2 t; out vec2 v;\n"
                          "void main() { gl_Position = vec4(p, 1.0); v = t; }\n",
                          "#version 450\nin vec2 v; uniform sampler2D s; out vec4 o;\n"
                          "void main() { o = texture(s, v); }\n");
        for (int i = 0; i < 2; ++i) {
            glCreateTextures(GL_TEXTURE_2D, 1, &textures[i]);
            glTextureStorage2D(textures[i], 1, GL_RGBA8, 64, 64);
            std::vector<uint32_t> texels(64 * 64, i ? 0x80FF8040 : 0xFF4080FF);
            // BGRA with the reversed 8-8-8-8 type reads each 32-bit value as alpha, red, green,
            // blue from the top byte down, so the same constants give the same texels as on the
            // device.
            glTextureSubImage2D(textures[i], 0, 0, 0, 64, 64, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
            // Nearest texel, as Direct3D 9 samples when no filter is set.
            glTextureParameteri(textures[i], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTextureParameteri(textures[i], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        // Allocated once, so that the read-back in each frame reuses the same 1280 × 720 × 4 =
        // 3,686,400 bytes.
        pixels.resize(size_t(kWidth) * kHeight);
    }
    // Puts interleaved float data into a new buffer and describes it in a new vertex array:
    // `first` floats at location 0, then `second` floats at `secondLocation`. Returns the array
    // and hands the buffer back through `vbo`.
    static GLuint MakeArray(const void* data, size_t size, GLsizei stride, GLint first, GLuint secondLocation,
                            GLint second, GLuint& vbo)
    {
        GLuint vao = 0;
        glCreateBuffers(1, &vbo);
        glNamedBufferData(vbo, GLsizeiptr(size), data, GL_STATIC_DRAW);
        glCreateVertexArrays(1, &vao);
        glEnableVertexArrayAttrib(vao, 0);
        glVertexArrayAttribFormat(vao, 0, first, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribBinding(vao, 0, 0);
        glEnableVertexArrayAttrib(vao, secondLocation);
        // The second attribute starts right after the first, for three floats at byte 12.
        glVertexArrayAttribFormat(vao, secondLocation, second, GL_FLOAT, GL_FALSE, GLuint(first * 4));
        glVertexArrayAttribBinding(vao, secondLocation, 0);
        glVertexArrayVertexBuffer(vao, 0, vbo, 0, stride);
        return vao;
    }
    static GLuint Link(const char* vs, const char* fs)
    {
        const GLuint p = glCreateProgram();
        for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            const GLuint s = glCreateShader(type);
            glShaderSource(s, 1, &text, nullptr);
            glCompileShader(s);
            glAttachShader(p, s);
            // Only marks the shader: it stays alive as long as it is attached to the program.
            glDeleteShader(s);
        }
        glLinkProgram(p);
        return p;
    }
    void ReadBack()
    {
        // Waits until the frame is drawn and copies it out in the byte order of the device's
        // X8R8G8B8 surface.
        glReadnPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GLsizei(pixels.size() * 4),
                      pixels.data());
    }

    std::unique_ptr<d3d::GLContext> context;
    GLuint fbo = 0, colour = 0, depth = 0, litVbo = 0, quadVbo = 0, litVao = 0, quadVao = 0, litProgram = 0,
           texProgram = 0, textures[2] = {};
    std::vector<uint32_t> pixels;
};

// Shared by the plain benchmarks in the same way as the device scene; its context lives as long as
// the program.
PlainScene& Plain()
{
    static PlainScene scene;
    return scene;
}

void LitFrameDevice(benchmark::State& state)
{
    DeviceScene& s = Scene();
    IDirect3DDevice9* d = s.device.get();
    const D3DXMATRIX projection = ViewProjection();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    // The direction in which the light travels. The plain frame uses its normalised opposite, the
    // direction towards the light.
    light.Direction = {0.3f, -0.3f, 0.9f};
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 0.2f, 0.1f, 1};
    // One frame first: GL compiles its programs at their first draw.
    auto frame = [&] {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        // Set again in each frame, because the state-change benchmark shares this device and
        // leaves its own matrices, lighting, texture and stream behind.
        d->SetTransform(D3DTS_WORLD, &identity);
        d->SetTransform(D3DTS_VIEW, &identity);
        d->SetTransform(D3DTS_PROJECTION, &projection);
        d->SetRenderState(D3DRS_LIGHTING, TRUE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetLight(0, &light);
        d->LightEnable(0, TRUE);
        d->SetMaterial(&material);
        // No texture, so the colour comes from light and material alone, as in the plain shader.
        d->SetTexture(0, nullptr);
        d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        d->SetStreamSource(0, s.litBuffer.get(), 0, sizeof(LitVertex));
        for (int i = 0; i < kLitDraws; ++i)
            d->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(i * kLitTrianglesPerDraw * 3), kLitTrianglesPerDraw);
        d->EndScene();
        s.ReadBack();
    };
    // Also builds nothing twice: the shared scene already exists here, so this frame and the loop
    // run exactly the same calls.
    frame();
    for (auto _ : state) frame();
}

void LitFramePlainGL(benchmark::State& state)
{
    PlainScene& s = Plain();
    const D3DXMATRIX projection = ViewProjection();
    D3DXVECTOR3 l(-0.3f, 0.3f, -0.9f);
    // (−0.3, 0.3, −0.9) has length 0.995, so the normal (0, 0, −1) gives 0.9 / 0.995 ≈ 0.905 of
    // the full colour for every triangle.
    D3DXVec3Normalize(&l, &l);
    // One frame first: GL compiles its programs at their first draw.
    auto frame = [&] {
        // The drawing device has a context of its own, which may be current when this frame
        // starts.
        s.context->MakeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal is Direct3D's default depth test.
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(s.litProgram);
        // Uploaded without transposing: Direct3D stores rows for row vectors, GL reads columns for
        // column vectors, and both come to the same 16 floats.
        glUniformMatrix4fv(glGetUniformLocation(s.litProgram, "m"), 1, GL_FALSE, &projection.m[0][0]);
        glUniform3f(glGetUniformLocation(s.litProgram, "l"), l.x, l.y, l.z);
        glBindVertexArray(s.litVao);
        for (int i = 0; i < kLitDraws; ++i)
            glDrawArrays(GL_TRIANGLES, i * kLitTrianglesPerDraw * 3, kLitTrianglesPerDraw * 3);
        s.ReadBack();
    };
    frame();
    for (auto _ : state) frame();
}

void StateChangesDevice(benchmark::State& state)
{
    DeviceScene& s = Scene();
    IDirect3DDevice9* d = s.device.get();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // One frame first: GL compiles its programs at their first draw.
    auto frame = [&] {
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        // All three matrices are the identity, since the quads are already in clip space.
        d->SetTransform(D3DTS_WORLD, &identity);
        d->SetTransform(D3DTS_VIEW, &identity);
        d->SetTransform(D3DTS_PROJECTION, &identity);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // The blend factors are set once; the loop only switches blending on and off.
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Takes the texture's colour and alpha unchanged, which is what the plain fragment shader
        // returns.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        d->SetStreamSource(0, s.quadBuffer.get(), 0, sizeof(TexVertex));
        for (int i = 0; i < kStateDraws; ++i) {
            // Even draws are opaque with texture 0, odd draws blended with texture 1, so both the
            // state and the texture differ from the previous draw and no change is redundant.
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, i & 1);
            d->SetTexture(0, s.textures[i & 1].get());
            // Four triangles from vertex 12 i on: draw 2 starts at 24.
            d->DrawPrimitive(D3DPT_TRIANGLELIST, UINT(i * 12), 4);
        }
        d->EndScene();
        s.ReadBack();
    };
    frame();
    for (auto _ : state) frame();
}

void StateChangesPlainGL(benchmark::State& state)
{
    PlainScene& s = Plain();
    // One frame first: GL compiles its programs at their first draw.
    auto frame = [&] {
        s.context->MakeCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
        glEnable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(s.texProgram);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(s.quadVao);
        for (int i = 0; i < kStateDraws; ++i) {
            // The counterpart of the render-state change on the device, with the same alternation
            // of blending and texture.
            if (i & 1)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            glBindTextureUnit(0, s.textures[i & 1]);
            glDrawArrays(GL_TRIANGLES, i * 12, 12);
        }
        s.ReadBack();
    };
    frame();
    for (auto _ : state) frame();
    // The last draw, number 9,999, is odd and leaves blending on in the context that the other
    // plain benchmarks share.
    glDisable(GL_BLEND);
}

// The lockable back buffer of the plan view's 3D mode, full HD.
void LockBackBuffer(benchmark::State& state)
{
    DeviceScene& s = Scene();
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 1920;
    pp.BackBufferHeight = 1080;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    // Direct3D 9 allows LockRect on a back buffer only if the device was created with this flag;
    // hence a separate device, made from the scene's Direct3D object.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ComPtr<IDirect3DDevice9> device;
    s.d3d9->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device.Out());
    ComPtr<IDirect3DSurface9> back;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Out());
    uint32_t line = 0;
    for (auto _ : state) {
        D3DLOCKED_RECT locked{};
        back->LockRect(&locked, nullptr, 0);
        // A rubber band: one row drawn into the bits.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + (line++ % 1080) * locked.Pitch);
        // Inverts the 24 colour bits and leaves the unused top byte; a second pass over the row
        // would restore it.
        for (int x = 0; x < 1920; ++x) row[x] ^= 0xFFFFFF;
        back->UnlockRect();
        benchmark::DoNotOptimize(locked.pBits);
    }
}

// The same lock and unlock by hand: the whole image is read into memory, one row inverted and the
// whole image written back, 8,294,400 bytes each way.
void LockBackBufferPlainGL(benchmark::State& state)
{
    PlainScene& s = Plain();
    s.context->MakeCurrent();
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGB8, 1920, 1080);
    std::vector<uint32_t> bits(size_t(1920) * 1080);
    uint32_t line = 0;
    for (auto _ : state) {
        s.context->MakeCurrent();
        glGetTextureImage(texture, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GLsizei(bits.size() * 4), bits.data());
        uint32_t* row = &bits[size_t(line++ % 1080) * 1920];
        for (int x = 0; x < 1920; ++x) row[x] ^= 0xFFFFFF;
        glTextureSubImage2D(texture, 0, 0, 0, 1920, 1080, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bits.data());
        benchmark::DoNotOptimize(bits.data());
    }
    // The shared context lives on after this benchmark, so the texture has to be deleted here.
    glDeleteTextures(1, &texture);
}

} // namespace

// Measured in real time, because work done by the graphics processor or by driver threads does not
// show in the CPU time of the calling thread. The frame benchmarks run for at least two seconds to
// collect enough frames.
BENCHMARK(LitFrameDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(LitFramePlainGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(StateChangesDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(StateChangesPlainGL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(LockBackBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LockBackBufferPlainGL)->Unit(benchmark::kMillisecond)->UseRealTime();
