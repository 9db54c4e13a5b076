#include "program/windows/planview/CursorClip.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/gdi/Surface.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CursorClip, OneSurfaceHoldsTheMouseFromPressToRelease)
{
    gdi::OffscreenSurface a(10, 10), b(10, 10);
    EXPECT_EQ(ClipCursorToWindow(a), nullptr);
    // Asked again, as a second press would: still one capture.
    EXPECT_EQ(ClipCursorToWindow(a), &a);
    EXPECT_EQ(a.m_captures, 1);
    // Another surface takes it over.
    EXPECT_EQ(ClipCursorToWindow(b), &a);
    EXPECT_FALSE(a.HasCapture());
    EXPECT_TRUE(b.HasCapture());
    ReleaseCursorClip();
    EXPECT_FALSE(b.HasCapture());
    // A release without a clip, and after the display took the mouse away, releases nothing.
    ReleaseCursorClip();
    ClipCursorToWindow(a);
    a.LoseCapture();
    ReleaseCursorClip();
    EXPECT_EQ(a.m_unbalancedReleases + b.m_unbalancedReleases, 0);
    // A surface that goes away is forgotten.
    {
        gdi::OffscreenSurface gone(10, 10);
        ClipCursorToWindow(gone);
        ForgetCursorClip(gone);
    }
    EXPECT_EQ(ClipCursorToWindow(a), nullptr);
    ReleaseCursorClip();
}

TEST(CursorClip, EveryCursorOfTheViewHasItsPictureBesideTheProgram)
{
    const std::filesystem::path folder = fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath());
    struct Case {
        std::wstring name;
        int32_t id;
        std::wstring file;
    };
    const Case cases[] = {
        {L"SHOWMARK", 0, L"cursors/SHOWMARK.png"},
        {L"", 377, L"cursors/377.png"},
        {L"", 399, L"cursors/399.png"},
        {L"", 408, L"cursors/408.png"},
        {L"", 409, L"cursors/409.png"},
        {L"KAMERA", 0, L"cursors/KAMERA.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.file));
        EXPECT_EQ(CursorResourceFile(c.name, c.id), c.file);
        const std::string png = test_support::ReadFile(folder / fw::ToUtf8(c.file));
        // The signature, then the header chunk: 32 × 32 pixels.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x20\0\0\0\x20", 8));
    }
    EXPECT_EQ(CursorResourceFile(L"", 0), L"");
}

} // namespace
