/*
 * Exercises windows and off-screen buffers on the fixture's device, whose calls can be counted and
 * made to fail. Targets get their settings first, CreateDeviceObjects then turns these into
 * surfaces, and the tests read back what was kept. Update and Present run on top of that,
 * reporting to listeners and viewports that write into variables of the test. Those variables are
 * declared before the target, so they still exist when its destructor deletes the viewports.
 */
#include "program/scene/DxError.h"
#include "program/scene/RenderBuffer.h"
#include "program/scene/RenderWindow.h"
#include "program/scene/Viewport.h"
#include "tests/program/scene/DeviceFixture.h"

#include <string>

namespace {

struct RenderTargets : test_scene::DeviceFixture {
    // Type 4 is offered with three quality levels, 0 to 2, so a request for quality 5 is expected
    // to end as 2.
    RenderTargets() { Factory()->Config().multisampleQualities[4] = 3; }
    // An arbitrary non-null value, not a real window; the tests compare it with what the target
    // passes on.
    HWND window = reinterpret_cast<HWND>(uintptr_t(0x1234));
};

// Square brackets mark a target's update and angle brackets a viewport's, so "[<><>]" reads as two
// viewports updated inside one target update.
struct Noting : dx::RenderTargetListener {
    void OnPreTargetUpdate(dx::RenderTarget*) override { log += "["; }
    void OnPostTargetUpdate(dx::RenderTarget*) override { log += "]"; }
    void OnPreViewportUpdate(dx::Viewport*) override { log += "<"; }
    void OnPostViewportUpdate(dx::Viewport*) override { log += ">"; }
    std::string log;
};

// Counts its own destruction in an int of the test, which must outlive the viewport because only a
// reference is kept.
struct CountingViewport : dx::Viewport {
    explicit CountingViewport(int& deleted) : m_deleted(deleted) {}
    ~CountingViewport() override { ++m_deleted; }
    // A fixed 5 makes the sum in the target predictable: two viewports give 10.
    void Update() override { m_nStatistics[0] = 5; }
    int& m_deleted;
};

TEST_F(RenderTargets, WindowsChooseTheirBackBufferAndMultisampling)
{
    struct Case {
        const char* name;
        RECT rect;
        D3DMULTISAMPLE_TYPE type;
        DWORD quality;
        D3DSWAPEFFECT swap;
        D3DMULTISAMPLE_TYPE keptType;
        DWORD keptQuality;
        UINT width, height;
    } cases[] = {
        {"quality above what is offered",
         {0, 0, 64, 48},
         D3DMULTISAMPLE_TYPE(4),
         5,
         D3DSWAPEFFECT_DISCARD,
         D3DMULTISAMPLE_TYPE(4),
         2,
         64,
         48},
        {"a type not offered",
         {10, 10, 74, 58},
         D3DMULTISAMPLE_TYPE(8),
         0,
         D3DSWAPEFFECT_COPY,
         D3DMULTISAMPLE_NONE,
         0,
         64,
         48},
        {"no size", {0, 0, 0, 0}, D3DMULTISAMPLE_NONE, 0, D3DSWAPEFFECT_DISCARD, D3DMULTISAMPLE_NONE, 0, 1, 1},
    };
    // The second rectangle does not start at the origin: 74 - 10 and 58 - 10 must give 64 by 48.
    // Its type is refused, so the swap effect may be COPY, whereas Direct3D 9 demands DISCARD with
    // multisampling. The empty rectangle must still yield a back buffer of 1 by 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dx::RenderWindow w(1000);
        w.SetHWnd(window);
        w.SetRect(c.rect);
        w.SetMultisample(c.type, c.quality);
        w.SetDepthStencilFormat(D3DFMT_D24S8);
        w.CreateDeviceObjects();
        ASSERT_NE(w.GetSwapChain(), nullptr);
        const D3DPRESENT_PARAMETERS& p = w.GetPresentParameters();
        EXPECT_EQ(p.SwapEffect, c.swap);
        EXPECT_EQ(p.MultiSampleType, c.keptType);
        EXPECT_EQ(p.MultiSampleQuality, c.keptQuality);
        EXPECT_EQ(p.BackBufferWidth, c.width);
        EXPECT_EQ(p.BackBufferHeight, c.height);
        EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8) << "the display's format";
        EXPECT_EQ(p.hDeviceWindow, window);
        EXPECT_NE(w.GetDepthStencilSurface(), nullptr);
        // Creating the objects draws nothing, so the window must still count as needing an update.
        EXPECT_TRUE(w.IsDirty());
    }

    dx::RenderBuffer buffer(16, 16, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, 0);
    // With type 8 refused, the buffer draws straight into its texture's surface and needs no
    // resolve.
    buffer.SetMultisample(D3DMULTISAMPLE_TYPE(8), 1);
    buffer.CreateDeviceObjects();
    EXPECT_EQ(buffer.GetMultisampleType(), D3DMULTISAMPLE_NONE);
    EXPECT_EQ(buffer.GetRenderSurface(), buffer.GetPixelBuffer()->GetSurface());
    buffer.ReleaseDeviceObjects();
    buffer.SetMultisample(D3DMULTISAMPLE_TYPE(4), 5);
    buffer.CreateDeviceObjects();
    EXPECT_EQ(buffer.GetMultisampleQuality(), 2u);
    EXPECT_NE(buffer.GetRenderSurface(), buffer.GetColorSurface()) << "rendered multisampled, then resolved";
    // Counted after creation, so that the one extra StretchRect belongs to Update, which resolves
    // the multisampled surface into the colour surface.
    const uint64_t copies = Device()->CountOf("StretchRect");
    buffer.Update(true);
    EXPECT_EQ(Device()->CountOf("StretchRect"), copies + 1);

    // A multisampled surface the device refuses: the buffer renders without.
    buffer.ReleaseDeviceObjects();
    Device()->FailCall("CreateRenderTarget", 1, D3DERR_OUTOFVIDEOMEMORY);
    buffer.CreateDeviceObjects();
    EXPECT_EQ(buffer.GetMultisampleType(), D3DMULTISAMPLE_NONE);
    EXPECT_EQ(buffer.GetRenderSurface(), buffer.GetColorSurface());
}

