/*
 * Drives InitProgramState through globals that a test has first set to other values, then checks
 * the defaults, the values read from and written back to the profile, the emptied project and the
 * links it called. The first argument is 1 for the program's first run and 0 for later resets; the
 * second is the project operation behind the reset. A project operation reaches the same function
 * through the host's onReset, so a direct call does not appear in m_host.resets while a nested one
 * does. The recovery tests leave a copy on disk and follow the offer to open it. Two tests install
 * ProgramLinks() in place of the recording links and put the recorder back before they end.
 */
#include "tests/program/app/ProgramResetSupport.h"

#include "program/core/AppHelpers.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/manoeuvres/DriverRuleBase.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/model/multibody/MBSystem.h"
#include "program/project/FileIO.h"
#include "program/core/RasterImages.h"
#include "program/app/ProgramLinks.h"
#include "program/model/coupling/FEData.h"
#include "tests/platform/elastra/ElastraFixtures.h"
#include "tests/support/TempFolder.h"
#include "program/scene/Material.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/Renderable.h"
#include "program/scene/Technique.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/CarWindParams.h"
#include "program/core/SceneDrawing.h"
#include "zeichna/document/DXRenderDevice.h"
#include "zeichna/document/DXTexture.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/tools/DrawHandler.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace {

// Red sits in the lowest byte, so Rgb(255, 0, 0) is 0x0000FF and the profile text "0 0 255" is
// 0xFF0000. Each part must be 0 to 255, since a larger one would spill into the next byte.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

// A tool window that is open and shown until it is hidden.
class ShownWindow : public ToolWindow {
public:
    bool IsOpen() const override { return true; }
    bool IsVisible() const override { return visible; }
    // Returns whether the window was shown before the call, not whether it is now, as the Windows
    // call ShowWindow does. Any code other than kShowHide makes it visible.
    int32_t Show(int32_t showCode) override
    {
        const bool was = visible;
        visible = showCode != kShowHide;
        return was;
    }
    bool Enable(bool) override { return true; }
    void Close() override {}
    void Destroy() override {}
    bool visible = true;
};

class ProgramReset : public ProgramResetTest {
protected:
    // Every value the reset puts back, set to something else.
    void Dirty()
    {
        // Two vehicles with three data sets each, so that the reset has a car list to empty.
        BuildProject(2, 3, 2);
        g_strDocPath = m_dir.Wide("accident.pro");
        g_strProjectFileName = L"accident.pro";
        g_bModified = g_bDataModified = g_bBitmapsChanged = 1;
        g_bRurovFwdDlgOpen = 1;
        g_dSyncOffset = g_dSyncTimeShift = 3.0;
        // The global is the only holder of this array; the test later expects it to be null.
        g_pGroundMotion = new double[10000][3];
        g_strProjectComments = g_strPrintComment2 = g_strPrintDate = g_strProjectText = L"old";
        g_nMBPickState = 2;
        g_pMBSystem->m_SeatOffset[2] = 0.9;
        g_pMBSystem->m_nOccupantCar = 1;
        g_pMBSystem->m_dOccupantEndTime = g_pMBSystem->m_dOccupantStartTime = 4.0;
        g_pMBSystem->AddBody();
        g_pRasterImages->Append(std::make_unique<RasterImage>());
        g_bAutoSecondaryCollisions = 0;
        g_EndSim = 1;
        g_bSecCollAsPrimary = 0;
        g_bSecCollUseK = 1;
        g_SecCollK = 0.5;
        g_SecCollVSep = 9.0;
        g_bSimStopCriterion = 1;
        g_dWindTStart = 1.0;
        g_dWindTEnd = 2.0;
        g_vWindVel = Tensa::Vector3d(1, 2, 3);
        g_bAirDrag = 1;
        CRurovData impact;
        g_RurovList.SetRurov(1, &impact, 0);
        g_bContactEvenStep = 0;
        g_bMeshContact = 1;
        g_bRolloverContact = 1;
        g_LastRurovNo = 3;
        g_LastCalcRurovNo = 2;
        g_CurRurovNo = 3;
        g_EESInput1 = g_EESInput2 = 20.0;
        g_CoeffFriction = 0.2;
        g_dSimDirection = -1.0;
        g_ContactPlaneDir = Tensa::Vector2d(0.0, 1.0);
        g_NewImpactCalculated = g_bImpactDrag = g_bEditFollowPath = 1;
        g_ContactPlanePsi = 1.0;
        g_bCarDragPending = g_bSimStarted = g_bImpactDlgFromSim = 1;
        // The reset does not put this one back but takes the current step from it: g_dCurTimeStep
        // starts at 0.01 below and is expected to come out as 0.002.
        g_dTimeStep = 0.002;
        g_dCurTimeStep = 0.01;
        g_nRefreshSteps = 7;
        g_bSlopePolyMode = g_bFrictionPolyMode = 1;
        m_refresh.m_bShowInactiveCars = 0;
        m_refresh.m_bNoRedraw = 1;
        m_refresh.m_dTireMarkLimit = 0.5;
        // Three windows must become one. The first is given a command, an import mark and a drawn
        // line, so a reset that only cut the list to one entry would leave them behind and fail.
        g_DiaWindows.m_Windows.clear();
        for (int k = 0; k < 3; ++k) g_DiaWindows.m_Windows.push_back(std::make_unique<CDiaWindow>());
        g_DiaWindows.m_Windows[0]->m_nCommand = 12;
        g_DiaWindows.m_Windows[0]->m_bImported = 1;
        AddLine(*g_DiaWindows.m_Windows[0]->m_TimeDrawing, 3, 0.0f);
        m_app.m_strAppTitle = L"old";
        // Aims the drawing tools at another drawing than g_DxfDraw, so the check on the pointer
        // shows that the reset aims them back.
        g_DrawHandler.SetDxfPointer(&g_SlopePolygons);
        g_DrawHandler.SetCurrDrawAction(3);
        g_DrawHandler.SetActColor(5);
    }
};

