/*
 * Checks the Direct3D 9 start-up, its shutdown and the queries on what an adapter can do, mostly
 * against a recording factory that logs calls and fails on request. InitDirect3D fills an
 * AdapterList and sets the global pointers, of which g_pAdapter and g_pDeviceInfo point into that
 * list; ReleaseDirect3D empties the list and nulls them. Capabilities and faults therefore go into
 * the recording configuration before the start that is to see them, and a scenario that reached
 * the factory releases before the next begins. Format choice and filter choice are tested on
 * hand-filled DeviceInfo objects without a device, and the last test repeats the start on OpenGL.
 */
#include "platform/d3d/CreationFailure.h"
#include "platform/d3d/GLDevice.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/DxError.h"
#include "program/scene/NoDeviceReason.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using d3d::RecordingDirect3D;
using d3d::ScopedRecordingDirect3D;

// The recording factory behind Direct3DCreate9, the list the application owns,
// and everything released however the test ends.
struct Direct3DFixture : ::testing::Test {
    // Runs before the members are destroyed, so the list and the factory still exist. Tests that
    // released by themselves pass through here as well, so a second release must do no harm.
    ~Direct3DFixture() override { dx::ReleaseDirect3D(list); }

    static void OfferAdapters(int count)
    {
        // The configuration is read when the application enumerates, so adapters have to be
        // offered before InitDirect3D. With a count of 0 the list is empty, which is the case of a
        // machine without an adapter.
        auto& adapters = ScopedRecordingDirect3D::Config().adapters;
        adapters.resize(size_t(count));
        for (int i = 0; i < count; ++i) std::snprintf(adapters[size_t(i)].identifier.Description, 32, "Adapter %d", i);
    }
    // Returns copies of the logged calls of one method, in call order, from the latest factory. A
    // new start brings a new factory and an empty log, so counts refer to the current start alone.
    std::vector<d3d::RecordedCall> FactoryCalls(const std::string& method) const
    {
        std::vector<d3d::RecordedCall> out;
        for (const auto& call : ScopedRecordingDirect3D::Last()->Calls())
            if (call.method == method) out.push_back(call);
        return out;
    }

    // Declared first and so destroyed last: the recording factory stays installed while the list
    // goes.
    ScopedRecordingDirect3D scope;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
};

TEST_F(Direct3DFixture, CreatesTheDeviceOnTheChosenAdapterAndReleasesEverything)
{
    OfferAdapters(2);
    // Constructing the list is enough to register it in the global, before any start.
    EXPECT_EQ(g_pAdapterList, &list);
    ASSERT_TRUE(dx::InitDirect3D(list, nullptr, 5, D3DDEVTYPE_HAL));
    EXPECT_TRUE(messages.service.shown.empty());
    ASSERT_EQ(list.m_Adapters.size(), 2u);
    // Beyond the list: the last adapter.
    EXPECT_EQ(g_pAdapter, &list.m_Adapters[1]);
    EXPECT_EQ(g_pDeviceInfo, &list.m_Adapters[1].m_DeviceInfo);
    EXPECT_STREQ(g_pAdapter->m_Identifier.Description, "Adapter 1");
    ASSERT_NE(g_pD3DDevice, nullptr);
    const auto created = FactoryCalls("CreateDevice");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].args[0], 1.0);
    // A 1 x 1 windowed back buffer of the display mode's format, nothing more.
    D3DPRESENT_PARAMETERS pp{};
    {
        // GetSwapChain hands out a counted reference. The inner block drops it before the release
        // further down, where the live counts must reach 0.
        d3d::ComPtr<IDirect3DSwapChain9> chain;
        ASSERT_EQ(g_pD3DDevice->GetSwapChain(0, chain.Out()), D3D_OK);
        ASSERT_EQ(chain->GetPresentParameters(&pp), D3D_OK);
    }
    EXPECT_EQ(pp.BackBufferWidth, 1u);
    EXPECT_EQ(pp.BackBufferHeight, 1u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_TRUE(pp.Windowed);
    EXPECT_FALSE(pp.EnableAutoDepthStencil);
    EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);

    // A second start changes nothing.
    IDirect3DDevice9* device = g_pD3DDevice;
    EXPECT_TRUE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
    EXPECT_EQ(g_pD3DDevice, device);
    EXPECT_EQ(list.m_Adapters.size(), 2u);

    dx::ReleaseDirect3D(list);
    EXPECT_EQ(g_pD3D, nullptr);
    EXPECT_EQ(g_pD3DDevice, nullptr);
    EXPECT_EQ(g_pAdapter, nullptr);
    EXPECT_EQ(g_pDeviceInfo, nullptr);
    EXPECT_EQ(g_pAdapterList, nullptr);
    EXPECT_TRUE(list.m_Adapters.empty());
    // Live() counts the recording objects still alive, so 0 shows that each reference taken on the
    // way was given back.
    EXPECT_EQ(RecordingDirect3D::Live(), 0);
    EXPECT_EQ(d3d::RecordingDevice::Live(), 0);
}

