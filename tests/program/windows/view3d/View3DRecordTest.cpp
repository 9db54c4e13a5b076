/*
 * Changes the shared 3D view record and checks what the program reset and the automation camera
 * calls make of it. The first test spoils pictures, lights, switches and camera, runs
 * InitProgramState and expects defaults. The second reads the camera, sends it back and expects a
 * change to be reported only when a value differs. Both work on the one record behind
 * The3DViewRecord().
 */
#include "program/app/ProgramLinks.h"
#include "program/windows/view3d/View3DRecord.h"
#include "tests/program/app/ProgramResetSupport.h"

#include <gtest/gtest.h>

namespace {

using View3DReset = ProgramResetTest;

// The program's own links, as the application installs them.
TEST_F(View3DReset, TheResetEmptiesThePictureAndPutsCameraAndLightsBack)
{
    // The links must be in place before InitProgramState, which reaches the record through them;
    // they are taken out again afterwards.
    SetProgramResetLinks(&ProgramLinks());
    CView3DRecord& r = The3DViewRecord();
    r.m_strPhotoFile = L"ground.jpg";
    r.m_StatusOptions.m_strText = L"Case 12";
    r.m_fTextureAngle = 30;
    r.m_bTextureShown = false;
    r.m_bShowVehicles = false;
    r.m_Lights[3].enabled = 1;
    r.m_Lights[3].position[0] = 5;
    r.m_Camera.SetValues({1, 2, 3, 40, 50, 0.1f});
    r.m_Camera.m_nRelMode = 2;
    r.m_Camera.UpdateOrientation();

    InitProgramState(0, 0);
    SetProgramResetLinks(nullptr);

    EXPECT_EQ(r.m_strPhotoFile, L"");
    EXPECT_EQ(r.m_StatusOptions.m_strText, L"");
    EXPECT_EQ(r.m_fTextureAngle, 0.0f);
    EXPECT_TRUE(r.m_bTextureShown);
    EXPECT_TRUE(r.m_bShowVehicles);
    EXPECT_EQ(r.m_Lights[3].enabled, LightSourceParams().enabled);
    EXPECT_EQ(r.m_Lights[3].position[0], LightSourceParams().position[0]);
    C3DCameraValues v;
    r.m_Camera.GetValues(v);
    EXPECT_EQ(v.m_EyeZ, 1.8f);
    EXPECT_EQ(v.m_PhiX, 0.0f);
    EXPECT_EQ(v.m_FocalLength, 0.05f);
    EXPECT_EQ(r.m_Camera.m_nRelMode, 0);
    EXPECT_TRUE(r.m_Camera.m_bChanged);
}

TEST(AutomationCamera, AnswersFromTheRecordAndReportsOnlyRealChanges)
{
    CView3DRecord& r = The3DViewRecord();
    r.m_Camera.Reset();
    r.m_Camera.UpdateOrientation();

    DdeHost::Camera camera;
    GetAutomationCamera(camera);
    EXPECT_EQ(camera.posZ, 1.8f);
    EXPECT_EQ(camera.focalLength, 0.05f);
    // Sending back exactly what was read counts as no change.
    EXPECT_FALSE(SetAutomationCamera(camera));
    EXPECT_FALSE(r.m_Camera.m_bChanged);

    camera.rotY = 12;
    camera.relMode = 1;
    EXPECT_TRUE(SetAutomationCamera(camera));
    EXPECT_EQ(r.m_Camera.m_fPhiY, 12.0f);
    EXPECT_EQ(r.m_Camera.m_nRelMode, 1);
    // Everything but relMode equals the camera just set. The -3 is taken as 0, which still differs
    // from the 1 before, so a change is reported.
    EXPECT_TRUE(SetAutomationCamera({0, 0, 1.8f, 0, 12, 0.05f, -3}));
    EXPECT_EQ(r.m_Camera.m_nRelMode, 0);
    r.m_Camera.Reset();
}

} // namespace
