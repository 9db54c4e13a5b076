/*
 * Draws through a Direct3D 9 device made on OpenGL into a wxWidgets canvas, then compares the
 * pixels read back from the canvas with the clear colour. The canvas has to be on screen at its
 * final size before the device is created or reset, because the back buffer takes its size from
 * the window. Showing, resizing and presenting are therefore each followed by a wait that keeps
 * events running.
 */
#include "platform/d3d/GLDevice.h"
#include "platform/ui/D3DCanvas.h"
#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"

#include <wx/frame.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Tries up to 300 times with 10 ms between, so about three seconds. Events run before each check,
// since the awaited state may change only through them.
bool WaitFor(const std::function<bool()>& arrived)
{
    for (int tries = 0; tries < 300; ++tries) {
        ui::RunPendingEvents();
        if (arrived()) return true;
        wxMilliSleep(10);
    }
    return false;
}

// Width and height stay zero, which for a windowed device means the client size of the window; the
// device writes the size it chose back into the structure.
D3DPRESENT_PARAMETERS WindowParameters(HWND window)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    return pp;
}

// Clears the back buffer, presents it and reads back what the canvas shows.
std::vector<uint32_t> ClearAndShow(IDirect3DDevice9* device, ui::D3DCanvas* canvas, D3DCOLOR colour, int& w, int& h)
{
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(WaitFor([&] { return canvas->ReadBack(pixels, w, h); }));
    return pixels;
}

} // namespace

TEST(D3DCanvas, ShowsWhatTheDevicePresentsAtEverySize)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "canvas");
    auto* canvas = new ui::D3DCanvas(frame);
    frame->SetClientSize(160, 120);
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return canvas->IsShownOnScreen() && canvas->GetClientSize() == wxSize(160, 120); }));

    std::string error;
    auto d3d9 = d3d::ComPtr<IDirect3D9>::Adopt(d3d::CreateGLDirect3D(&error));
    ASSERT_TRUE(d3d9) << error;
    D3DPRESENT_PARAMETERS pp = WindowParameters(canvas->Handle());
    d3d::ComPtr<IDirect3DDevice9> device;
    ASSERT_EQ(
        d3d9->CreateDevice(0, D3DDEVTYPE_HAL, canvas->Handle(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, device.Out()),
        D3D_OK);
    EXPECT_EQ(pp.BackBufferWidth, 160u) << "the canvas reports its client size";
    EXPECT_EQ(pp.BackBufferHeight, 120u);

    int w = 0, h = 0;
    std::vector<uint32_t> shown = ClearAndShow(device.get(), canvas, 0xFF3060A0, w, h);
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 120);
    EXPECT_EQ(shown[size_t(60) * w + 80], 0xFF3060A0u);
    EXPECT_EQ(shown[0], 0xFF3060A0u);

    ASSERT_TRUE(ui::drive::ResizeClient(frame, wxSize(300, 200)));
    ASSERT_TRUE(WaitFor([&] { return canvas->GetClientSize() == wxSize(300, 200); }));
    // Creation filled in 160 × 120, so the parameters are built afresh; passing the old ones would
    // ask for the old size again.
    pp = WindowParameters(canvas->Handle());
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    shown = ClearAndShow(device.get(), canvas, 0xFF10C020, w, h);
    EXPECT_EQ(canvas->PictureSize(), wxSize(300, 200));
    ASSERT_EQ(w, 300);
    ASSERT_EQ(h, 200);
    EXPECT_EQ(shown[size_t(199) * w + 299], 0xFF10C020u);
    EXPECT_EQ(shown[size_t(100) * w + 150], 0xFF10C020u);

    // The device goes first, while its window still exists. A frame's Destroy is deferred, and the
    // pending events complete it.
    device.Reset();
    frame->Destroy();
    ui::RunPendingEvents();
}