// With no key stored, every setting has to come from its default. Just two keys in the checks
// below are written back; the others stay absent, which Stored() reports as "(none)" and so keeps
// apart from a key with empty text.
TEST_F(ProgramReset, EmptyProfileGivesTheDefaultsAndWritesTwoBack)
{
    // These four start at something other than their defaults, otherwise the checks would pass
    // even if the reset left them alone.
    g_bSaveEveryStep = 1;
    g_bShowEllipsoids = 0;
    g_bUndoOn = 0;
    g_UndoRedo.m_nDepth = 3;
    InitProgramState(1, 0);

    EXPECT_EQ(g_bSaveEveryStep, 0);
    EXPECT_EQ(g_bShowEllipsoids, 1);
    EXPECT_EQ(m_refresh.m_dImpFactor, 10.0);
    EXPECT_EQ(g_dMaxSimTime, 5.0);
    EXPECT_EQ(g_LinBrakeLag, 0);
    EXPECT_EQ(g_nMabaMode, 0);
    EXPECT_EQ(g_RurovDuration, 0.05);
    EXPECT_EQ(g_bUndoOn, 1);
    EXPECT_EQ(g_UndoRedo.m_nDepth, 10);
    // A first run stops where the vehicles meet.
    EXPECT_EQ(g_bCollisionDetection, 1);
    EXPECT_EQ(Stored(L"PARAMETERS", L"SAVEINTEGRSTEP"), L"0");
    // The number 0.05 is stored with six decimals, which is why the text is longer than the value.
    EXPECT_EQ(Stored(L"IMPACT", L"CRASHDURATION"), L"0.050000");
    for (const wchar_t* key : {L"ROLLOVERDETECTION", L"MAXSIMTIME", L"LINBRAKELAG", L"UNDO_ON", L"UNDO_STEPS"}) {
        SCOPED_TRACE(fw::ToUtf8(key));
        EXPECT_EQ(Stored(L"PARAMETERS", key), L"(none)");
    }
    EXPECT_EQ(Stored(L"MABA", L"MABAVER"), L"(none)");
    EXPECT_EQ(Stored(L"REFRESH", L"IMPFACTOR"), L"(none)");
}

