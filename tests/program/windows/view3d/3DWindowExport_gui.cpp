/*
 * Exports a short video from a real 3D window and checks both the file and the state the window is
 * left in. The sky is a single known colour, so one pixel of the first frame tells whether the
 * scene was drawn through the window's camera. The fixture chooses uncompressed frames, which lets
 * the test take pixels straight from the file's bytes.
 */
#include "kzvlib/AviFile.h"
#include "platform/d3d/GLDevice.h"
#include "platform/fw/MessageService.h"
#include "program/core/AxleLoads.h"
#include "program/scene/MovableObject.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/windows/view3d/VideoExport.h"
#include "program/windows/view3d/VideoSettings.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "program/windows/view3d/ui/3DWindowExport.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"
#include "tests/support/ImageBytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace view3d_test;

// The program's device on OpenGL and a sky of one colour, before the window is made.
struct SkyOnOpenGL {
    // This base stands before View3DWindowTest in the fixture's list, so it is built first and
    // destroyed last. The device and the sky path are therefore in place for as long as the window
    // base exists.
    SkyOnOpenGL()
    {
        folder.Write("sky.png", test_support::Png(4, 4, false, [](uint32_t, uint32_t) { return kSky; }));
        sky = folder.Wide("sky.png");
        saved = g_pSkyTexturePath;
        g_pSkyTexturePath = &sky;
    }
    ~SkyOnOpenGL() { g_pSkyTexturePath = saved; }

    static constexpr uint32_t kSky = 0xFF3080C0;
    d3d::ScopedGLDirect3D gl;
    test_support::TempFolder folder;
    std::wstring sky;
    std::wstring* saved = nullptr;
};

class View3DExport : public SkyOnOpenGL, public View3DWindowTest {
protected:
    View3DExport() : saved(g_VideoCompressOptions)
    {
        Settle();
        // The options are global. They are copied in the initialiser list before being replaced
        // here, and the destructor puts them back.
        g_VideoCompressOptions = VideoCompressOptions{};
        g_VideoCompressOptions.fccHandler = KZVLib::CAviFile::MakeFourCC('D', 'I', 'B', ' ');
    }
    ~View3DExport() override { g_VideoCompressOptions = saved; }

    // The uncompressed frames of the file, each bottom row first.
    static std::vector<std::string> Frames(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> frames;
        // A chunk is a four byte name, a four byte length and then the data, so the pixels begin 8
        // bytes after the match. A length that runs past the end of the file stops the search.
        for (size_t at = b.find("00db"); at != std::string::npos && at + 8 <= b.size(); at = b.find("00db", at + 8)) {
            uint32_t size = 0;
            std::memcpy(&size, b.data() + at + 4, 4);
            if (at + 8 + size > b.size()) break;
            // The index names the chunks too: only chunks with their data follow.
            if (size == 320u * 200u * 3u) frames.push_back(b.substr(at + 8, size));
        }
        return frames;
    }

    static size_t Attached(const dx::SceneNode& node)
    {
        size_t n = 0;
        for (dx::MovableObject* o = node.GetFirstObject(); o; o = o->GetNextInNode()) ++n;
        return n;
    }

    VideoCompressOptions saved;
};

TEST_F(View3DExport, TheWindowsSceneIsExportedFromItsCameraAndTheWindowIsLeftAsItWas)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    dx::SceneNode* root = window->GetSceneManager()->GetRootNode();
    const size_t objects = Attached(*root);
    // Set to 1 beforehand, so that the check after the export can tell whether the option kept its
    // value.
    window->Record().m_Options.m_bDrawAnimDim = 1;
    fw::ScopedRecordingMessages messages;

    C3DWindowExportScene scene(*window);
    // Five frames per second from 0 to 0.4 s give the times 0, 0.2 and 0.4, hence three frames.
    // The odd size of 321 by 201 must come out as 320 by 200, the one size Frames accepts.
    WriteVideo(scene, nullptr, folder.Wide("window.avi"), 5, 321, 201, 0, 0.4, 0, nullptr, false);

    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_FALSE(window->m_bAnimTime) << "the fixed-time drawing ends with the export";
    EXPECT_DOUBLE_EQ(window->m_tAnim, 0.4000000000000001) << "the last frame's time";
    EXPECT_EQ(window->Record().m_Options.m_bDrawAnimDim, 1);
    EXPECT_EQ(Attached(*root), objects) << "the export's camera is gone";

    const std::vector<std::string> frames = Frames(folder / "window.avi");
    ASSERT_EQ(frames.size(), 3u);
    // The sky fills the top of the standard view: the window's camera looked through.
    const std::string& top = frames[0];
    // Rows are stored bottom first, so the top row is number 199, and 160 is the middle column. A
    // row has 960 bytes, a multiple of four, so there is no padding to add. The bytes of a pixel
    // come as blue, green, red: C0, 80, 30.
    const size_t topRow = (200 - 1) * 320 * 3 + 160 * 3;
    EXPECT_EQ(uint8_t(top[topRow]), 0xC0);
    EXPECT_EQ(uint8_t(top[topRow + 1]), 0x80);
    EXPECT_EQ(uint8_t(top[topRow + 2]), 0x30);
}

} // namespace
