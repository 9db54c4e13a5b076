/*
 * The render system runs on a recording device, and what it sends is compared as text, call by
 * call. The fixture publishes the device and its capabilities through globals, and tests change
 * those capabilities to switch features on or off. Much of what is checked is what does not
 * arrive: repeated states, unsupported features and empty draws. Later tests cover the order of a
 * device reset and the list of render targets. Take empties the record, so each check sees just
 * the calls since the one before.
 */
#include "platform/d3d/D3D9States.h"
#include "platform/d3d/RecordingDevice.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/Light.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/Resource.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/TextureUnitState.h"
#include "program/scene/Viewport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using d3d::ComPtr;
using d3d::RecordingDevice;

std::string Describe(const d3d::RecordedCall& c)
{
    // Arguments are printed as signed decimals, so turning the depth test on reads
    // "SetRenderState(7,1)". Float states appear as the integer value of their bits.
    std::string s = c.method + "(";
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (i) s += ",";
        s += std::to_string(int64_t(c.args[i]));
    }
    return s + ")";
}

// The program's device as a recording one, its caps as the selected device's, and a render system.
struct RenderSystemFixture : ::testing::Test {
    RenderSystemFixture()
    {
        // The device and its capabilities are published before the render system is built, and the
        // calls made while building it are thrown away.
        g_pD3DDevice = device.get();
        device->GetDeviceCaps(&info.m_Caps);
        g_pDeviceInfo = &info;
        rs = std::make_unique<dx::RenderSystem>();
        device->ClearCalls();
    }
    ~RenderSystemFixture() override
    {
        // The render system goes first, while the globals still point at a live device and its
        // info.
        rs.reset();
        g_pDeviceInfo = nullptr;
        g_pD3DDevice = nullptr;
    }
    // The calls since the last look, those of the named methods only when given.
    std::vector<std::string> Take(std::vector<std::string> only = {})
    {
        std::vector<std::string> out;
        for (const auto& c : device->Calls())
            if (only.empty() || std::find(only.begin(), only.end(), c.method) != only.end()) out.push_back(Describe(c));
        // Calls left out by the filter are dropped too, so a later Take cannot find them.
        device->ClearCalls();
        return out;
    }

    // Declared before the render system, so the device outlives it.
    ComPtr<RecordingDevice> device = ComPtr<RecordingDevice>::Adopt(RecordingDevice::Create());
    dx::DeviceInfo info;
    std::unique_ptr<dx::RenderSystem> rs;
};

using Calls = std::vector<std::string>;