// Values are passed through without an upper limit: 120.5 for the run time and 500 undo steps
// arrive unchanged. The crash duration, which does have a limit, has its own test.
TEST_F(ProgramReset, StoredValuesAreTakenAsTheyAre)
{
    m_profile.WriteString(L"PARAMETERS", L"SAVEINTEGRSTEP", L"1");
    // This key feeds g_bShowEllipsoids, despite the different name: 0 here is the 0 expected
    // there.
    m_profile.WriteString(L"PARAMETERS", L"ROLLOVERDETECTION", L"0");
    m_profile.WriteString(L"PARAMETERS", L"MAXSIMTIME", L"120.5");
    m_profile.WriteString(L"PARAMETERS", L"LINBRAKELAG", L"1");
    m_profile.WriteString(L"MABA", L"MABAVER", L"2");
    m_profile.WriteString(L"REFRESH", L"IMPFACTOR", L"2.5");
    m_profile.WriteString(L"PARAMETERS", L"UNDO_ON", L"0");
    m_profile.WriteString(L"PARAMETERS", L"UNDO_STEPS", L"500");
    m_profile.WriteString(L"PARAMETERS", L"CRASHDETECT", L"0");
    // A later reset takes the stored CRASHDETECT of 0, while the first run above, with no key
    // stored, ended with collision detection on.
    InitProgramState(0, 0);

    EXPECT_EQ(g_bSaveEveryStep, 1);
    EXPECT_EQ(Stored(L"PARAMETERS", L"SAVEINTEGRSTEP"), L"1");
    EXPECT_EQ(g_bShowEllipsoids, 0);
    EXPECT_EQ(g_dMaxSimTime, 120.5);
    EXPECT_EQ(g_LinBrakeLag, 1);
    EXPECT_EQ(g_nMabaMode, 2);
    EXPECT_EQ(m_refresh.m_dImpFactor, 2.5);
    EXPECT_EQ(g_bUndoOn, 0);
    EXPECT_EQ(g_UndoRedo.m_nDepth, 500);
    EXPECT_EQ(g_bCollisionDetection, 0);
}