// Each failure keeps the platform's reason for the commands that need the
// device, shows nothing (the program runs on without 3D), and a start that
// makes the device forgets it.
TEST_F(Direct3DFixture, FailuresOfTheStart)
{
    {
        SCOPED_TRACE("no Direct3D object");
        // The factory is replaced by one that records a reason and returns null; the previous one
        // is put back before the checks, so the later scenarios reach the recording factory again.
        const auto previous = d3d::InstallDirect3DFactory([]() -> IDirect3D9* {
            d3d::SetCreationFailure("no OpenGL 4.5 compatibility context (EGL_BAD_MATCH)");
            return nullptr;
        });
        EXPECT_FALSE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
        d3d::InstallDirect3DFactory(previous);
        EXPECT_EQ(dx::NoDeviceReason(), L"no OpenGL 4.5 compatibility context (EGL_BAD_MATCH)");
        // Taking the reason reports it as new once. The text itself stays readable through
        // NoDeviceReason(), so a message can be shown a single time while commands still find the
        // cause.
        EXPECT_TRUE(dx::TakeNewNoDeviceReason());
        EXPECT_FALSE(dx::TakeNewNoDeviceReason());
        EXPECT_EQ(g_pD3D, nullptr);
        EXPECT_TRUE(list.m_Adapters.empty());
    }
    {
        SCOPED_TRACE("no adapter");
        OfferAdapters(0);
        EXPECT_FALSE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
        EXPECT_EQ(dx::NoDeviceReason(), L"DirectX AdapterInfos is empty");
        EXPECT_TRUE(dx::TakeNewNoDeviceReason());
        EXPECT_EQ(g_pD3DDevice, nullptr);
        // The factory had been made before the empty list was noticed, so this scenario needs a
        // release although the start returned false.
        dx::ReleaseDirect3D(list);
    }
    {
        SCOPED_TRACE("caps query fails");
        OfferAdapters(2);
        // The key is the number of the call, counted from 1: the first caps query succeeds and the
        // second fails, which leaves a start that is half done.
        ScopedRecordingDirect3D::Config().factoryFaults["GetDeviceCaps"][2] = D3DERR_NOTAVAILABLE;
        // A failing query is raised as DxError with the original result code, unlike a missing
        // adapter or a refused device, which make InitDirect3D return false. Callers must be ready
        // for both.
        try {
            dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL);
            ADD_FAILURE() << "no error raised";
        } catch (const dx::DxError& error) {
            EXPECT_EQ(HRESULT(error.GetErrorCode()), D3DERR_NOTAVAILABLE);
        }
        EXPECT_EQ(g_pD3DDevice, nullptr);
        dx::ReleaseDirect3D(list);
        ScopedRecordingDirect3D::Config().factoryFaults.clear();
    }
    {
        SCOPED_TRACE("device creation fails twice");
        // Creation is tried twice, so both attempts have to fail before the start gives up.
        ScopedRecordingDirect3D::Config().factoryFaults["CreateDevice"] = {{1, E_FAIL}, {2, E_FAIL}};
        EXPECT_FALSE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
        EXPECT_EQ(FactoryCalls("CreateDevice").size(), 2u);
        EXPECT_EQ(g_pD3DDevice, nullptr);
        EXPECT_EQ(dx::NoDeviceReason(), L"the device could not be created");
        dx::ReleaseDirect3D(list);
        ScopedRecordingDirect3D::Config().factoryFaults.clear();
    }
    {
        SCOPED_TRACE("made at last");
        EXPECT_TRUE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
        EXPECT_NE(g_pD3DDevice, nullptr);
        // The reason of the previous scenario was never taken. A successful start has to clear
        // both the text and the pending notice, or the user would be told of a failure that is
        // over.
        EXPECT_EQ(dx::NoDeviceReason(), L"");
        EXPECT_FALSE(dx::TakeNewNoDeviceReason());
        dx::ReleaseDirect3D(list);
    }
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_EQ(RecordingDirect3D::Live(), 0);
}