TEST_F(RenderSystemFixture, StateCacheKeepsRepeatedStatesFromTheDevice)
{
    EXPECT_EQ(rs->GetStateCacheBuckets(), 193u);
    rs->SetRenderState(D3DRS_ZENABLE, 1);
    rs->SetRenderState(D3DRS_ZENABLE, 1);
    // Sampler and stage states of the same type number and unit are separate entries.
    rs->SetSamplerState(1, 5, 2);
    rs->SetTextureStageState(1, 5, 2);
    rs->SetSamplerState(1, 5, 2);
    // Five calls leave three: the second render state and the second sampler state repeat cached
    // values.
    EXPECT_EQ(Take(), (Calls{"SetRenderState(7,1)", "SetSamplerState(1,5,2)", "SetTextureStageState(1,5,2)"}));
    EXPECT_EQ(rs->GetCachedStateCount(), 3u);

    rs->ResetStateCache();
    // Emptying the cache drops the entries but keeps the bucket count.
    EXPECT_EQ(rs->GetStateCacheBuckets(), 193u);
    rs->SetRenderState(D3DRS_ZENABLE, 1);
    EXPECT_EQ(Take(), Calls{"SetRenderState(7,1)"}) << "an emptied cache sends every state again";

    // A failing call leaves the new value in the cache.
    device->FailCall("SetRenderState", 1, D3DERR_INVALIDCALL);
    EXPECT_THROW(rs->SetRenderState(D3DRS_ZENABLE, 0), dx::DxError);
    // The failed attempt is removed from the record, so the empty Take below shows that the cache
    // holds back the second try with the same value.
    device->ClearCalls();
    rs->SetRenderState(D3DRS_ZENABLE, 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(RenderSystemFixture, BlendAlphaTestFogAndPointsSendOnlyWhatTheySay)
{
    // One and zero simply replace the target, so blending is switched off and the factors are not
    // sent.
    rs->SetBlending(2, 1);
    EXPECT_EQ(Take(), Calls{"SetRenderState(27,0)"});
    rs->SetBlending(5, 6);
    EXPECT_EQ(Take(), (Calls{"SetRenderState(27,1)", "SetRenderState(19,5)", "SetRenderState(20,6)"}));
    // Comparison 8 is "always", which makes the test pointless, so it is turned off and the
    // reference stays unsent.
    rs->SetAlphaTest(8, 0x1FF);
    EXPECT_EQ(Take(), Calls{"SetRenderState(15,0)"});
    // A reference of 0x1FF arrives as 255, the largest 8-bit value.
    rs->SetAlphaTest(5, 0x1FF);
    EXPECT_EQ(Take(), (Calls{"SetRenderState(15,1)", "SetRenderState(25,5)", "SetRenderState(24,255)"}));

    // With table fog the table mode is the active one.
    info.m_Caps.RasterCaps |= D3DPRASTERCAPS_FOGTABLE;
    rs->SetFog(dx::FogParameters{});
    EXPECT_EQ(Take(), (Calls{"SetRenderState(35,0)", "SetRenderState(28,0)"}));
    info.m_Caps.RasterCaps &= ~D3DPRASTERCAPS_FOGTABLE;
    // Mode 3 is linear fog, which needs start and end but no density, so the 0.5 is not among the
    // expected calls.
    dx::FogParameters linear{3, 0xFF808080, 1.0f, 2.0f, 0.5f};
    rs->SetFog(linear);
    const float one = 1.0f, two = 2.0f;
    uint32_t oneBits, twoBits;
    // Render states are 32-bit words, so floats travel as bit patterns and are compared that way.
    std::memcpy(&oneBits, &one, 4);
    std::memcpy(&twoBits, &two, 4);
    // The table mode, now passive, is 0 in the cache already.
    EXPECT_EQ(Take(), (Calls{"SetRenderState(28,1)", "SetRenderState(140,3)", "SetRenderState(34,4286611584)",
                             "SetRenderState(36," + std::to_string(oneBits) + ")",
                             "SetRenderState(37," + std::to_string(twoBits) + ")"}));

    // Separate alpha blending and depth bias only where the device has them.
    info.m_Caps.PrimitiveMiscCaps &= ~D3DPMISCCAPS_SEPARATEALPHABLEND;
    // Without these capabilities both setters stay silent and do not throw.
    info.m_Caps.RasterCaps &= ~(D3DPRASTERCAPS_DEPTHBIAS | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS);
    rs->SetSeparateAlphaBlending(5, 6);
    rs->SetDepthBias(1.0f, 2.0f);
    EXPECT_TRUE(Take().empty());
    info.m_Caps.PrimitiveMiscCaps |= D3DPMISCCAPS_SEPARATEALPHABLEND;
    // Just the slope-scaled bias is given back, so of the two bias values 2.0 alone is sent, as
    // state 175.
    info.m_Caps.RasterCaps |= D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS;
    rs->SetSeparateAlphaBlending(5, 6);
    rs->SetDepthBias(1.0f, 2.0f);
    EXPECT_EQ(Take(), (Calls{"SetRenderState(206,1)", "SetRenderState(207,5)", "SetRenderState(208,6)",
                             "SetRenderState(175," + std::to_string(twoBits) + ")"}));

    // Vertex colours only when a source asks for them; specular only when allowed.
    dx::PassMaterial material;
    material.m_bSpecular = true;
    rs->SetMaterial(material);
    // The material asks for specular, but the render system does not allow it yet, so state 29
    // stays 0.
    EXPECT_EQ(Take({"SetRenderState"}), (Calls{"SetRenderState(141,0)", "SetRenderState(29,0)"}));
    // With one source taken from the vertex, vertex colours go on and all four sources are sent: 1
    // for diffuse, 0 for the others.
    material.m_nDiffuseSource = D3DMCS_COLOR1;
    rs->m_bSpecularAllowed = true;
    rs->SetMaterial(material);
    EXPECT_EQ(Take({"SetRenderState"}),
              (Calls{"SetRenderState(141,1)", "SetRenderState(147,0)", "SetRenderState(145,1)", "SetRenderState(146,0)",
                     "SetRenderState(148,0)", "SetRenderState(29,1)"}));

    dx::PointParameters points;
    // A maximum size of zero stands for the device's own limit.
    points.m_fMaxSize = 0.0f;
    rs->SetPointParameters(points);
    const float max = info.m_Caps.MaxPointSize;
    uint32_t maxBits;
    std::memcpy(&maxBits, &max, 4);
    EXPECT_EQ(Take().back(), "SetRenderState(166," + std::to_string(maxBits) + ")");
}

TEST_F(RenderSystemFixture, LightsAreSetInSlotsAndLeftoverSlotsSwitchedOff)
{
    dx::Light a, b, c;
    a.SetType(D3DLIGHT_DIRECTIONAL);
    // The hidden light takes no slot: the point light, third in the list, lands in slot 1.
    b.SetVisible(false);
    c.SetType(D3DLIGHT_POINT);
    dx::Light* three[] = {&a, &b, &c};
    rs->SetLights(three, 3, 3);
    EXPECT_EQ(Take({"SetLight", "LightEnable"}),
              (Calls{"SetLight(0,3)", "LightEnable(0,1)", "SetLight(1,1)", "LightEnable(1,1)"}));
    // The world values are worked out when a light is set, and just those its type needs.
    EXPECT_TRUE(a.IsWorldDirectionValid());
    EXPECT_FALSE(a.IsWorldPositionValid()) << "a directional light needs no position";
    EXPECT_TRUE(c.IsWorldPositionValid());

    // Three slots were considered: the third goes off once two lights are set.
    b.SetVisible(true);
    dx::Light* two[] = {&a, &c};
    // A limit of 5 does not switch off slots 3 and 4, since the call before considered only three.
    rs->SetLights(two, 2, 5);
    EXPECT_EQ(Take({"LightEnable"}), (Calls{"LightEnable(0,1)", "LightEnable(1,1)", "LightEnable(2,0)"}));
}

TEST_F(RenderSystemFixture, TransformsAreComparedOnlyForWorldZeroAndTheirOwnFlags)
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    m._41 = 3;
    // World matrix 0 is compared and sent once, matrix 1 is sent both times, which makes three
    // calls.
    rs->SetWorldMatrix(0, m);
    rs->SetWorldMatrix(0, m);
    rs->SetWorldMatrix(1, m);
    rs->SetWorldMatrix(1, m);
    EXPECT_EQ(Take({"SetTransform"}).size(), 3u);
    EXPECT_EQ(rs->GetMatrixFlags(), 1u);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // View and projection are identities, so the product equals the world matrix and its _41 stays
    // 3.
    rs->SetViewMatrix(identity);
    rs->SetProjectionMatrix(identity);
    rs->UpdateWorldViewProjection();
    EXPECT_EQ(rs->GetMatrixFlags(), 0x2Fu);
    EXPECT_EQ(rs->GetMatrix(dx::RenderSystem::kWorldViewProjection)._41, 3.0f);
    // The flag 0x20 falls away because the full product depends on the projection; 0x2F becomes
    // 0x0F.
    rs->SetProjectionMatrix(m);
    EXPECT_EQ(rs->GetMatrixFlags(), 0x0Fu) << "a new projection keeps world x view";
    rs->SetTextureMatrix(2, m);
    // Texture matrix 2 adds 0x400, which is 0x100 shifted left by 2.
    EXPECT_EQ(rs->GetMatrixFlags(), 0x40Fu);
    // Texture transforms start at 16 in Direct3D, so unit 2 is 18. The text is cut after 16
    // characters to leave out the matrix argument.
    EXPECT_EQ(Take({"SetTransform"}).back().substr(0, 16), "SetTransform(18,");
}

// A target without device objects, only its size.
struct SizedTarget : dx::RenderTarget {
    SizedTarget(int32_t w, int32_t h) : dx::RenderTarget(0, w, h) {}
    void CreateDeviceObjects() override {}
    void ReleaseDeviceObjects() override {}
};

TEST_F(RenderSystemFixture, WorldToScreenMapsThroughTheViewportRectangle)
{
    SizedTarget target(200, 100);
    auto* viewport = new dx::Viewport;
    target.AddViewport(viewport);
    viewport->UpdateDimensions();
    rs->SetViewport(viewport);
    // The same viewport again must not reach the device.
    rs->SetViewport(viewport);
    EXPECT_EQ(Take({"SetViewport"}).size(), 1u);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // With three identities the point is already in clip space, so the result shows the viewport
    // mapping alone.
    rs->SetWorldMatrix(0, identity);
    rs->SetViewMatrix(identity);
    rs->SetProjectionMatrix(identity);
    rs->UpdateWorldToScreen();
    const D3DXMATRIX& s = rs->GetMatrix(dx::RenderSystem::kWorldToScreen);
    const float p[4] = {0.5f, 0.5f, 0.25f, 1.0f};
    float out[4] = {};
    // Row vector times matrix, as Direct3D multiplies: out[c] sums p[r] * s.m[r][c].
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c] += p[r] * s.m[r][c];
    // x: (0.5 + 1) / 2 * 200 = 150. y runs downwards on the screen: (1 - 0.5) / 2 * 100 = 25.
    // Depth passes through unchanged.
    EXPECT_FLOAT_EQ(out[0] / out[3], 150.0f);
    EXPECT_FLOAT_EQ(out[1] / out[3], 25.0f);
    EXPECT_FLOAT_EQ(out[2] / out[3], 0.25f);
}