// Values below 0.001 are raised to it, so 0.0005, 0 and -1 all give 0.001, and 0.12 passes
// unchanged. Text that reads as NaN takes the default 0.05 instead: a NaN compares false with
// everything, so a plain lower-bound comparison would let it through.
TEST_F(ProgramReset, CrashDurationHasALowerBoundThatIsWrittenBack)
{
    struct Case {
        const wchar_t* stored;
        double value;
        const wchar_t* written;
    } cases[] = {
        {L"0.0005", 0.001, L"0.001000"}, {L"0", 0.001, L"0.001000"},  {L"0.001", 0.001, L"0.001000"},
        {L"-1", 0.001, L"0.001000"},     {L"nan", 0.05, L"0.050000"}, {L"0.12", 0.12, L"0.120000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.stored));
        // The key has to be set anew in each round, because the reset of the round before has
        // written its own result over it.
        m_profile.WriteString(L"IMPACT", L"CRASHDURATION", c.stored);
        InitProgramState(0, 0);
        EXPECT_EQ(g_RurovDuration, c.value);
        EXPECT_EQ(Stored(L"IMPACT", L"CRASHDURATION"), c.written);
    }
}

// Unlike the crash duration, the default replaces the value only in memory; the profile keeps its
// "nan" and the next reset has to reject it again.
TEST_F(ProgramReset, RunTimeThatIsNotANumberTakesTheDefault)
{
    m_profile.WriteString(L"PARAMETERS", L"MAXSIMTIME", L"nan");
    InitProgramState(0, 0);
    EXPECT_EQ(g_dMaxSimTime, 5.0);
    EXPECT_EQ(Stored(L"PARAMETERS", L"MAXSIMTIME"), L"nan");
}

TEST_F(ProgramReset, DirtyStateComesBackAsAnEmptyProject)
{
    Dirty();
    ShownWindow sideView;
    // Declared after the window it points to, so it is destroyed first: locals go in reverse
    // order.
    ToolWindowRegistration registered(ToolSlot::SideViewWnd, &sideView);
    InitProgramState(0, 0);

    EXPECT_FALSE(sideView.visible);
    EXPECT_EQ(m_app.m_strAppTitle, L"Colvex");
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &g_DxfDraw);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 12);
    EXPECT_EQ(g_DrawHandler.GetActColor(), 0u);

    // The vehicles were the application's own list's.
    EXPECT_EQ(g_pCarList, &m_app.m_CarList);
    EXPECT_EQ(g_nCars, 0);
    EXPECT_EQ(ListedCarCount(), 0);
    for (int32_t changed : g_bCarChanged) EXPECT_EQ(changed, 0);
    EXPECT_TRUE(g_DxfDraw.IsEmpty());
    EXPECT_EQ(g_pRasterImages->GetCount(), 0);
    EXPECT_EQ(g_RurovList.GetCount(), 0);
    EXPECT_TRUE(g_pMBSystem->m_Bodies.empty());
    // Stops the test here if the count is wrong, since the next lines index the first window.
    ASSERT_EQ(g_DiaWindows.m_Windows.size(), 1u);
    EXPECT_EQ(g_DiaWindows.m_Windows[0]->m_nCommand, 341);
    EXPECT_EQ(g_DiaWindows.m_Windows[0]->m_bImported, 0);
    EXPECT_TRUE(g_DiaWindows.m_Windows[0]->m_TimeDrawing->IsEmpty());
    EXPECT_EQ(g_pGroundMotion, nullptr);
    EXPECT_EQ(g_strDocPath, L"");
    EXPECT_EQ(g_strProjectFileName, L"");
    for (const std::wstring* text :
         {&g_strProjectComments, &g_strPrintTitle, &g_strPrintComment2, &g_strPrintDate, &g_strProjectText})
        EXPECT_EQ(*text, L"");
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(g_bDataModified, 0);
    EXPECT_EQ(g_bBitmapsChanged, 0);
    EXPECT_EQ(g_bRurovFwdDlgOpen, 0);
    EXPECT_EQ(g_dSyncOffset, 0.0);
    EXPECT_EQ(g_dSyncTimeShift, 0.0);
    EXPECT_EQ(g_nMBPickState, 0);
    // Vehicles are numbered from 0, so 0 would name the first one; -1 stands for none.
    EXPECT_EQ(g_pMBSystem->m_nOccupantCar, -1);
    EXPECT_EQ(g_pMBSystem->m_SeatOffset[0], 2.0);
    EXPECT_EQ(g_pMBSystem->m_SeatOffset[1], 0.375);
    EXPECT_EQ(g_pMBSystem->m_SeatOffset[2], 0.4);
    EXPECT_EQ(g_pMBSystem->m_dOccupantEndTime, 0.0);
    EXPECT_EQ(g_pMBSystem->m_dOccupantStartTime, 0.0);

    EXPECT_EQ(g_bAutoSecondaryCollisions, 1);
    EXPECT_EQ(g_EndSim, 0);
    EXPECT_EQ(g_bSecCollAsPrimary, 1);
    EXPECT_EQ(g_bSecCollUseK, 0);
    EXPECT_EQ(g_SecCollK, 0.1);
    // The limit is 5 divided by 3.6, the factor between km/h and m/s. The written-out literal and
    // the quotient must be the same double.
    EXPECT_EQ(g_SecCollVSep, 1.3888888888888888);
    EXPECT_EQ(g_SecCollVSep, 5.0 / 3.6);
    EXPECT_EQ(g_bSimStopCriterion, 0);
    EXPECT_EQ(g_dWindTStart, 10.0);
    EXPECT_EQ(g_dWindTEnd, 999.0);
    EXPECT_EQ(g_vWindVel, Tensa::Vector3d(0, 0, 0));
    EXPECT_EQ(g_bAirDrag, 0);
    EXPECT_EQ(g_bContactEvenStep, 1);
    EXPECT_EQ(g_bMeshContact, 0);
    EXPECT_EQ(g_bRolloverContact, 0);

    EXPECT_EQ(g_LastRurovNo, 0);
    EXPECT_EQ(g_LastCalcRurovNo, -1);
    EXPECT_EQ(g_CurRurovNo, 0);
    EXPECT_EQ(g_RurovCar1, -1);
    EXPECT_EQ(g_RurovCar2, -1);
    EXPECT_EQ(g_EESInput1, 0.0);
    EXPECT_EQ(g_EESInput2, 0.0);
    EXPECT_EQ(g_CoeffRest, 0.1);
    EXPECT_EQ(g_CoeffFriction, 0.6);
    EXPECT_EQ(g_dSimDirection, 1.0);
    // The default direction has length 100, so code that reads it must not take it for a unit
    // vector.
    EXPECT_EQ(g_ContactPlaneDir, Tensa::Vector2d(100.0, 0.0));
    EXPECT_EQ(g_NewImpactCalculated, 0);
    EXPECT_EQ(g_bImpactDrag, 0);
    EXPECT_EQ(g_bEditFollowPath, 0);
    EXPECT_EQ(g_ImpactPoint, Tensa::Vector3d(0, 0, 0));
    EXPECT_EQ(g_ContactPlanePsi, 0.0);
    EXPECT_EQ(g_bCarDragPending, 0);
    EXPECT_EQ(g_bSimStarted, 0);
    EXPECT_EQ(g_bImpactDlgFromSim, 0);
    // This is the 0.002 that Dirty() put into g_dTimeStep, not a constant of the reset.
    EXPECT_EQ(g_dCurTimeStep, 0.002);
    EXPECT_EQ(g_nRefreshSteps, 3);
    EXPECT_EQ(g_bSlopePolyMode, 0);
    EXPECT_EQ(g_bFrictionPolyMode, 0);
    EXPECT_EQ(m_refresh.m_bShowInactiveCars, 1);
    EXPECT_EQ(m_refresh.m_bNoRedraw, 0);
    EXPECT_EQ(m_refresh.m_dTireMarkLimit, 0.95);

    EXPECT_EQ(m_links.Count(L"side view"), 1u);
    // The side view gets the length factor of the current unit system; the grid test below follows
    // it through a change of units.
    EXPECT_EQ(m_links.sideViewLength, g_m2Ft);
    EXPECT_EQ(m_links.Count(L"view 3D"), 1u);
    EXPECT_EQ(m_links.Count(L"fe model"), 1u);
    // At the start of the reset, and again once the project's name is gone.
    EXPECT_EQ(m_host.Count(L"title"), 2u);
    EXPECT_EQ(m_host.Count(L"refresh sequences"), 1u);
    // Dirty() marked the project as modified, yet no question appears: the reset discards without
    // asking, so whoever calls it must have settled that beforehand, as NewProject() does.
    EXPECT_TRUE(m_messages.service.shown.empty());
    // The step length is a global that outlives the test and the reset leaves it as it is, so the
    // 0.002 from Dirty() is replaced by hand.
    g_dTimeStep = 0.005;
}

