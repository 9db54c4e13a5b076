/*
 * Calls the window's drawing methods for pictures and roads directly and checks their side
 * effects, the profile entry for the tile size and the world matrix. No frame needs to be
 * compared.
 */
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/model/vehicle/Car.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"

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
    profile.WriteString(L"DIRECTX", L"MAXTEXTUREDIM", L"0");

    // No picture: the profile is not read.
    window->DrawRasterImages();
    EXPECT_EQ(profile.GetString(L"DIRECTX", L"MAXTEXTUREDIM", L""), L"0");

    // A picture without a texture still reads the size, and draws nothing.
    pictures.Append(std::make_unique<RasterImage>());
    window->DrawRasterImages();
    EXPECT_EQ(profile.GetString(L"DIRECTX", L"MAXTEXTUREDIM", L""), L"0.100000");

    // With the key gone, its return is the sign that the size was read. The default of 5 is then
    // written back.
    profile.DeleteKey(L"DIRECTX", L"MAXTEXTUREDIM");
    window->Record().m_Options.m_bBitmaps = window->Record().m_Options.m_bBitmapsOnSlopes = 0;
    window->DrawRasterImages();
    EXPECT_FALSE(profile.HasKey(L"DIRECTX", L"MAXTEXTUREDIM")) << "pictures switched off";
    window->Record().m_Options.m_bBitmaps = 1;
    window->DrawRasterImages();
    EXPECT_EQ(profile.GetString(L"DIRECTX", L"MAXTEXTUREDIM", L""), L"5.000000");
}

TEST_F(View3DSimScene, RoadsMoveWithTheGroundAtTheTimeShown)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    static double motion[10000][3];
    // Rows are a millisecond apart: 2.5 s reads row 2500, while 0.1 s reads row 100, which is zero
    // because the array is static.
    motion[2500][2] = 0.25;
    g_pGroundMotion = motion;
    m_refresh.m_RefreshMode |= 0x800000;

    window->DrawRoadsAt(2.5);
    EXPECT_FLOAT_EQ(window->GetDrawContext().GetWorldMatrix()._41, 0.25f);
    window->DrawRoadsAt(0.1);
    EXPECT_FLOAT_EQ(window->GetDrawContext().GetWorldMatrix()._41, 0.0f);
    // Moves the roads first, so the zero after DrawRoads() is a real reset.
    window->DrawRoadsAt(2.5);
    window->DrawRoads();
    EXPECT_FLOAT_EQ(window->GetDrawContext().GetWorldMatrix()._41, 0.0f) << "as they lie";
    g_pGroundMotion = nullptr;
}

} // namespace
