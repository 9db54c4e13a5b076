/*
 * Checks when drawing raster images reads the texture size from the profile, seen by the value
 * that DrawRasterImages writes back.
 */
#include "program/core/RasterImages.h"
#include "program/view3d/ui/3DWindow.h"
#include "tests/program/view3d/ui/View3DWindowSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace view3d_test;

class View3DSimScene : public View3DWindowTest {};

TEST_F(View3DSimScene, PicturesReadTheTileSizeAndWriteBackTheValueInForce)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    RasterImageList pictures;
    // Zero lies below the smallest size accepted, so a read shows itself by replacing it with
    // 0.100000.
    profile.WriteString(L"DIRECTX", L"MAXTEXTUREDIM", L"0");

    // No picture: the profile is not read.
    window->DrawRasterImages();
    EXPECT_EQ(profile.GetString(L"DIRECTX", L"MAXTEXTUREDIM", L""), L"0");

    // A picture without a texture still reads the size, and draws nothing.
    pictures.Append(std::make_unique<RasterImage>());
    window->DrawRasterImages();
    EXPECT_EQ(profile.GetString(L"DIRECTX", L"MAXTEXTUREDIM", L""), L"0.100000");

    // With the key gone, its return would betray a read even when the pictures are switched off.
    profile.DeleteKey(L"DIRECTX", L"MAXTEXTUREDIM");
    window->Record().m_Options.m_bBitmaps = window->Record().m_Options.m_bBitmapsOnSlopes = 0;
    window->DrawRasterImages();
    EXPECT_FALSE(profile.HasKey(L"DIRECTX", L"MAXTEXTUREDIM")) << "pictures switched off";
    // One of the two options is enough. The missing key now comes back with the default, 5.000000.
    window->Record().m_Options.m_bBitmaps = 1;
    window->DrawRasterImages();
    EXPECT_EQ(profile.GetString(L"DIRECTX", L"MAXTEXTUREDIM", L""), L"5.000000");
}

} // namespace