// Opening runs the reset through the host while the vehicles of the last round are still listed.
// They have to be gone before the file is read, or the second round would end with more than two.
// The data set count shows that each vehicle is also read in full.
TEST_F(ProgramReset, AProjectOpenedWhileItsVehiclesAreLoadedOpensAgain)
{
    BuildProject(2, 3, 1);
    const std::wstring path = Saved("two.pro");
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(ProjectFileOp(nullptr, PROJ_OPEN, path), 1);
        EXPECT_TRUE(m_messages.service.shown.empty());
        EXPECT_EQ(g_nCars, 2);
        // The list must hold two entries before GetCar(1), the second vehicle, is used.
        ASSERT_EQ(m_app.m_CarList.GetCount(), 2);
        EXPECT_EQ(m_app.m_CarList.GetCar(1)->m_strName, L"Vehicle 2");
        EXPECT_EQ(m_app.m_CarList.GetCar(1)->GetDataSetCount(), 3u);
    }
}

// Going back to an undo snapshot reloads the project through the same reset, but the replay has to
// survive it. Each other operation in the table, and a reset with operation 0, clears it once.
TEST_F(ProgramReset, UndoSnapshotKeepsTheOccupantReplay)
{
    const struct {
        int32_t op;
        size_t cleared;
    } cases[] = {{0, 1}, {PROJ_OPEN, 1}, {PROJ_OPENRECOVER, 1}, {PROJ_OPENSNAPSHOT, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // The recorder only appends, so without this the counts of earlier rounds would add up.
        m_links.calls.clear();
        InitProgramState(0, c.op);
        EXPECT_EQ(m_links.Count(L"occupant replay"), c.cleared);
    }
}

// The 200 curve colours repeat the front colours of the 32 vehicle slots: entry 33 is slot 1 and
// entry 199 is slot 7, as 199 = 6 * 32 + 7.
TEST_F(ProgramReset, CurveColoursAreTheSlotsFrontColoursReadAgain)
{
    InitProgramState(1, 0);
    EXPECT_EQ(m_refresh.m_CurveColors[33], 0xFF0000u);  // slot 1 "  0   0 255"
    EXPECT_EQ(m_refresh.m_CurveColors[199], 0xFF8000u); // slot 7 "  0 128 255"
    EXPECT_EQ(m_refresh.m_CurveColors[0], Rgb(255, 0, 0));
    for (int i = 0; i < 200; ++i) ASSERT_EQ(m_refresh.m_CurveColors[i], g_Cars[i % 32].m_Colors[0]) << i;

    // Every reset reads the slots' colours from the profile again.
    m_profile.WriteString(L"KFZ", L"KFZ2VORD", L"1 2 3");
    // The keys count from 1 and the slots from 0, so KFZ2VORD belongs to slot 1. Entries 1 and 33
    // both follow it, which shows that the curve colours are copied after the slots have been
    // read.
    InitProgramState(0, 0);
    EXPECT_EQ(g_Cars[1].m_Colors[0], Rgb(1, 2, 3));
    EXPECT_EQ(m_refresh.m_CurveColors[33], Rgb(1, 2, 3));
    EXPECT_EQ(m_refresh.m_CurveColors[1], Rgb(1, 2, 3));
}

TEST_F(ProgramReset, DriverSettingsReachEverySlotEachTimeTheRulesOnlyAnEmptyBase)
{
    // The rule count at the end means something only if the base starts empty.
    ASSERT_EQ(m_app.m_DriverRules.GetNrOfRules(), 0);
    // The model goes from 2 to 0 and back to 2 with a new gain each time, so a setting applied
    // only once, or only to a nonzero model, would be noticed.
    for (const auto& [model, gain] : {std::pair{2, L"12.5"}, {0, L"7"}, {2, L"40"}}) {
        SCOPED_TRACE(testing::Message() << model << " " << std::wstring(gain));
        m_profile.WriteInt(L"DRIVERMODEL", L"DRIVERMODEL", model);
        m_profile.WriteString(L"DRIVERMODEL", L"P_DIST", gain);
        InitProgramState(0, 0);
        for (int i = 0; i < kDriverModelSlots; ++i) {
            ASSERT_EQ(g_Cars[i].m_nDriverModel, model) << "slot " << i;
            // P_DIST goes to the first coefficient of the second PID entry. The three gains have
            // exact binary values, so comparing for equality is sound.
            ASSERT_EQ(g_Cars[i].m_PID[1].coeff[0], std::stod(gain)) << "slot " << i;
        }
    }
    // Three resets above and seven here make ten, after which the base must hold ten rules.
    for (int n = 3; n < 10; ++n) InitProgramState(0, 0);
    EXPECT_EQ(m_app.m_DriverRules.GetNrOfRules(), 10);
}

TEST_F(ProgramReset, StartUpBlockRunsOnlyAtTheFirstReset)
{
    // The later reset comes first and must leave the values below alone; the first-run reset then
    // has to replace them. They are set again in each round so that both start alike.
    for (int16_t first : {0, 1}) {
        SCOPED_TRACE(first);
        g_nWheelForceFlags = 5;
        g_bDiagramGrid = 0;
        g_bDefaultBodyStyle = 0;
        m_refresh.m_bShowGrid = 1;
        m_refresh.m_nGridMode = 2;
        g_Cars[3].m_Colors[3] = 77;
        InitProgramState(first, 0);
        // The flags are assigned, not merged: 5 combined with 0x8002 would give 0x8007.
        EXPECT_EQ(g_nWheelForceFlags, first ? 0x8002 : 5);
        EXPECT_EQ(g_bDiagramGrid, first ? 1 : 0);
        EXPECT_EQ(m_refresh.m_bShowGrid, first ? 0 : 1);
        // The first run clears colour 3 of the slot to 0, while a later reset keeps it at 77,
        // although it reads colour 0 of each slot again.
        EXPECT_EQ(g_Cars[3].m_Colors[3], first ? 0u : 77u);
    }
}

TEST_F(ProgramReset, GridFollowsTheUnitSystem)
{
    // The reset reads the unit system from the profile again.
    for (int unit : {1, 0}) {
        SCOPED_TRACE(unit);
        m_profile.WriteInt(L"PARAMETERS", L"UNITWAY", unit);
        InitProgramState(0, 0);
        // With feet the grid is 5 ft, which is 5 * 0.3048 = 1.524 m, so the size stays in metres
        // in both systems.
        EXPECT_EQ(m_refresh.m_dGridSize, unit == 1 ? 1.524 : 1.0);
        // Compared with a tolerance, as the factor may be computed in another way than the
        // quotient here. Metric units come last in the loop, so that is what the globals hold
        // afterwards.
        EXPECT_NEAR(m_links.sideViewLength, unit == 1 ? 1.0 / 0.3048 : 1.0, 1e-12); // metres to feet
    }
}

class RecoveryOffer : public ProgramReset {
protected:
    // A recovery copy of a project that is no longer open.
    void LeaveRecoveryCopy()
    {
        // The order matters: the copy is written from the project in memory, so the project can be
        // emptied only after that.
        BuildProject(2, 3, 1);
        g_strPrintTitle = L"Recovered";
        WriteRecoverFile();
        ResetProject();
        // With the title emptied, "Recovered" can later come only from the copy.
        g_strPrintTitle.clear();
        // Stands for what CheckRecoveryAtStart() sets after a run without a clean end.
        g_bRecoverPending = 1;
    }
};

// Answering Yes opens the copy from inside the first reset, and that open runs InitProgramState a
// second time through the host. The single message shows that the inner reset does not make the
// offer again.
TEST_F(RecoveryOffer, YesOpensTheCopyAsAChangedProjectWithoutName)
{
    LeaveRecoveryCopy();
    m_messages.service.answers = {fw::IDYES};
    InitProgramState(1, 0);

    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    const fw::MessageRecord& question = m_messages.service.shown[0];
    EXPECT_EQ(question.text, LoadAppString(5020));
    // If the string were missing, both sides of the comparison above could be empty and still
    // match.
    EXPECT_FALSE(question.text.empty());
    EXPECT_EQ(question.caption, L"");
    EXPECT_EQ(question.type, fw::MB_YESNO | fw::MB_ICONQUESTION);
    EXPECT_EQ(question.owner, g_hwndView);
    ASSERT_EQ(m_host.resets.size(), 1u); // the open's own reset
    EXPECT_EQ(m_host.resets[0], (std::pair<int32_t, int32_t>{0, PROJ_OPENRECOVER}));
    EXPECT_EQ(g_strPrintTitle, L"Recovered");
    EXPECT_EQ(g_nCars, 2);
    // The recovery file must not become the project's own path, so the project comes back without
    // a name.
    EXPECT_EQ(g_strDocPath, L"");
    EXPECT_EQ(g_bRecoverPending, 0);
    // The recovered state is marked as modified, which is what makes NewProject() ask below.
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(m_host.Count(L"invalidate"), 2u);

    // The recovered project is not dropped without a question.
    m_messages.service.shown.clear();
    m_messages.service.answers = {fw::IDCANCEL};
    // Bit 0x10 alone is enough for the save question to appear; the recovery offer depends on bit
    // 0x8, as the next test shows.
    g_nMessageLevel = 0x10;
    // Cancel makes NewProject() return 0 and keeps both vehicles.
    EXPECT_EQ(NewProject(), 0);
    ASSERT_EQ(m_messages.service.shown.size(), 1u);
    EXPECT_EQ(m_messages.service.shown[0].text, LoadAppString(1170));
    EXPECT_EQ(g_nCars, 2);
}

// Clearing bit 0x8 of the message level silences the offer, and silence counts as No: the Yes held
// ready in that case is never asked for. In both cases the pending mark is taken down.
TEST_F(RecoveryOffer, NoOrASilencedOfferOpensNothingAndIsNotMadeAgain)
{
    const struct {
        const char* label;
        int32_t messageLevel;
        int answer;
        size_t asked;
    } cases[] = {
        {"No", 0xFFFF, fw::IDNO, 1},
        {"offers not shown", 0xFFFF & ~0x8, fw::IDYES, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Needed in each round, since the round before has cleared the pending mark.
        LeaveRecoveryCopy();
        m_messages.service.shown.clear();
        m_host.resets.clear();
        g_nMessageLevel = c.messageLevel;
        m_messages.service.answers = {c.answer};
        InitProgramState(1, 0);
        EXPECT_EQ(m_messages.service.shown.size(), c.asked);
        EXPECT_TRUE(m_host.resets.empty());
        EXPECT_EQ(g_nCars, 0);
        EXPECT_EQ(g_strPrintTitle, L"");
        EXPECT_EQ(g_bRecoverPending, 0);
        EXPECT_EQ(g_bModified, 0);

        // A further reset must not ask, so the number of messages stays what it was.
        InitProgramState(0, 0);
        EXPECT_EQ(m_messages.service.shown.size(), c.asked);
    }
}

// The project in memory is empty by now, so an autosave before the answer would overwrite the only
// copy of the lost work.
TEST_F(RecoveryOffer, PendingOfferHoldsBackTheAutosaveUntilAnswered)
{
    LeaveRecoveryCopy();
    const std::string copy = test_support::ReadFile(fw::ToUtf8(RecoveryFilePath()));
    // Ten minutes on from 0 with an interval of 1, a save would be due; only the pending offer
    // stops it.
    m_clock.clock.now.minute = 10;
    AutoSaveTick();
    EXPECT_EQ(test_support::ReadFile(fw::ToUtf8(RecoveryFilePath())), copy);

    m_messages.service.answers = {fw::IDNO};
    InitProgramState(1, 0);
    // The held-back tick has already taken minute 10 as its last, so the clock must move once more
    // for the next save to be due.
    m_clock.clock.now.minute = 11;
    AutoSaveTick();
    EXPECT_NE(test_support::ReadFile(fw::ToUtf8(RecoveryFilePath())), copy);
}

// A renderable that only names its technique.
struct QueuedThing : dx::Renderable {
    explicit QueuedThing(dx::Technique* t) : technique(t) {}
    dx::Technique* GetTechnique() override { return technique; }
    void GetRenderOperation(dx::RenderOperation&) override {}
    float GetSquaredViewDepth(dx::Camera&) override { return 0; }
    dx::Technique* technique;
};

TEST_F(ProgramReset, TheProgramsLinksEmptyTheRenderQueue)
{
    ASSERT_NE(g_pRenderQueue, nullptr) << "the application's root owns the queue";
    // The reference held here keeps the material, and with it the technique that the queued object
    // points to, alive for the whole test.
    util::ref_ptr<dx::Material> material = new dx::Material(dx::NameKey("queued"));
    dx::Technique* technique = material->CreateTechnique();
    technique->CreatePass();
    QueuedThing thing(technique);
    // Two entries under groups 200 and 0. After the reset group 200 must be gone, while group 0
    // stays in the queue without content.
    g_pRenderQueue->AddRenderable(&thing, 200, 500);
    g_pRenderQueue->AddRenderable(&thing, 0, 600);

    // The recording links would only note the calls, so the program's own links do the work here.
    // The recorder goes back in before the checks, as a failed ASSERT would leave the test at
    // once.
    SetProgramResetLinks(&ProgramLinks());
    InitProgramState(0, 0);
    SetProgramResetLinks(&m_links);
    ASSERT_EQ(g_pRenderQueue->GetGroups().size(), 1u);
    EXPECT_EQ(g_pRenderQueue->GetGroups().begin()->first, 0);
    EXPECT_TRUE(g_pRenderQueue->GetGroup(0)->GetPriorityGroups().empty());
}

// Counts the textures it hands out and gets back.
class CountingDevice : public Zeichna::CDXRenderDevice {
public:
    struct Plain : Zeichna::CDXTexture {
        IDirect3DBaseTexture9* GetD3DTexture() override { return nullptr; }
    };
    Zeichna::CDXMesh* CreateMesh(const std::wstring&, const std::wstring&) override { return nullptr; }
    void ReleaseMesh(Zeichna::CDXMesh*) override {}
    HDIB LoadPicture(std::wstring&, bool) override { return nullptr; }
    Zeichna::CDXTexture* CreateTextureFromDIB(HDIB, bool, const gdi::ColorMatrix*, int32_t) override { return nullptr; }
    // Only textures from a file are made and counted; the other ways to create something return
    // null. The object belongs to the caller until it comes back through ReleaseTexture, which
    // deletes it.
    Zeichna::CDXTexture* CreateTextureFromFile(const std::wstring&) override
    {
        ++made;
        return new Plain;
    }
    void ReleaseTexture(Zeichna::CDXTexture* texture) override
    {
        ++released;
        delete texture;
    }
    int made = 0, released = 0;
};

TEST_F(ProgramReset, TheProgramsLinksGiveTheDrawingsTexturesBack)
{
    // Never handed to the texture manager: constructing it is enough for textures to come from it.
    // It must exist before the first texture is requested, and being declared first it is
    // destroyed last, after the entry and the clean-up object.
    CountingDevice device;
    Zeichna::CTextureManager& textures = g_DxfDraw.GetTextures();
    const int index = textures.AddBitmap(L"ground.bmp", true);
    ASSERT_GE(index, 0);
    // The list does not hold its entries; their users do.
    const util::ref_ptr<Zeichna::CTextureEntry> entry = textures.GetTextureEntry(uint64_t(index));
    struct Unlist {
        Zeichna::CTextureManager& textures;
        ~Unlist() { textures.FreeAll(); }
    } unlist{textures};
    // The texture is made on this first request. Without it the device would have nothing to get
    // back.
    ASSERT_NE(entry->GetDXTexture(), nullptr);
    int windowTextures = 0;
    // The callback refers to a local variable, while the links object outlives the test, so it is
    // taken out again right after the call.
    ProgramLinks().view3DTextures = [&] { ++windowTextures; };
    ProgramLinks().ReleaseDeviceTextures3D();
    ProgramLinks().view3DTextures = nullptr;
    EXPECT_EQ(device.made, 1);
    EXPECT_EQ(device.released, 1);
    EXPECT_EQ(windowTextures, 1);
}

} // namespace

// A new or opened project starts without the finite-element model of the one before.
TEST_F(ProgramResetTest, ANewProjectLeavesNoFiniteElementModel)
{
    test_support::TempFolder folder;
    folder.Write("plate.in", elastra_test::kPlate);
    CFEData doc;
    // The links now refer to a local object, so they must be removed before it goes out of scope.
    InstallFEDataLinks(doc);
    // The recorder's ClearFEModel() only notes the call and would leave the model loaded.
    SetProgramResetLinks(&ProgramLinks());
    doc.LoadModel(folder.Wide("plate.in"));
    // Shows that the plate was read, otherwise the null check after the reset would prove nothing.
    ASSERT_NE(doc.Model(), nullptr);
    InitProgramState(0, 0);
    EXPECT_EQ(doc.Model(), nullptr);
    SetProgramResetLinks(&m_links);
    RemoveFEDataLinks(doc);
}