TEST_F(RenderSystemFixture, TextureUnitsTurnIntoStageAndSamplerStates)
{
    ComPtr<IDirect3DTexture9> texture;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Out(), nullptr), D3D_OK);
    // Creating the texture was recorded too and is dropped here.
    device->ClearCalls();

    // Without a texture every filter is NONE, and the unit is disabled once.
    rs->SetTextureFiltering(0, 2, 2, 1);
    EXPECT_EQ(Take(), (Calls{"SetSamplerState(0,6,0)", "SetSamplerState(0,5,0)", "SetSamplerState(0,7,0)"}));
    rs->SetTexture(0, texture.get());
    rs->SetTexture(0, texture.get());
    EXPECT_EQ(Take({"SetTexture"}).size(), 1u);
    rs->DisableTextureUnit(0);
    rs->DisableTextureUnit(0);
    EXPECT_EQ(Take(), (Calls{"SetTexture(0,0)", "SetTextureStageState(0,1,1)"}));

    // A blend with three arguments also sends the third, as stage state 26. The colour goes to
    // both the texture factor and the stage constant because the arguments name both.
    rs->SetColorOperation(1, D3DTOP_LERP, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTA_CONSTANT, 0x11223344);
    EXPECT_EQ(Take(), (Calls{"SetTextureStageState(1,1,26)", "SetTextureStageState(1,2,3)",
                             "SetTextureStageState(1,3,1)", "SetTextureStageState(1,26,6)",
                             "SetRenderState(60,287454020)", "SetTextureStageState(1,32,287454020)"}));
    // A disabled operation sends neither its arguments nor the factor, even though one argument
    // names the factor.
    rs->SetAlphaOperation(1, D3DTOP_DISABLE, D3DTA_TFACTOR, 1, 1, 0);
    EXPECT_EQ(Take(), Calls{"SetTextureStageState(1,4,1)"});

    // The low bits hold the coordinate set, 2 here, and the high bits the way coordinates are
    // generated: 0x10000 normal, 0x20000 position, 0x30000 reflection vector, 0x40000 sphere map.
    // Mode 1 falls back to the reflection vector without sphere-map support, and a projector
    // overrides the mode.
    struct Case {
        const char* name;
        int32_t mode;
        bool projector;
        bool sphereMap;
        DWORD index;
    } cases[] = {
        {"sphere map without the device's", 1, false, false, 2 | 0x30000},
        {"sphere map with the device's", 1, false, true, 2 | 0x40000},
        {"normal-map mode without sphere map", 2, false, false, 2 | 0x10000},
        {"reflection vector", 3, false, true, 2 | 0x30000},
        {"projector over any mode", 1, true, true, 2 | 0x20000},
        {"no generation", 7, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capability is set or cleared in each round, so no case depends on the one before.
        info.m_Caps.VertexProcessingCaps = c.sphereMap
                                               ? (info.m_Caps.VertexProcessingCaps | D3DVTXPCAPS_TEXGEN_SPHEREMAP)
                                               : (info.m_Caps.VertexProcessingCaps & ~D3DVTXPCAPS_TEXGEN_SPHEREMAP);
        dx::TextureUnitState unit;
        unit.m_nCoordinateSet = 2;
        unit.m_nEnvironmentMapping = c.mode;
        if (c.projector) unit.m_pProjector = new dx::Light;
        // Without this, a value equal to the last case's would be held back and the check would
        // find no call.
        rs->ResetStateCache();
        rs->SetTextureUnit(3, unit);
        EXPECT_EQ(Take({"SetTextureStageState"}).back(), "SetTextureStageState(3,11," + std::to_string(c.index) + ")");
    }
}