// Behaviour flags by the caps, and the one retry of a refused creation.
TEST_F(Direct3DFixture, CreationFlagsFollowTheCaps)
{
    // One set of device caps, the number of refused creations before success, and the behaviour
    // flags expected in the call.
    struct Case {
        const char* name;
        DWORD devCaps;
        int failures;
        // A double because the recorder keeps arguments as doubles.
        double flags;
    };
    // The flags are sums of D3DCREATE bits: 0x02 keeps the FPU state, 0x10 is a pure device, 0x20
    // software and 0x40 hardware vertex processing. So 0x52 is 0x40 + 0x10 + 0x02, and without any
    // caps 0x20 + 0x02 gives 0x22.
    const Case cases[] = {
        {"pure, hardware T&L", D3DDEVCAPS_PUREDEVICE | D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0, 0x52},
        {"software vertex processing", 0, 0, 0x22},
        {"pure, software", D3DDEVCAPS_PUREDEVICE, 0, 0x32},
        {"refused once", D3DDEVCAPS_HWTRANSFORMANDLIGHT, 1, 0x42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& config = ScopedRecordingDirect3D::Config();
        config.caps.DevCaps = c.devCaps;
        config.caps.MaxStreams = 32;
        config.factoryFaults.clear();
        // Fails the first call alone, so the retry succeeds and two calls are logged.
        if (c.failures) config.factoryFaults["CreateDevice"][1] = E_FAIL;
        ASSERT_TRUE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
        const auto created = FactoryCalls("CreateDevice");
        ASSERT_EQ(created.size(), size_t(c.failures + 1));
        // The retry must repeat the flags of the refused call; it does not fall back to software
        // processing.
        for (const auto& call : created) EXPECT_EQ(call.args[2], c.flags);
        // The driver offers 32 streams and the stored caps say 16, so the value is limited when
        // the caps are taken over.
        EXPECT_EQ(g_pDeviceInfo->m_Caps.MaxStreams, 16u);
        // Without this release the next round would find a device, return at once and never look
        // at its new caps.
        dx::ReleaseDirect3D(list);
    }
}

TEST_F(Direct3DFixture, EnumerationKeepsTheCandidateOrder)
{
    auto& config = ScopedRecordingDirect3D::Config();
    // Accepts two colour formats. They must come back in the application's own candidate order,
    // A8R8G8B8 before R5G6B5, not in the order written here.
    config.checkDeviceType = [](D3DFORMAT, D3DFORMAT f, BOOL) {
        return f == D3DFMT_R5G6B5 || f == D3DFMT_A8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    // Accepts each depth format except D24X4S4 and refuses everything that is not a depth-stencil
    // query.
    config.checkDeviceFormat = [](D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT f) {
        return (usage & D3DUSAGE_DEPTHSTENCIL) && f != D3DFMT_D24X4S4 ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    // 16-bit colour goes with 16-bit depth only.
    config.checkDepthStencilMatch = [](D3DFORMAT, D3DFORMAT rt, D3DFORMAT ds) {
        return rt != D3DFMT_R5G6B5 || ds == D3DFMT_D16 || ds == D3DFMT_D15S1 ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    // Given out of order on purpose: the result must list the types ascending, 0, 2, 8, each with
    // its own number of quality levels.
    config.multisampleQualities = {{8, 1}, {0, 1}, {2, 3}};
    // Enumeration is called directly, so the global it works through has to be set by hand. The
    // fixture's destructor releases it.
    g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    dx::EnumerateAdapters(list, D3DDEVTYPE_HAL);
    ASSERT_EQ(list.m_Adapters.size(), 1u);
    const auto& formats = list.m_Adapters[0].m_DeviceInfo.m_DisplayFormats;
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].m_Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(formats[0].m_DepthStencilFormats,
              (std::vector<D3DFORMAT>{D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D15S1}));
    EXPECT_EQ(formats[1].m_Format, D3DFMT_R5G6B5);
    // Both filters apply: of the five depth formats the device accepts, the match rule leaves the
    // two 16-bit ones for R5G6B5.
    EXPECT_EQ(formats[1].m_DepthStencilFormats, (std::vector<D3DFORMAT>{D3DFMT_D16, D3DFMT_D15S1}));
    using Pair = std::pair<D3DMULTISAMPLE_TYPE, DWORD>;
    EXPECT_EQ(
        formats[1].m_MultiSampleTypes,
        (std::vector<Pair>{{D3DMULTISAMPLE_TYPE(0), 1}, {D3DMULTISAMPLE_TYPE(2), 3}, {D3DMULTISAMPLE_TYPE(8), 1}}));
}

// Builds one entry of a device's format list: a colour format with the depth formats that may go
// with it, in order of offer.
dx::DisplayFormatInfo Offer(D3DFORMAT format, std::vector<D3DFORMAT> depths)
{
    dx::DisplayFormatInfo info;
    info.m_Format = format;
    info.m_DepthStencilFormats = std::move(depths);
    return info;
}

// Runs ChooseFormats over three hand-made devices: one with everything, one whose depth formats
// have no stencil, and one that pairs 16-bit colour with 16-bit depth.
TEST(ChooseFormats, PicksTheOfferedPairNearestTheRequest)
{
    dx::DeviceInfo full;
    full.m_DisplayFormats = {Offer(D3DFMT_A8R8G8B8, {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16}),
                             Offer(D3DFMT_X8R8G8B8, {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16})};
    dx::DeviceInfo noStencil;
    noStencil.m_DisplayFormats = {Offer(D3DFMT_A8R8G8B8, {D3DFMT_D24X8, D3DFMT_D16}),
                                  Offer(D3DFMT_X8R8G8B8, {D3DFMT_D24X8, D3DFMT_D16})};
    dx::DeviceInfo sixteen;
    sixteen.m_DisplayFormats = {Offer(D3DFMT_R5G6B5, {D3DFMT_D16, D3DFMT_D15S1}),
                                Offer(D3DFMT_X8R8G8B8, {D3DFMT_D24X4S4, D3DFMT_D24S8, D3DFMT_D24X8})};
    // The pointer refers to the devices declared above, which live as long as the table.
    struct Case {
        const char* name;
        const dx::DeviceInfo* info;
        D3DFORMAT colour, depth, wantColour, wantDepth;
    };
    // A request that cannot be met exactly gets the nearest offer. D24S8 without any stencil on
    // offer gives D24X8, with the same 24 depth bits. D15S1 asks for stencil, and among D24X4S4,
    // D24S8 and D24X8 the 8 stencil bits of D24S8 win. If the colour cannot be met, both results
    // are D3DFMT_UNKNOWN; if no depth is asked for, only the depth is.
    const Case cases[] = {
        {"later equal candidate wins", &full, D3DFMT_X8R8G8B8, D3DFMT_D24X8, D3DFMT_X8R8G8B8, D3DFMT_D24X8},
        {"no depth: first with the colour bits", &full, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8,
         D3DFMT_UNKNOWN},
        {"stencil asked", &full, D3DFMT_X8R8G8B8, D3DFMT_D24S8, D3DFMT_X8R8G8B8, D3DFMT_D24S8},
        {"stencil asked, none offered", &noStencil, D3DFMT_A8R8G8B8, D3DFMT_D24S8, D3DFMT_A8R8G8B8, D3DFMT_D24X8},
        {"most stencil bits, the last of equals", &sixteen, D3DFMT_X8R8G8B8, D3DFMT_D15S1, D3DFMT_X8R8G8B8,
         D3DFMT_D24S8},
        {"16-bit colour", &sixteen, D3DFMT_R5G6B5, D3DFMT_D16, D3DFMT_R5G6B5, D3DFMT_D16},
        {"no colour bits", &full, D3DFMT_UNKNOWN, D3DFMT_D24S8, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},
        {"colour not offered", &full, D3DFMT_R5G6B5, D3DFMT_D16, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // R8G8B8 is no expected result in the table, so an output the function fails to write
        // shows up as a mismatch.
        D3DFORMAT colour = D3DFMT_R8G8B8, depth = D3DFMT_R8G8B8;
        dx::ChooseFormats(*c.info, c.colour, c.depth, colour, depth);
        EXPECT_EQ(colour, c.wantColour);
        EXPECT_EQ(depth, c.wantDepth);
    }
}

TEST(DeviceInfo, FiltersAndTextureOperations)
{
    // Each resource type gets different filter caps, so a query that looked at the wrong caps
    // field would return a different filter.
    dx::DeviceInfo info;
    info.m_Caps.TextureFilterCaps = D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                                    D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT;
    info.m_Caps.VolumeTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MIPFLINEAR;
    info.m_Caps.CubeTextureFilterCaps = D3DPTFILTERCAPS_MINFGAUSSIANQUAD | D3DPTFILTERCAPS_MINFPYRAMIDALQUAD;
    struct Case {
        D3DSAMPLERSTATETYPE state;
        DWORD requested;
        D3DRESOURCETYPE type;
        D3DTEXTUREFILTERTYPE want;
    };
    // Magnification and minification step down to the best filter the caps allow and end at point,
    // even for a request of none. Mipmapping ends at none instead: a linear request on a texture
    // that has point mipmaps alone gives none, not point. A sampler state that is no filter also
    // gives none.
    const Case cases[] = {
        {D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC, D3DRTYPE_TEXTURE, D3DTEXF_LINEAR},
        {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR, D3DRTYPE_VOLUMETEXTURE, D3DTEXF_POINT},
        {D3DSAMP_MAGFILTER, D3DTEXF_NONE, D3DRTYPE_TEXTURE, D3DTEXF_POINT},
        {D3DSAMP_MAGFILTER, 7, D3DRTYPE_TEXTURE, D3DTEXF_POINT},
        {D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC, D3DRTYPE_TEXTURE, D3DTEXF_ANISOTROPIC},
        {D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC, D3DRTYPE_VOLUMETEXTURE, D3DTEXF_POINT},
        {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR, D3DRTYPE_TEXTURE, D3DTEXF_NONE},
        {D3DSAMP_MIPFILTER, D3DTEXF_POINT, D3DRTYPE_TEXTURE, D3DTEXF_POINT},
        {D3DSAMP_MIPFILTER, D3DTEXF_ANISOTROPIC, D3DRTYPE_VOLUMETEXTURE, D3DTEXF_LINEAR},
        {D3DSAMP_MIPFILTER, D3DTEXF_POINT, D3DRTYPE_VOLUMETEXTURE, D3DTEXF_NONE},
        {D3DSAMP_ADDRESSU, D3DTEXF_LINEAR, D3DRTYPE_TEXTURE, D3DTEXF_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " requested " << c.requested << " type " << c.type);
        EXPECT_EQ(info.GetSupportedFilter(c.state, c.requested, c.type), c.want);
    }
    EXPECT_EQ(info.GetBestMinFilter(D3DRTYPE_TEXTURE), D3DTEXF_ANISOTROPIC);
    EXPECT_EQ(info.GetBestMinFilter(D3DRTYPE_VOLUMETEXTURE), D3DTEXF_POINT);
    // Both quad filters are offered here and the Gaussian one wins. The checks below take the caps
    // away step by step, down to none when no bit is left.
    EXPECT_EQ(info.GetBestMinFilter(D3DRTYPE_CUBETEXTURE), D3DTEXF_GAUSSIANQUAD);
    info.m_Caps.CubeTextureFilterCaps = D3DPTFILTERCAPS_MINFPYRAMIDALQUAD;
    EXPECT_EQ(info.GetBestMinFilter(D3DRTYPE_CUBETEXTURE), D3DTEXF_PYRAMIDALQUAD);
    info.m_Caps.CubeTextureFilterCaps = 0;
    EXPECT_EQ(info.GetBestMinFilter(D3DRTYPE_CUBETEXTURE), D3DTEXF_NONE);

    // Just two operations have their caps bit set, so SELECTARG1 and ADD are refused. DISABLE
    // needs no bit, and 0 and 27, which lie outside the D3DTOP values, are answered with true as
    // well.
    info.m_Caps.TextureOpCaps = TextureOpCap(D3DTOP_MODULATE) | TextureOpCap(D3DTOP_LERP);
    for (const auto& [op, want] : std::vector<std::pair<DWORD, bool>>{{D3DTOP_DISABLE, true},
                                                                      {0, true},
                                                                      {27, true},
                                                                      {D3DTOP_SELECTARG1, false},
                                                                      {D3DTOP_MODULATE, true},
                                                                      {D3DTOP_ADD, false},
                                                                      {D3DTOP_LERP, true}}) {
        EXPECT_EQ(info.SupportsTextureOp(op), want) << "op " << op;
    }
}

TEST_F(Direct3DFixture, FormatQueriesAskTheSelectedAdapter)
{
    auto& config = ScopedRecordingDirect3D::Config();
    OfferAdapters(2);
    // The second adapter gets its own display format, so a query that used adapter 0 would be
    // visible in the recorded arguments.
    config.adapters[1].current.Format = D3DFMT_R5G6B5;
    config.multisampleQualities = {{0, 1}, {4, 2}};
    // D3DOK_NOAUTOGEN: a success that still means no.
    const HRESULT noAutoGen = HRESULT(0x0876086F);
    // The order of the tests matters: depth-stencil queries pass so that the start can enumerate,
    // mipmap queries get the special success code, and the rest depends on the format alone.
    config.checkDeviceFormat = [noAutoGen](D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT f) {
        if (usage & D3DUSAGE_DEPTHSTENCIL) return D3D_OK;
        if (usage & D3DUSAGE_AUTOGENMIPMAP) return f == D3DFMT_A8R8G8B8 ? D3D_OK : noAutoGen;
        return f == D3DFMT_A8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    };
    config.caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP;
    ASSERT_TRUE(dx::InitDirect3D(list, nullptr, 1, D3DDEVTYPE_REF));
    // A const reference to the global object, so the later change of its caps is seen through it.
    const dx::DeviceInfo& info = *g_pDeviceInfo;

    DWORD levels = 0;
    EXPECT_TRUE(info.CheckMultiSample(D3DMULTISAMPLE_TYPE(4), D3DFMT_X8R8G8B8, &levels));
    EXPECT_EQ(levels, 2u);
    // Type 2 has no configured quality, and a null pointer for the levels must be accepted.
    EXPECT_FALSE(info.CheckMultiSample(D3DMULTISAMPLE_TYPE(2), D3DFMT_X8R8G8B8, nullptr));
    const auto multisample = FactoryCalls("CheckDeviceMultiSampleType").back();
    // In order: adapter 1, the device type of the start, the format asked about, windowed as 1,
    // and multisample type 2.
    EXPECT_EQ(multisample.args, (std::vector<double>{1, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, 1, 2}));

    EXPECT_TRUE(info.CanCreateDynamicTexture(D3DRTYPE_TEXTURE, true, D3DFMT_A8R8G8B8));
    const auto dynamic = FactoryCalls("CheckDeviceFormat").back();
    // The true passed above adds the render target usage, and the adapter format is the R5G6B5
    // display mode of adapter 1.
    EXPECT_EQ(dynamic.args,
              (std::vector<double>{1, D3DDEVTYPE_REF, D3DFMT_R5G6B5, D3DUSAGE_DYNAMIC | D3DUSAGE_RENDERTARGET,
                                   D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8}));
    EXPECT_FALSE(info.CanCreateDynamicTexture(D3DRTYPE_TEXTURE, false, D3DFMT_X8R8G8B8));
    EXPECT_TRUE(info.CanAutoGenMipmaps(D3DRTYPE_TEXTURE, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8));
    EXPECT_FALSE(info.CanAutoGenMipmaps(D3DRTYPE_TEXTURE, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_X8R8G8B8));

    // Without the caps bits the device is not asked.
    const size_t asked = FactoryCalls("CheckDeviceFormat").size();
    // Clearing the stored caps decides both queries. The same format was accepted a moment ago, so
    // the refusal can come only from the missing bits, and the unchanged call count confirms it.
    g_pDeviceInfo->m_Caps.Caps2 = 0;
    EXPECT_FALSE(info.CanCreateDynamicTexture(D3DRTYPE_TEXTURE, false, D3DFMT_A8R8G8B8));
    EXPECT_FALSE(info.CanAutoGenMipmaps(D3DRTYPE_TEXTURE, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8));
    EXPECT_EQ(FactoryCalls("CheckDeviceFormat").size(), asked);
}

// EGL: the program's own device answers the start-up the same way.
TEST(Direct3DOnOpenGL, StartsAndReleases)
{
    // Declared before the list, so the OpenGL factory is still installed when the list is
    // destroyed.
    const d3d::ScopedGLDirect3D gl;
    fw::ScopedRecordingMessages messages;
    dx::AdapterList list;
    ASSERT_TRUE(dx::InitDirect3D(list, nullptr, 0, D3DDEVTYPE_HAL));
    ASSERT_FALSE(list.m_Adapters.empty());
    EXPECT_NE(g_pD3DDevice, nullptr);
    EXPECT_FALSE(g_pDeviceInfo->m_DisplayFormats.empty());
    D3DFORMAT colour = D3DFMT_UNKNOWN, depth = D3DFMT_UNKNOWN;
    dx::ChooseFormats(*g_pDeviceInfo, D3DFMT_X8R8G8B8, D3DFMT_D24S8, colour, depth);
    // The checks ask for some format pair, not a particular one, since what is on offer is up to
    // the real device.
    EXPECT_NE(colour, D3DFMT_UNKNOWN);
    EXPECT_NE(depth, D3DFMT_UNKNOWN);
    EXPECT_TRUE(messages.service.shown.empty());
    dx::ReleaseDirect3D(list);
    EXPECT_EQ(g_pD3D, nullptr);
    EXPECT_EQ(g_pD3DDevice, nullptr);
}

} // namespace