TEST_F(RenderTargets, OnlyANewSizeOrMultisamplingDropsTheDeviceObjects)
{
    dx::RenderWindow w(1000);
    w.SetHWnd(window);
    w.SetRect(RECT{0, 0, 32, 32});
    w.CreateDeviceObjects();
    IDirect3DSwapChain9* chain = w.GetSwapChain();
    // The window moves by 5 but stays 32 by 32, and the next two calls repeat values already in
    // force, so the swap chain must survive. The later rectangle is 33 wide and drops it.
    w.SetRect(RECT{5, 5, 37, 37});
    w.SetMultisample(D3DMULTISAMPLE_NONE, 0);
    w.SetBackBufferFormat(w.GetColorFormat());
    EXPECT_EQ(w.GetSwapChain(), chain);
    w.SetRect(RECT{5, 5, 38, 37});
    EXPECT_EQ(w.GetSwapChain(), nullptr);
    EXPECT_EQ(w.GetColorFormat(), D3DFMT_UNKNOWN);
}

TEST_F(RenderTargets, UpdatesTellTheListenersAndACleanWindowStillPresents)
{
    int deleted = 0;
    Noting listener;
    {
        // The inner scope destroys the window before the checks on deleted viewports, the current
        // target and the target count.
        dx::RenderWindow w(1000);
        w.SetHWnd(window);
        w.SetRect(RECT{0, 0, 8, 8});
        w.AddListener(&listener);
        w.AddViewport(new CountingViewport(deleted));
        w.AddViewport(new CountingViewport(deleted));
        w.Update(false);
        EXPECT_EQ(listener.log, "[<><>]");
        EXPECT_EQ(w.m_nStatistics[0], 10u);
        EXPECT_EQ(renderSystem->GetCurrentRenderTarget(), &w);
        // The count is read and the log cleared after the first update, so that the second one is
        // measured alone.
        const uint64_t presents = Device()->CountOf("Present");
        listener.log.clear();
        w.Update(false);
        EXPECT_EQ(listener.log, "[]") << "clean: no viewport rendered";
        EXPECT_EQ(Device()->CountOf("Present"), presents + 1);
    }
    EXPECT_EQ(deleted, 2) << "a target deletes its viewports";
    EXPECT_EQ(renderSystem->GetCurrentRenderTarget(), nullptr);
    EXPECT_EQ(renderSystem->GetRenderTargetCount(), 0);
}

struct NotingInvalidator : dx::WindowInvalidator {
    void InvalidateWindow(HWND w) override { invalidated = w; }
    HWND invalidated = nullptr;
};

TEST_F(RenderTargets, ALostPresentWaitsForTheDeviceAndThenResetsIt)
{
    NotingInvalidator invalidator;
    // This registers a pointer to a local object globally, so it must be set back to null before
    // the test returns. The checks in between are EXPECTs, which carry on after a failure and
    // still reach that line.
    dx::SetWindowInvalidator(&invalidator);
    Noting listener;
    int deleted = 0;
    dx::RenderWindow w(1000);
    w.SetHWnd(window);
    w.SetRect(RECT{0, 0, 8, 8});
    w.CreateDeviceObjects();
    Device()->LoseDevice();
    // The failed Present itself drops the swap chain, marks the device as lost and asks for the
    // window to be invalidated.
    EXPECT_FALSE(w.Present());
    EXPECT_TRUE(renderSystem->IsDeviceLost());
    EXPECT_EQ(w.GetSwapChain(), nullptr);
    EXPECT_EQ(invalidator.invalidated, window);

    // Still lost: nothing is made, nothing reset, nothing drawn, and the window stays dirty.
    Device()->LoseDevice();
    w.SetDirty(true);
    w.AddListener(&listener);
    w.AddViewport(new CountingViewport(deleted));
    w.Update(false);
    // The target callbacks still come as a pair, but no viewport is updated.
    EXPECT_EQ(listener.log, "[]");
    EXPECT_EQ(w.GetSwapChain(), nullptr);
    EXPECT_EQ(Device()->CountOf("Reset"), 0u);
    EXPECT_TRUE(w.IsDirty());
    EXPECT_EQ(renderSystem->GetCurrentRenderTarget(), nullptr);

    // The device can be reset now.
    w.CreateDeviceObjects();
    // One CreateDeviceObjects call does it all: it resets the device once, clears the lost state
    // and makes the swap chain again.
    EXPECT_EQ(Device()->CountOf("Reset"), 1u);
    EXPECT_FALSE(renderSystem->IsDeviceLost());
    EXPECT_NE(w.GetSwapChain(), nullptr);
    EXPECT_TRUE(w.Present());
    dx::SetWindowInvalidator(nullptr);
}

} // namespace