TEST_F(RenderSystemFixture, RenderCountsPrimitivesAndBindsVertexState)
{
    ComPtr<IDirect3DVertexBuffer9> vb;
    ASSERT_EQ(device->CreateVertexBuffer(12 * 8, 0, 0, D3DPOOL_MANAGED, vb.Out(), nullptr), D3D_OK);
    dx::VertexDeclaration declaration(D3DFVF_XYZ);
    declaration.ComputeHash();
    dx::VertexDeclaration same(D3DFVF_XYZ);
    same.ComputeHash();

    // Lists divide and drop the rest: 7 vertices make 2 triangles, 5 make 2 lines. A strip of
    // lines has one line fewer than vertices, a fan two triangles fewer. Points are drawn but
    // count as neither faces nor lines, and an unknown type draws nothing.
    struct Case {
        D3DPRIMITIVETYPE type;
        uint32_t vertices;
        uint32_t drawn;
        uint32_t faces, lines;
    } cases[] = {
        {D3DPT_TRIANGLELIST, 2, 0, 0, 0}, {D3DPT_LINESTRIP, 1, 0, 0, 0},     {D3DPT_TRIANGLELIST, 7, 2, 2, 0},
        {D3DPT_TRIANGLEFAN, 5, 3, 3, 0},  {D3DPT_LINELIST, 5, 2, 0, 2},      {D3DPT_POINTLIST, 4, 4, 0, 0},
        {D3DPT_POINTLIST, 0, 0, 0, 0},    {D3DPRIMITIVETYPE(9), 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Type and vertex count in one number: 407 is a triangle list of 7.
        SCOPED_TRACE(int(c.type) * 100 + int(c.vertices));
        rs->m_nFaces = rs->m_nLines = rs->m_nBatches = 0;
        dx::RenderOperation op;
        op.m_nPrimitiveType = c.type;
        op.m_nVertexCount = c.vertices;
        op.m_pVertexDeclaration = &declaration;
        op.m_nLastStream = 0;
        op.m_pVertexBuffers[0] = vb.get();
        op.m_nStrides[0] = 12;
        rs->Render(op, true);
        const Calls draws = Take({"DrawPrimitive"});
        if (c.drawn) {
            EXPECT_EQ(draws, Calls{"DrawPrimitive(" + std::to_string(c.type) + ",0," + std::to_string(c.drawn) + ")"});
        } else {
            EXPECT_TRUE(draws.empty());
        }
        EXPECT_EQ(rs->m_nFaces, c.faces);
        EXPECT_EQ(rs->m_nLines, c.lines);
        // A draw without a whole primitive does not count as a batch.
        EXPECT_EQ(rs->m_nBatches, c.drawn ? 1u : 0u);
    }

    // Indexed drawing binds its index buffer once.
    ComPtr<IDirect3DIndexBuffer9> ib;
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, ib.Out(), nullptr), D3D_OK);
    device->ClearCalls();
    dx::RenderOperation indexed;
    indexed.m_pIndexBuffer = ib.get();
    indexed.m_nIndexCount = 6;
    indexed.m_nVertexCount = 4;
    // The start vertex becomes the base vertex of the indexed call and the start index its fifth
    // argument. Six indices make 2 triangles, so the call reads (4,2,0,4,3,2).
    indexed.m_nStartVertex = 2;
    indexed.m_nStartIndex = 3;
    rs->Render(indexed, false);
    rs->Render(indexed, false);
    EXPECT_EQ(Take({"SetIndices", "DrawIndexedPrimitive"}),
              (Calls{"SetIndices(" + std::to_string(device->IdOf(ib.get())) + ")", "DrawIndexedPrimitive(4,2,0,4,3,2)",
                     "DrawIndexedPrimitive(4,2,0,4,3,2)"}));

    // One device declaration for equal lists; a last stream of -1 unbinds every stream.
    rs->SetVertexDeclaration(&same);
    // The two declarations are separate objects with equal contents, and the cache gives both the
    // same device object.
    EXPECT_EQ(device->CountOf("CreateVertexDeclaration"), 1u);
    EXPECT_EQ(rs->GetCachedDeclarationCount(), 1u);
    device->ClearCalls();
    dx::RenderOperation none;
    none.m_nPrimitiveType = D3DPT_POINTLIST;
    none.m_nVertexCount = 1;
    none.m_pVertexDeclaration = &same;
    // A blend matrix count of 1 is sent as 256, Direct3D's value for a single matrix without
    // weights.
    none.m_nBlendMatrixCount = 1;
    rs->Render(none, true);
    EXPECT_EQ(Take({"SetStreamSource", "SetRenderState"}),
              (Calls{"SetStreamSource(0,0,0,0)", "SetRenderState(151,256)"}));
}

TEST_F(RenderSystemFixture, RunsReachTheDeviceInOneBatchWithTheirVertexStateOnce)
{
    ComPtr<IDirect3DVertexBuffer9> vb;
    ASSERT_EQ(device->CreateVertexBuffer(16 * 16, 0, 0, D3DPOOL_MANAGED, vb.Out(), nullptr), D3D_OK);
    dx::VertexDeclaration declaration(D3DFVF_XYZ);
    declaration.ComputeHash();
    dx::RenderOperation op;
    op.m_pVertexDeclaration = &declaration;
    op.m_nLastStream = 0;
    op.m_pVertexBuffers[0] = vb.get();
    op.m_nStrides[0] = 12;
    // A run without a whole primitive is left out; the others keep their order and first vertices.
    const dx::RenderRun runs[] = {
        {D3DPT_LINELIST, 0, 4}, {D3DPT_LINESTRIP, 4, 1}, {D3DPT_LINESTRIP, 5, 3}, {D3DPT_TRIANGLEFAN, 8, 5}};
    // The runs give 4 / 2 = 2 lines, none, 3 - 1 = 2 lines and 5 - 2 = 3 triangles. Three draw
    // calls therefore count as one batch with 4 lines and 3 faces.
    rs->RenderRuns(op, runs, 4, true);
    const std::string id = std::to_string(device->IdOf(vb.get()));
    EXPECT_EQ(Take({"SetStreamSource", "DrawPrimitive"}),
              (Calls{"SetStreamSource(0," + id + ",0,12)", "DrawPrimitive(2,0,2)", "DrawPrimitive(3,5,2)",
                     "DrawPrimitive(6,8,3)"}));
    EXPECT_EQ(rs->m_nBatches, 1u);
    EXPECT_EQ(rs->m_nLines, 4u);
    EXPECT_EQ(rs->m_nFaces, 3u);

    // Two vertices make no triangle and there are no points. With nothing to draw, not even vertex
    // state is sent, and the batch count stays.
    const dx::RenderRun nothing[] = {{D3DPT_TRIANGLELIST, 0, 2}, {D3DPT_POINTLIST, 2, 0}};
    rs->RenderRuns(op, nothing, 2, true);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(rs->m_nBatches, 1u);
}

// Resources and targets are never registered by the test. Building one is enough for the reset to
// reach it, and the shared log puts all the callbacks in one order.
struct Noting : dx::Resource {
    Noting(const char* name, std::string& log) : dx::Resource(dx::NameKey(name), nullptr), m_name(name), m_log(log) {}
    void OnDeviceLost() override { m_log += "lost " + m_name + "; "; }
    void OnDeviceReset() override { m_log += "reset " + m_name + "; "; }
    void LoadImpl() override {}
    void UnloadImpl() override {}
    std::string m_name;
    std::string& m_log;
};

struct NotingTarget : SizedTarget {
    NotingTarget(std::string& log) : SizedTarget(1, 1), m_log(log) {}
    void ReleaseDeviceObjects() override { m_log += "target released; "; }
    std::string& m_log;
};

struct NotingQueue : dx::RenderQueueClearer {
    explicit NotingQueue(std::string& log) : m_log(log) {}
    void Clear(int) override { m_log += "queue cleared; "; }
    std::string& m_log;
};

struct NotingListener : dx::HardwareBufferListener {
    explicit NotingListener(std::string& log) : m_log(log) {}
    void OnRestored(dx::HardwareBuffer*) override { m_log += "buffer restored; "; }
    std::string& m_log;
};

TEST_F(RenderSystemFixture, ResetDeviceReleasesInOrderAndRebuildsOnlyAfterASuccessfulReset)
{
    std::string log;
    dx::HardwareBufferManager registry;
    // The registry has to be in place before the buffer below is made.
    dx::g_pHardwareBuffers = &registry;
    // A default-pool buffer has to be released before a reset, so its device object shows whether
    // rebuilding happened.
    util::ref_ptr<dx::VertexBuffer> buffer = new dx::VertexBuffer(4, 2, 0, D3DPOOL_DEFAULT);
    NotingListener listener(log);
    buffer->AddListener(&listener);
    NotingQueue queue(log);
    rs->SetRenderQueue(&queue);
    NotingTarget target(log);
    util::ref_ptr<Noting> older = new Noting("older", log);
    util::ref_ptr<Noting> newer = new Noting("newer", log);
    // Bound so that the reset has a stream to clear; the cached state set next lets the test see
    // whether the cache was emptied.
    rs->SetStreamSource(0, buffer->GetDeviceObject(), 4);
    rs->SetRenderState(D3DRS_ZENABLE, 1);
    device->ClearCalls();

    D3DPRESENT_PARAMETERS pp{};
    // The first reset finds the device lost. That is reported through IsDeviceLost and does not
    // throw.
    device->LoseDevice();
    rs->ResetDevice(pp);
    EXPECT_TRUE(rs->IsDeviceLost());
    // Resources hear of the loss newest first, after the queue and the targets have let go of
    // theirs.
    EXPECT_EQ(log, "queue cleared; target released; lost newer; lost older; ");
    EXPECT_EQ(buffer->GetDeviceObject(), nullptr) << "nothing rebuilt while the device stays lost";
    const Calls first = Take({"SetTextureStageState", "SetStreamSource", "Reset"});
    // 8 + 1 + 1 = 10, with the stream at index 8 and so before the reset itself.
    EXPECT_EQ(first.size(), 10u) << "eight units disabled, one stream cleared, one reset";
    EXPECT_EQ(first[8], "SetStreamSource(0,0,0,0)");

    log.clear();
    // The release steps run again although the last attempt already made them, so release handlers
    // must bear a second call. Rebuilding comes after the reset: resources first, then the
    // buffers.
    rs->ResetDevice(pp);
    EXPECT_FALSE(rs->IsDeviceLost());
    EXPECT_EQ(log,
              "queue cleared; target released; lost newer; lost older; reset newer; reset older; buffer restored; ");
    EXPECT_NE(buffer->GetDeviceObject(), nullptr);
    rs->SetRenderState(D3DRS_ZENABLE, 1);
    EXPECT_EQ(Take({"SetRenderState"}), Calls{"SetRenderState(7,1)"}) << "the cache was emptied";

    // An error other than a lost device is thrown.
    device->FailCall("Reset", 1, D3DERR_INVALIDCALL);
    EXPECT_THROW(rs->ResetDevice(pp), dx::DxError);
    // Released while the global registry pointer is still set.
    buffer = nullptr;
    dx::g_pHardwareBuffers = nullptr;
}

TEST_F(RenderSystemFixture, TargetsKeepPriorityOrderAndOnlyActiveAutomaticOnesUpdate)
{
    struct CountingTarget : SizedTarget {
        CountingTarget(uint32_t priority, std::string& log, char name) : SizedTarget(1, 1), m_log(log), m_name(name)
        {
            m_nPriority = priority;
        }
        // One letter for each update makes the log show both who was updated and in what order.
        void Update(bool) override { m_log += m_name; }
        std::string& m_log;
        char m_name;
    };
    std::string log;
    // The list is ordered at construction, by priority, later ones after equal ones.
    struct SurfaceTarget : SizedTarget {
        SurfaceTarget() : SizedTarget(1, 1) {}
        void CreateDeviceObjects() override
        {
            g_pD3DDevice->CreateRenderTarget(1, 1, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &m_pColorSurface,
                                             nullptr);
        }
    };
    SizedTarget a(1, 1);
    {
        SurfaceTarget b;
        EXPECT_EQ(rs->GetFirstRenderTarget(), &a);
        EXPECT_EQ(a.GetNext(), &b);
        EXPECT_EQ(rs->GetRenderTargetCount(), 2);
        // This target has no depth surface, so the old one is unbound by passing 0.
        rs->SetRenderTarget(&b);
        EXPECT_EQ(Take({"SetRenderTarget", "SetDepthStencilSurface"}),
                  (Calls{"SetRenderTarget(0," + std::to_string(device->IdOf(b.GetColorSurface())) + ")",
                         "SetDepthStencilSurface(0)"}));
        rs->SetRenderTarget(&b);
        EXPECT_TRUE(Take({"SetRenderTarget"}).empty());
    }
    // Destroying b takes it out of the list and also clears it as the current target, so no stale
    // pointer is kept.
    EXPECT_EQ(rs->GetRenderTargetCount(), 1);
    EXPECT_EQ(rs->GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(a.GetNext(), nullptr);
    CountingTarget x(0, log, 'x'), y(0, log, 'y');
    x.m_bAutoUpdate = y.m_bAutoUpdate = true;
    // y asks for automatic updates but is inactive, so x alone may appear in the log.
    y.m_bActive = false;
    rs->UpdateAllRenderTargets();
    EXPECT_EQ(log, "x");
}

} // namespace
