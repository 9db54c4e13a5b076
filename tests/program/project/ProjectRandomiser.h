/*
 * Fills the project's global state for tests and takes it down again. The fixture's constructor
 * installs a profile, a sky path and a scripted file dialog and clears the globals, and its
 * destructor undoes this in an order that matters. In between, the fillers write straight into the
 * global vehicles, lists and settings. Two of them can build their own project first, while the
 * other two work on the vehicles that already exist. Version-dependent fields are filled only from
 * the version that holds them. Two fixed-seed generators belong to the fixture; the other fillers
 * draw from one the caller passes in.
 */
#pragma once
// A project filled with random values in every section and chunk the file
// holds, only values that an open keeps; each group's filler on its own or all
// of them over one project.
#include "tests/program/project/ProjectFileSupport.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/model/vehicledata/SideViewValues.h"
#include "program/core/AxleLoads.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/RurovList.h"
#include "program/model/collision/WizardPages.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/model/kinematics/KinematicsSettings.h"
#include "program/model/multibody/MBSystem.h"
#include "program/project/LegacyVehicleRecord.h"
#include "program/project/ProjectDrawing.h"
#include "program/project/ProjectSections.h"
#include "program/project/ProjectSettingsChunks.h"
#include "program/windows/view3d/View3DRecord.h"
#include "program/core/RasterImages.h"
#include "program/project/diagrams/ValuesWnd.h"
#include "program/model/terrain/SlopePolygon.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicledata/TireContactParams.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Bytes.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "zeichna/survey/DxfTrafficLight.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <type_traits>

// Answers the open-file dialog with a path, or cancels it; counts its calls.
class RecordingFileDialog : public FileDialogService {
public:
    // Counts the call before it looks at the answer, so a cancelled dialog is counted too. On
    // cancel the caller's string stays untouched. The check on setup.open does not stop the call:
    // a save dialog marks the test as failed and is still answered.
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        ++shown;
        EXPECT_TRUE(setup.open);
        if (answer.empty()) return false;
        chosen = answer;
        return true;
    }
    // Calls since construction. Nothing here sets it back, so a test that looks at one step
    // compares against the count it saw before.
    int shown = 0;
    std::wstring answer;
};

// Where two files part, or npos when they are equal.
inline size_t FirstDifference(const std::string& a, const std::string& b)
{
    // The form with four iterators stops at the end of the shorter string, so strings of unequal
    // length are fine.
    const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    // Equal only if both iterators reached their end. For "abc" and "abcd" the first does and the
    // second does not, so the result is 3, the length of the shorter one.
    return diff.first == a.end() && diff.second == b.end() ? std::string::npos : size_t(diff.first - a.begin());
}

// Each test gets its own instance, but the state it fills is global. Two tests stay independent
// only because the resets run both before and after each of them.
class RandomProjectTest : public ProjectFileTest {
protected:
    // The call in the initialiser list comes before the resets in the body, so whatever it keeps
    // is taken from the state before this fixture touches it. The callable it returns is run last
    // in the destructor.
    RandomProjectTest() : m_restoreSections(KeepProjectSectionsAState())
    {
        fw::SetAppProfile(&m_profile);
        ResetSections();
        // Comes before ResetGlobals, which clears the sky path through g_pSkyTexturePath and skips
        // that step while the pointer is null.
        InitSkyTexturePath(m_skyStorage);
        ResetGlobals();
        SetFileDialogService(&m_dialog);
    }
    // The body runs while the members are still alive. The dialog and the profile are therefore
    // unhooked here; left registered, the global pointers would outlive the objects they point to.
    ~RandomProjectTest() override
    {
        SetFileDialogService(nullptr);
        // Has to precede the release below, because it still writes to the string behind
        // g_pSkyTexturePath.
        ResetGlobals();
        ReleaseSkyTexturePath(g_pSkyTexturePath);
        ResetSections();
        fw::SetAppProfile(nullptr);
        // Last, so that no reset above overwrites what it puts back.
        m_restoreSections();
    }

    // Opens the bytes as a damaged file: result 2, message 1117 last and the
    // project exactly as `reset` fingerprinted it.
    void ExpectOpenRefused(const std::string& bytes, const std::string& reset)
    {
        // Drops messages from earlier steps, so the check on the last message can only see what
        // this open reported.
        m_messages.service.shown.clear();
        Write("damaged.pro", bytes);
        EXPECT_EQ(OpenProject(Path("damaged.pro")), 2);
        // A fatal check, as back() on an empty list is undefined. It leaves this helper at once,
        // so the fingerprint is not compared when no message came; the calling test itself goes
        // on.
        ASSERT_FALSE(Shown().empty());
        EXPECT_EQ(Shown().back(), Text(kStrProReadFailed));
        // Compared inside EXPECT_TRUE, so a failure prints the short text and not two whole
        // fingerprints.
        EXPECT_TRUE(Fingerprint() == reset) << "the failed open left state behind";
    }

    // What the dispatcher's reset leaves of the globals these sections hold.
    static void ResetSections()
    {
        *g_pMBSystem = CMBSystem();
        // Destroys the windows as well, since the vector owns them through unique pointers.
        g_DiaWindows.m_Windows.clear();
        SetSideViewValues(SideViewValues());
        The3DViewRecord() = CView3DRecord();
        g_pRasterImages->RemoveAll();
        g_strPrintDate.clear();
        g_strProjectText.clear();
        g_KinPedData = KinPedData();
        g_Optimizer.ClearResults();
        // FillSectionsB1 writes 0.002 here and 0.125 to g_RurovDuration, both different from the
        // values set below. A reopened project that still shows 0.005 or 0.05 therefore did not
        // get its value from the file.
        g_dTimeStep = 0.005;
        g_dMabaMaxDisp = 0.25;
        g_RurovDuration = 0.05;
        g_bShowEllipsoids = 0;
    }

    // Static and free of random draws, so it can run at any point between the constructor and the
    // destructor without shifting the values a later filler produces.
    static void ResetGlobals()
    {
        g_ImpactParams.Reset();
        g_TireContactParams.Reset();
        g_TireContactParams.photo.Clear();
        g_bSimStopCriterion = g_bSaveEveryStep = 0;
        g_dMaxSimTime = 0;
        g_bRolloverContact = g_bMeshContact = g_bCollisionDetection = g_bRurovDetectTrailer = 0;
        // The path exists only between InitSkyTexturePath and ReleaseSkyTexturePath; a null
        // pointer means there is no string to clear.
        if (g_pSkyTexturePath) g_pSkyTexturePath->clear();
    }

    // A number on a grid of 1/64 that survives scaling by 100 or 1000 and back.
    double Real(double lo, double hi)
    {
        // Scales by 64, rounds and scales back: 0.3 becomes 19.2, then 19, then 0.296875. A 64th
        // is exact in binary, so the value carries no rounding error of its own. Rounding also
        // means that both ends can occur, for example exactly 0 and exactly 1 for Real(0, 1).
        return std::round(std::uniform_real_distribution<double>(lo, hi)(m_rng) * 64.0) / 64.0;
    }
    // Both bounds are included, so Int(0, 1) gives a flag and Int(0, 15) any four-bit value.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // Adds one area with random corners to the list. The list keeps the polygon, and the pointer
    // is used only to fill it in. The corners are independent draws, so the outline may cross
    // itself.
    void AddPolygon(SlopePolygonList& list, double mu, double tilt, int points, bool repeatFirst)
    {
        // A unit vector leaning by tilt from the vertical towards x: tilt 0 gives (0, 0, 1), tilt
        // 0.125 about (0.125, 0, 0.992). It is derived from the same angle that is passed to
        // AddPolygon, so the two agree.
        const Tensa::Vector3d normal(std::sin(tilt), 0.0, std::cos(tilt));
        SlopePolygon* p = list.AddPolygon(mu, tilt, 0.0, normal, Real(-2, 2));
        for (int k = 0; k < points; ++k) p->AddPoint(Real(-50, 50), Real(-50, 50));
        // Repeats the first corner exactly, giving a closed outline with one point more than asked
        // for.
        if (repeatFirst) p->AddPoint(p->GetOutline()[0].x, p->GetOutline()[0].y);
        p->SetGroupNr(static_cast<uint16_t>(Int(1, 3000)));
        // The random part moves the style at most 255 above kStyleFilledPolygon.
        p->SetStyle(static_cast<uint16_t>(SlopePolygon::kStyleFilledPolygon + Int(0, 255)));
        // Limited to 24 bits, so the top byte of the colour is zero. Line and fill share the one
        // value.
        const uint32_t rgb = static_cast<uint32_t>(Int(0, 0xFFFFFF));
        p->SetColor(rgb);
        p->SetFillColor(rgb);
        p->SetFillStyle(static_cast<uint16_t>(Int(0, 7)));
    }

    // Random values in everything these sections store, only values that
    // an open keeps.
    void RandomiseSectionsA()
    {
        // Builds no project itself, so the vehicles must exist beforehand. The loop follows
        // g_nCars, but the code after it reads a position of vehicle 1, so at least two vehicles
        // are needed.
        for (int i = 0; i < g_nCars; ++i) {
            CCar& c = g_Cars[i];
            const int32_t id = i;
            // Vehicles 0 to 3 keep what they already have in these fields; only those from index 4
            // on get random values here. A project of four or fewer never enters this branch.
            if (i >= 4) {
                // The letter outside ASCII makes a loss in text conversion show up as a
                // difference, and the index keeps the names distinct.
                c.m_strName = L"Extra Ä " + std::to_wstring(i);
                c.m_dDiaMirror[0] = -1.0;
                c.m_dDiaMirror[2] = Real(-2, 2);
                c.m_dDiaMirror[3] = Real(-2, 2);
                c.m_dWayOffset = Real(-10, 10);
                c.m_dTimeOffset = Real(-10, 10);
                c.m_dDiaOffset2 = Real(-10, 10);
                c.m_dDiaOffset4 = Real(-10, 10);
                c.m_dHitchLateral = Real(-1, 1);
                c.m_dEyeLateral = Real(-1, 1);
                c.m_dHitchHeight = Real(0, 1);
                c.m_nOldSeqLines = Int(0, 22);
                // The fields have 32 bits, but the values stay within the range of a signed 16-bit
                // number, as do the end values below.
                for (int32_t& v : c.m_OldSeqLines) v = Int(-32768, 32767);
                for (int32_t& v : c.m_nEndValues) v = Int(-32768, 32767);
                c.m_BrakeDist.k1 = Real(0, 1);
                c.m_BrakeDist.k2 = Real(0, 1);
                c.m_BrakeDist.z0 = Real(0, 1);
                // Bit 0 is always set and the draw fills bits 1 to 4: a draw of 5 gives 1 | 10 =
                // 11. The result is an odd number from 1 to 31.
                c.m_TrackParams.point = 1 | (Int(0, 15) << 1);
            }
            // Body drawing 2 of every vehicle holds a line (one segment, which
            // every layout keeps whole); drawing 1 stays empty.
            AddLine(*c.m_DxfTime.GetDrawing(2), 2, float(id));
            for (int k = 0; k < 3; ++k) {
                c.m_DxfTime.SetDrawingTime(k, Real(0, 5));
                c.m_DxfTime.SetDrawingName(k, L"Body " + std::to_wstring(k));
            }
            c.m_DxfTime.SetDrawMode(Int(0, 3));
            CarWindParams w;
            for (double* v : {&w.cf, &w.cs, &w.cr, &w.cl, &w.kfy, &w.ksx, &w.kry, &w.klx, &w.kfz, &w.ksz, &w.krz})
                *v = Real(0, 2);
            // The eleven coefficients are gathered in a local and handed over in one call, so the
            // vehicle never holds a half-filled set.
            c.SetWindParams(w);
            c.m_bUdsCar = Int(0, 1);
            for (int k = 0; k <= 10; ++k) {
                const Tensa::Vector3d pos(Real(-20, 20), Real(-20, 20), Real(-1, 1));
                const Tensa::Vector3d phi(Real(-1, 1), Real(-1, 1), Real(-3, 3));
                // The index runs one behind k: k = 0 sets the rest target with index -1, k = 1 to
                // 10 set the intermediate targets 0 to 9. The position is set first and its
                // validity only afterwards.
                c.SetTargetPos(pos, phi, k == 0 ? kTargetRest : kTargetIntermediate, k - 1);
                // An invalid target is stored as the start position: target 7 stays valid.
                if (k != 7) c.ValidateTargetPos(Int(0, 1), k == 0 ? kTargetRest : kTargetIntermediate, k - 1);
            }
            // Adds the sequences in order, the first a braking one and the other two
            // accelerations. The pass below finds them again under the same indices 0 to 2.
            for (int k = 0; k < 3; ++k) {
                CNewSeq50 p;
                p.type = static_cast<int16_t>(k == 0 ? SeqType::Braking : SeqType::Acceleration);
                for (double& v : p.values) v = Real(-100, 100);
                c.AddSequence(k, p);
            }
            for (int k = 0; k < 3; ++k) {
                CNewSeq50 p;
                // Reads the stored sequence back before changing it, so the type and values given
                // above survive and only times, ways and the start speed are replaced. Starting
                // from an empty CNewSeq50 would wipe them.
                c.GetSequence(k, &p);
                for (double* v : {&p.tBegin, &p.tLast, &p.wayBegin, &p.wayLast, &p.rampEndWay, &p.rampEndTime,
                                  &p.limitWay, &p.limitTime, &p.rampTime})
                    *v = Real(0, 9);
                p.velBegin = Tensa::Vector3d(Real(0, 9), Real(0, 9), 0);
                c.SetSequence(k, p);
            }
            // Follows the first position to its successor without a check, so every vehicle needs
            // a position list before this filler runs.
            c.StoreSeqLine(SeqType::Braking, c.GetFirstPos()->next);
            c.StoreSeqLine(SeqType::Acceleration, c.GetLastPos());
            CarEngineData& e = c.m_Engine;
            e.power = Real(60, 300);
            e.maxSpeed = Real(120, 250);
            e.gearCount = Int(6, 16);
            // Starts at 1 and leaves ratio[0] as it was. The ratios are filled up to the size of
            // the array, whatever gearCount was drawn.
            for (int g = 1; g < kEngineRatios; ++g) e.ratio[g] = Real(0.5, 4);
            e.frontShare = Real(0, 1);
            // Gives 0.25 to 0.5 in steps of 1/128, exact in binary. A draw of 45 gives 0.3515625,
            // and twice that, 0.703125, lies on the 1/64 grid that Real uses.
            for (double& r : c.m_dTireRadius) r = Int(32, 64) / 128.0;
            for (CarWheelData& d : c.m_WheelData) {
                for (double* v : {&d.fyMax, &d.fySlip, &d.fy0p, &d.syMax, &d.sySlip, &d.fxMax, &d.fxSlip, &d.fx0p,
                                  &d.sxMax, &d.sxSlip, &d.tireWidth, &d.twinSpacing})
                    *v = Real(0, 20);
                d.twinTires = Int(0, 1);
            }
            c.m_nTyreModel = Int(0, 1);
            c.m_nTyreValue = Int(0, 1);
            c.m_dPermissibleSpeed = Real(5, 40);
            c.m_bCopyBaseValues = Int(0, 1);
            // Between 13 and 113 characters long, so short and long texts both occur.
            c.m_strText[0] = L"Vierter Name " + std::wstring(size_t(Int(0, 100)), L'x');
            c.m_strText[1] = L"Fünfter " + std::to_wstring(i);
            for (double& v : c.m_dSteerCurveA) v = Real(-1, 1);
            for (double& v : c.m_dSteerCurveB) v = Real(-1, 1);
            for (double& v : c.m_dSteerKnee) v = Real(0, 1);
            c.m_bSteeredAxles = Int(0, 1);
            // The optimiser keeps its per-vehicle values in its own arrays indexed by vehicle, so
            // g_nCars must not exceed their size.
            COptimizer& o = g_Optimizer;
            for (double* v : {&o.m_dRestDistWeight[i], &o.m_dRestAngleWeight[i], &o.m_dEESWeight[i], &o.m_dEESTarget[i],
                              &o.m_dVMin[i], &o.m_dVMax[i]})
                *v = Real(0, 30);
            for (int k = 0; k < kOptInterTargets; ++k) {
                o.m_dInterDistWeight[i][k] = Real(0, 5);
                o.m_dInterAngleWeight[i][k] = Real(0, 5);
            }
            o.m_StartPos[i] = Tensa::Vector3d(Real(-9, 9), Real(-9, 9), Real(-9, 9));
        }
        g_dDefMue = Real(0.2, 1.1);
        g_AnimWidth = Int(100, 4000);
        g_AnimHeight = Int(100, 4000);
        g_AnimFps = Int(1, 60);
        The3DViewRecord().m_Camera.m_nRelMode = Int(0, 255);
        The3DViewRecord().m_Camera.m_nTargetMode = Int(0, 255);
        // Touches a sample only: the first record behind the leading kOldPhaseBlockEntries and
        // then every 37th. The records in front of that point are left alone.
        for (int k = kOldPhaseBlockEntries; k < kOldPhaseRecords; k += 37) {
            g_OldPhaseTable[k].type = 10;
            g_OldPhaseTable[k].values[4] = Real(0, 9);
            // Copies ten bytes including the terminating zero; a longer text here must still fit
            // the fixed name field.
            std::strcpy(g_OldPhaseTable[k].name, "old phase");
        }
        // Start and end are drawn from ranges that meet at 5, so the end never lies before the
        // start.
        g_dWindTStart = Real(0, 5);
        g_dWindTEnd = Real(5, 10);
        g_vWindVel = Tensa::Vector3d(Real(-9, 9), Real(-9, 9), 0);
        g_bAirDrag = 1;
        // Any combination of the lowest fourteen bits; the wizard pages below use the lowest
        // eleven.
        g_ValuesWnd.ResetReportFlags(Int(0, 0x3FFF));
        g_nWizardPages = Int(0, 0x7FF);
        g_Optimizer.m_bVarySpeeds = 1;
        g_Optimizer.m_nMethod = Int(0, 3);
        g_Optimizer.m_bVaryRestitution = 1;
        g_bClipCol = Int(0, 1);
        g_TMax = Real(1, 9);
        g_dRurovIntegrStep = Real(0, 1);
        g_LinBrakeLag = 1;
        // Friction areas get a coefficient and no tilt, slope areas a tilt and a coefficient of 0.
        // The differing numbers of corners, 4, 5, 3 and 6, make a mix-up between areas visible.
        AddPolygon(g_FrictionPolygons, 0.3, 0.0, 4, false);
        AddPolygon(g_FrictionPolygons, 0.7, 0.0, 5, false);
        AddPolygon(g_SlopePolygons, 0.0, 0.125, 3, false);
        AddPolygon(g_SlopePolygons, 0.0, 0.25, 6, false);
        const Tensa::Vector3f corners[4] = {{1.5f, 2.25f, 0}, {3, 2, 0.5f}, {3, 4, 0.5f}, {1, 4.75f, 0}};
        g_SlopePolygons.AddTrace(corners, 77);
        // Fills entries 0 and 3 and skips 1 and 2, so the list has a gap that must come back in
        // the same place.
        for (const int no : {0, 3}) {
            CRurovData r;
            r.car1 = 1;
            // Entry 0 names vehicle 5, beyond the first four, while entry 3 names vehicle 0.
            r.car2 = no == 0 ? 5 : 0;
            r.reserved = Int(0, 9);
            for (double* v : {&r.contactPlanePsi, &r.coeffRest, &r.separationSpeed, &r.deltaV2, &r.ees2,
                              &r.deformationEnergy, &r.deformation1, &r.time, &r.impactPointVel2[2], &r.impulse[1]})
                *v = Real(-9, 9);
            r.dataSet1 = g_Cars[1].GetLastPos();
            // Taken from the same position the pointer refers to, so the two agree. The pointer is
            // good only as long as that position lives; the serial is a plain number.
            r.dataSetSerial1 = r.dataSet1->serial.Get();
            g_RurovList.SetRurov(no, &r, 1);
        }
    }

    // Quarters from -500 to 500: a remainder of 1234 gives 308.5 and then -191.5. Such values are
    // exact even as a float, so the casts to float in FillSectionsB1 lose nothing.
    double Q() { return static_cast<int>(m_rngB1() % 4001) / 4.0 - 500.0; }
    // A number from 0 to 6, also used for fields that are flags, so these hold more than just 0
    // and 1.
    int32_t Small() { return static_cast<int32_t>(m_rngB1() % 7); }
    // A whole number from 0 to 999 followed by .25; a remainder of 567 gives "567.25".
    std::wstring NumberText() { return fw::FromUtf8(std::to_string(m_rngB1() % 1000) + ".25"); }

    // Fills the parameters in a fixed order of draws, so adding or moving a line changes every
    // value drawn after it, including those of the sections that follow.
    void FillKinParams(CarKinParams& k)
    {
        // The lengths are passed by hand because the arrays arrive as bare pointers. A count
        // larger than the array would write past its end, so the counts here must follow any
        // change to CarKinParams.
        auto doubles = [&](double* v, int n) {
            for (int j = 0; j < n; ++j) v[j] = Q();
        };
        auto ints = [&](int32_t* v, int n) {
            for (int j = 0; j < n; ++j) v[j] = Small();
        };
        doubles(k.preValues, 15);
        ints(k.preFlags, 10);
        doubles(k.postValues, 5);
        ints(k.postFlags, 5);
        doubles(k.accStopValues, 19);
        ints(k.accStopFlags, 7);
        doubles(k.collValues, 9);
        ints(k.collFlags, 2);
        // These text arrays have eight entries each and the speed texts below nine.
        // RandomiseSectionsB2 writes the last entry of most of them again, at index 7 or 8, for
        // the versions that hold it.
        for (std::wstring* texts : {k.vstDs, k.vstA, k.vstDt, k.vstSiE, k.vstTiE})
            for (int j = 0; j < 8; ++j) texts[j] = NumberText();
        for (std::wstring* texts : {k.vstVPrime, k.vstDv, k.vstV})
            for (int j = 0; j < 9; ++j) texts[j] = NumberText();
        for (int32_t* flags : {k.vstDsEntered, k.vstAEntered, k.vstDtEntered}) ints(flags, 8);
        for (int32_t* flags : {k.vstVPrimeEntered, k.vstDvEntered}) ints(flags, 9);
        k.vstTimeOriginBoundary = Small();
        k.vstPermittedSpeed = Q();
        k.vstAvoidDecel = Q();
        k.vstEscapeTime = Q();
        k.vstComment = L"comment " + NumberText();
        k.throwBrakedMode = Small();
        doubles(k.throwValues, 14);
        doubles(k.throwSpeedTolerances, 2);
        k.preImpactMode = Small();
    }

    // Two vehicles and every section of this group filled with values the
    // open keeps: quarters survive the factor 100, the tape-measure mode
    // leaves the ellipsoids shown. Lines in the drawings only when asked: the
    // line records of older versions do not come back byte for byte.
    void FillSectionsB1(bool lines = true, bool build = true)
    {
        // With build false the filler works on the project already there, which lets several
        // fillers share one. That project must then have at least two vehicles, since the loop
        // below always writes vehicles 0 and 1.
        if (build) BuildProject(2, 5, 2);
        for (int i = 0; i < 2; ++i) {
            CCar& car = g_Cars[i];
            FillKinParams(car.m_KinParams);
            // Types 1 and 2, so the two vehicles differ and a swap between them shows.
            car.m_Shape.type = 1 + i;
            for (double& d : car.m_Shape.dist) d = Q();
            for (double& h : car.m_Shape.height) h = Q();
            for (CarCopiedData::HitchLimit& h : car.m_HitchLimits) h = {Q(), Q(), Q(), Q()};
            car.m_dCouplingStrength = Q();
            for (double* v :
                 {&car.m_Rollover.m_dRefDeflection, &car.m_Rollover.m_dHysteresis, &car.m_Rollover.m_dFriction})
                *v = Q();
            for (double& v : car.m_Rollover.m_dStoredValues) v = Q();
            if (lines) AddLine(car.m_DxfTime.EditOutlineDrawing(), 3 + i, 2.0f);
            car.m_DxfTime.LoadSideViewBitmap(i == 0 ? L"C:\\pics\\side0.bmp" : L"");
            car.m_DxfTime.Load3DModel(car, L"model" + std::to_wstring(i) + L".x");
            car.m_DxfTime.LoadCarBitmap(i == 1 ? L"car1.bmp" : L"");
            car.m_dKeptPair[0] = Q();
            car.m_dKeptPair[1] = Q();
            // Inserting at the current count appends. Vehicle 0 gets four points and vehicle 1
            // five, and the braces make x the first draw and y the second.
            for (int p = 0; p < 4 + i; ++p) car.m_Path.InsertTrackPoint(car.m_Path.GetNumTrackPoints(), {Q(), Q()});
        }

        CMBSystem& mb = *g_pMBSystem;
        for (int k = 0; k < 3; ++k) {
            CMultiBodyElement& b = *mb.AddBody();
            b.System = Small();
            b.m_strName = L"body " + NumberText();
            b.bFrontAndBackCarContact = 1;
            // The two colours use different bytes, 200 in the lowest and 17 in the third
            // (0x110000), so exchanged colours or bytes do not go unnoticed.
            b.m_Colour1 = 200;
            b.m_Colour2 = uint32_t(17) << 16;
            b.m_dMass = Q();
            b.m_Inertia.m[1][1] = Q();
            b.m_dFrictionGround = Q();
            b.m_dFrictionCars = Q();
            b.m_dN = 2.5;
            b.m_InitVel.y = Q();
            b.m_History.resize(2);
            for (CMBBodyState& s : b.m_History) {
                // Both times are drawn independently and can come out equal or reversed. The step
                // after the loop then moves the second: 10.5 and -3 become 10.5 and 10.75.
                s.m_dTime = Q();
                s.m_AngAcc.z = Q();
                s.m_nContact = 1;
                s.m_ContactForce.z = Q();
                s.m_dEnergy = Q();
            }
            // A history runs forward in time.
            if (!(b.m_History[1].m_dTime > b.m_History[0].m_dTime))
                b.m_History[1].m_dTime = b.m_History[0].m_dTime + 0.25;
        }
        CMBJoint& j = *mb.AddJoint();
        j.m_nBody1 = 0;
        j.m_nBody2 = 2;
        // Index and pointer must name the same body. The pointers are taken only after all three
        // bodies were added, so no further AddBody can invalidate them.
        j.m_pBody1 = &mb.Body(0);
        j.m_pBody2 = &mb.Body(2);
        j.m_strName = L"hinge";
        j.m_dFriction = Q();
        j.JointPos1.x = Q();
        // Closed where the bodies stand, as a joint the user made.
        j.JointPos2 = j.JointPos1;
        j.m_dStiffness = Q();
        j.m_History = {{1, 2, 3, 4, 5, 6, 7, 0}};
        CMBSpringDamper& s = *mb.AddSpringDamper();
        s.m_nBody1 = 1;
        // A negative number is no body index, so only the first end gets a body pointer and the
        // second keeps the one it was constructed with.
        s.m_nBody2 = -2;
        s.m_pBody1 = &mb.Body(1);
        s.m_strName = L"belt";
        // One component of each rotation vector is set, and not always the same one, so a mix-up
        // of x, y and z changes the result.
        for (double* p : {&s.m_dC1, &s.m_dC2, &s.m_dX1, &s.m_dD1, &s.m_dD2, &s.m_dX2, &s.m_RotC1.x, &s.m_RotC2.y,
                          &s.m_RotSX1.z, &s.m_RotD1.x, &s.m_RotD2.y, &s.m_RotDX1.z})
            *p = Q();
        s.m_nStrainOnly = 1;
        s.m_dMaxForce = Q();
        s.m_dInitForce = Q();
        // Two entries with sixteen different numbers, so an entry or column in the wrong place
        // cannot pass as the right one.
        s.m_History = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}};
        // Switches contact off for bodies 0 and 2, the pair that the joint above connects.
        mb.SetContact(0, 2, false);
        mb.m_dTimeStep = 0.0025;
        mb.m_nFlags = CMBSystem::kFlagOccupant | CMBSystem::kFlagDrawingContact;
        mb.m_SeatOffset[0] = Q();
        mb.m_dOccupantEndTime = Q();
        mb.m_dOccupantStartTime = Q();

        // A speed, a wheel-force and a multibody diagram, built as the
        // program builds them; imported windows are not stored, so a file
        // with one would not save again to the same bytes.
        const int32_t commands[3] = {341, 120, 7019};
        for (int k = 0; k < 3; ++k) {
            auto w = std::make_unique<CDiaWindow>();
            w->SetType(commands[k]);
            if (lines) AddLine(*w->m_TimeDrawing, 2 + k, 0.5f);
            // Hands the window over to the global list; w is empty afterwards, so all settings
            // have to be made before this line.
            g_DiaWindows.m_Windows.push_back(std::move(w));
        }
        // Runs once all three windows are in the list, so the linking sees the complete set.
        g_DiaWindows.Relink();

        g_dTimeStep = 0.002;
        g_nMabaMode = 6;
        g_dMabaMaxDisp = Q();
        g_RurovDuration = 0.125;
        g_bKeepForwardResults = 1;
        g_bKeepBackwardResults = 1;
        g_bShowEllipsoids = 0;
        {
            // Filled as a local and set in one go. Entries of further other than index 1 keep
            // their constructed values.
            SideViewValues side;
            for (double& v : side.range) v = Q();
            side.length = Q();
            side.value = Q();
            side.further[1] = Q();
            side.furtherInt = 9;
            SetSideViewValues(side);
        }
        The3DViewRecord().m_strPhotoFile = L"scene.x";
        for (LightSourceParams& l : The3DViewRecord().m_Lights) {
            // Q gives quarters up to 500 in size, which a float holds exactly, so the cast does
            // not round.
            l.position[0] = static_cast<float>(Q());
            l.spotDirection[2] = static_cast<float>(Q());
            l.enabled = 1;
            l.intensity = 0.75f;
            l.cameraBound = 0;
        }
        g_strPrintDate = L"14.12.2026";
        g_strProjectText = L"project notes";
        for (int k = 0; k < 2; ++k) {
            auto b = std::make_unique<RasterImage>();
            // Only the name is stored in the object; nothing is loaded from disk here.
            b->m_strFileName = L"plan" + std::to_wstring(k) + L".png";
            b->m_dScale = Q();
            b->m_X = Q();
            b->m_Y = Q();
            b->m_dAngle = Q();
            b->m_bDisplay = 1;
            b->m_dTransparency = 0.5;
            b->m_ColorMatrix[3] = 999.5f;
            b->m_bMirror = true;
            g_pRasterImages->Append(std::move(b));
        }
        g_KinPedData.aFactor = Q();
        g_KinPedData.permittedSpeed = Q();
        // Both indices point at the two vehicles this filler works with, 1 and 0.
        g_KinPedData.carIndex = 1;
        g_KinPedData.pedIndex = 0;
        g_KinPedData.results[19] = Q();
        // Adds two complete results. They are appended to what the optimiser holds, so it should
        // be empty beforehand; ResetSections clears it.
        for (int r = 0; r < 2; ++r) {
            COptParamSet set;
            for (int i = 0; i < 2; ++i) {
                set.dSpeed[i] = Q();
                set.dHeading[i] = Q();
                set.Position[i] = Tensa::Vector3d(Q(), Q(), Q());
            }
            set.ImpactPoint = Tensa::Vector3d(Q(), Q(), Q());
            set.dContactAngle = Q();
            set.dRestitution = Q();
            set.dFriction = Q();
            g_Optimizer.AddResult(set, Q());
        }
        // Bit 25 is not part of this value. RandomiseSectionsB2 adds it for the versions that hold
        // it.
        m_refresh.SetRefreshMode(0x123450);
    }

    // Random values for every field the version holds; values the open keeps only.
    void RandomiseSectionsB2(std::mt19937& rng, int32_t version)
    {
        // Full-precision values, not placed on a grid as in Real or Q. They come back equal only
        // where the file stores the number unscaled; the fields with a scale factor are treated
        // separately further down.
        std::uniform_real_distribution<double> real(-100.0, 100.0);
        const auto d = [&] { return real(rng); };
        const auto n = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const auto text = [&] {
            std::wstring s;
            // The length is drawn once when the loop starts. It runs from 0 to 12, so an empty
            // text occurs as well.
            for (int k = n(0, 12); k > 0; --k) s += static_cast<wchar_t>(n('a', 'z'));
            return s;
        };
        const auto rgb = [&] { return static_cast<uint32_t>(n(0, 0xFFFFFF)); };
        // Number of wheels whose inertia is filled: 40 from version 0x131313f6 on, 10 before. In
        // an older version a value beyond the tenth wheel would be lost on saving and make the
        // comparison fail.
        const int slots = version >= 0x131313f6 ? 40 : 10;
        for (int i = 0; i < g_nCars; ++i) {
            CCar& car = g_Cars[i];
            CRurov3Data& r = car.m_Rurov3;
            CRurov3Test& t = r.test;
            for (double* v :
                 {&t.vt, &t.Lt, &t.A, &t.B, &t.b0, &t.b1, &t.Cavg, &t.G, &t.mt, &r.Ed, &r.EBS, &r.direction})
                *v = d();
            for (double& v : t.C) v = d();
            for (double& v : r.L) v = d();
            for (double& v : r.C) v = d();
            r.count = n(0, CRurov3Data::kMaxPoints);
            r.reserved = n(-5, 50);
            t.pointChoice = n(-1000, 1000);
            // Versions compare as plain numbers. A field newer than the version must keep its old
            // value: the file has no place for it, so a random value would not come back after the
            // open.
            if (version >= 0x131313c6) t.testNo = n(-1000, 1000);
            car.m_TrackParams.x = d();
            car.m_TrackParams.y = d();
            if (version >= 0x131313b5) {
                car.m_TrackParams.tStart = d();
                car.m_TrackParams.tEnd = d();
            }
            car.m_dTravelLimit = d();
            if (version >= 0x131313ae) {
                CarStiffnessCurve& s = car.m_StiffnessCurve;
                // Converted to float before storing, so what is later compared is already the
                // value a float can hold.
                for (float& v : s.force) v = static_cast<float>(d());
                for (float& v : s.deflection) v = static_cast<float>(d());
                s.hysteresis = n(0, 100);
                s.testNo = n(0, 99999);
                s.make = text();
                s.valid = static_cast<uint32_t>(n(0, 0xFFFF));
            }
            if (version >= 0x131313b1) {
                car.m_bFixedContactPlane = n(0, 1);
                car.m_dContPlaneAngle = d();
            }
            if (version >= 0x131313ba) {
                car.m_bFixedRestitution = n(0, 1);
                car.m_dRestitution = d();
                car.m_bFixedFriction = n(0, 1);
                car.m_dContFriction = d();
            }
            if (version >= 0x131313c0) {
                car.m_ContactMesh.m_dFriction = d();
                car.m_ContactMesh.m_dAreaStiffness = d();
                car.m_ContactMesh.m_dElasticShare = d();
            }
            if (version >= 0x131313c1) {
                // ForEachField hands over fields of two types, and the overloads pick the right
                // draw for each. The struct keeps references to the lambdas n and d, so it must
                // not outlive this method. Whole numbers stay within the signed 16-bit range.
                struct Randomise {
                    decltype(n)& whole;
                    decltype(d)& value;
                    void operator()(int32_t& v) const { v = whole(-32768, 32767); }
                    void operator()(double& v) const { v = value(); }
                };
                CarMadymoParams::ForEachField(car.m_Occupant, Randomise{n, d});
            }
            if (version >= 0x131313c3) {
                car.m_bESP = n(0, 1);
                car.m_dKeptValues[0] = d();
                car.m_dKeptValues[1] = d();
            }
            if (version >= 0x131313c4) {
                car.m_dKeptValues[2] = d();
                car.m_dKeptValues[3] = d();
            }
            if (version >= 0x131313c9) {
                CKinPathBackwardsParams& p = car.m_KinBackwards;
                for (CKinPathBackwardsParams::Row& row : p.rows) {
                    // The braces fix the order of the seven draws from left to right; the sixth is
                    // a flag, the others are real values.
                    row = {d(), d(), d(), d(), d(), n(0, 1), d()};
                }
                for (int k = 0; k < CKinPathBackwardsParams::kIntervals; ++k) {
                    p.mue[k] = d();
                    p.brakeFactor[k] = d();
                    p.way[k] = d();
                    p.decel[k] = d();
                    // Two versions later than the rest of the block, so files in between hold the
                    // intervals without this value.
                    if (version >= 0x131313cb) p.omega[k] = d();
                }
                if (version >= 0x131313cd) p.takeCarPos = n(0, 1);
            }
            if (version >= 0x131313cc) {
                // These values belong to the vehicle but live in global arrays indexed by i, so
                // their size limits g_nCars.
                g_ImpactParams.postSpeed[i] = d();
                g_ImpactParams.postCourse[i] = d();
                g_ImpactParams.postYaw[i] = d();
                g_ImpactParams.postYawRate[i] = d();
            }
            if (version >= 0x131313ce) g_ImpactParams.ees[i] = d();
            if (version >= 0x131313cf) g_ImpactParams.preCourse[i] = d();
            // Writes the last entries of arrays that FillKinParams also fills. Run after
            // FillSectionsB1, this replaces the number texts there with random letters.
            if (version >= 0x131313d3) {
                CarKinParams& k = car.m_KinParams;
                k.vstReactionBoundary = n(0, 1);
                k.vstAEntered[7] = n(0, 1);
                for (std::wstring* s :
                     {&k.vstA[7], &k.vstSiE[7], &k.vstTiE[7], &k.vstVPrime[8], &k.vstDv[8], &k.vstV[8]})
                    *s = text();
                k.vstDvEntered[8] = n(0, 1);
                k.vstVPrimeEntered[8] = n(0, 1);
            }
            if (version >= 0x131313d4) {
                CarKinParams& k = car.m_KinParams;
                k.vstReactionEntered = n(0, 1);
                k.vstThresholdEntered = n(0, 1);
                k.vstReactionTime = text();
                k.vstThresholdTime = text();
            }
            if (version >= 0x131313e4)
                for (int w = 0; w < slots; ++w) car.m_WheelData[w].inertia = d();
            if (version >= 0x131313e6) car.m_nValueAfterSaved = n(0, 255);
            if (version >= 0x131313e8) {
                // Emptied first, so a second run does not pile up marks. Zero to three are added,
                // which includes the case of none.
                car.GetOptTireMarks().Clear();
                for (int k = n(0, 3); k > 0; --k) {
                    util::ref_ptr<Zeichna::COptTireMarkInfo> mark(new Zeichna::COptTireMarkInfo(
                        Tensa::Vector3f(static_cast<float>(d()), static_cast<float>(d()), 0.0f)));
                    // Drawn from 0 to 39 whatever number of wheels the vehicle has, so the index
                    // may name a wheel it lacks.
                    mark->SetWheelIndex(n(0, 39));
                    mark->SetDirection(d());
                    mark->SetWeighting(d());
                    if (version >= 0x131313e9) {
                        mark->SetThreshold(d());
                        mark->SetPenalty(d());
                    }
                    car.GetOptTireMarks().PushBack(mark);
                }
            }
            if (version >= 0x13131402) {
                // Starts from an empty list for the same reason as the tyre marks above.
                car.m_AxleData.loads.clear();
                for (int k = n(0, 3); k > 0; --k) {
                    CLoadObject item;
                    item.x = d();
                    item.value2 = d();
                    item.value3 = d();
                    item.mass = d();
                    item.name = text();
                    car.m_AxleData.loads.push_back(item);
                }
            }
            if (version >= 0x1313140a)
                for (int k = 0; k < 3; ++k) car.m_Colors[k] = rgb();
            if (version >= 0x1313140c) {
                car.m_Colors[3] = rgb();
                car.m_Colors[4] = rgb();
                // Only the wheels the vehicle has at this moment get a colour, so the number of
                // wheels must be settled before.
                for (int w = 0; w < car.WheelCount(); ++w) car.m_WheelColors[w] = rgb();
            }
            if (version >= 0x1313140d) {
                car.m_dSteeringRatio = d();
                car.m_nDriverModel = n(0, 3);
                for (double& c : car.m_PID[1].coeff) c = d();
            }
        }
        if (version >= 0x131313bc)
            for (uint32_t& c : m_refresh.m_CurveColors) c = rgb();
        // Adds one bit and keeps the others, so a mode set by an earlier filler survives.
        if (version >= 0x131313bd) m_refresh.m_RefreshMode |= 1u << 25;
        if (version >= 0x131313be) The3DViewRecord().m_Camera.m_nFurtherFlag = 1;
        if (version >= 0x131313cc) g_ImpactParams.fromPathBackwards = n(0, 1);
        if (version >= 0x131313ce) {
            g_ImpactParams.mode = n(0, 2);
            g_ImpactParams.coeffRest = d();
        }
        TireContactParams& t = g_TireContactParams;
        if (version >= 0x131313e0) {
            t.speed1 = d();
            t.speed2 = d();
            t.wheelDiameter1 = d();
            for (float& v : t.values) v = static_cast<float>(d());
            // Hundredths from 0.01 to 1, so the width is never zero.
            t.gridWidth = static_cast<float>(n(1, 100)) / 100.0f;
            t.traceCount = n(1, 20);
            t.traceSpacing = d();
            t.value = d();
            t.phiStart = d();
            t.phiEnd = d();
            // A photo that is where the file says: loaded without a question.
            test_support::WriteFile(m_dir / "side.bmp", test_support::Bmp24(8, 4));
            // Names the small bitmap just written to the test directory, the same file that is
            // loaded in the next line. A path to a file that does not exist would break the
            // condition stated above.
            g_TireContactParams.imageName = Path("side.bmp");
            g_TireContactParams.LoadPhoto(m_dir / "side.bmp");
            // Coordinates and scales that survive the hundredth of older files exactly.
            AddLine(g_TireContactParams.drawing, 3, static_cast<float>(50 * n(-4, 4)));
        }
        if (version >= 0x131313e1) {
            // A scale that survives the hundredth of older files.
            C2DBitmap& photo = g_TireContactParams.photo;
            // Draws halves from 0.5 to 8 until one survives the factors 0.01 and 100 unchanged.
            // The loop comes to an end because some always do: 1 gives 0.01 and then exactly 1
            // again, and so do 0.5, 2, 4 and 8, which differ from it only by powers of two.
            do photo.m_dScale = 0.5 * n(1, 16);
            while (photo.m_dScale * 0.01 * 100.0 != photo.m_dScale);
            photo.m_dAngle = d();
            photo.m_X = d();
            photo.m_Y = d();
        }
        if (version >= 0x131313e2) t.traceColor = rgb();
        if (version >= 0x131313e3) t.traceDirection = n(0, 2);
        // The three values that ResetGlobals sets to zero, so an open that leaves them out can be
        // told apart unless a flag was drawn as 0.
        if (version >= 0x131313f0) {
            g_bSimStopCriterion = n(0, 1);
            g_dMaxSimTime = d();
            g_bSaveEveryStep = n(0, 1);
        }
        // Writes through the pointer without a null check and so relies on the constructor having
        // set up the path.
        if (version >= 0x13131400) *g_pSkyTexturePath = L"C:\\sky\\" + text() + L".dds";
        if (version >= 0x13131404) t.rimDiameter1 = d();
        if (version >= 0x13131405) {
            t.radialOffset = d();
            t.wheelDiameter2 = d();
        }
        if (version >= 0x13131406) t.initialDistance = d();
        if (version >= 0x13131407) {
            t.secondColor = rgb();
            t.bodyTracesOnly = static_cast<uint8_t>(n(0, 1));
        }
        if (version >= 0x1313140b) g_bMeshContact = n(0, 1);
        if (version >= 0x1313140e) t.rimDiameter2 = d();
        if (version >= 0x1313140f) {
            for (uint32_t& c : t.colors) c = rgb();
            for (uint8_t& o : t.toolOptions) o = static_cast<uint8_t>(n(0, 1));
            t.further[0] = d();
            t.further[1] = d();
        }
    }

    // The print texts, display options, vehicle chunks, traffic lights and
    // kept chunks of owners yet to come.
    void RandomiseChunks(std::mt19937& rng, bool build = true)
    {
        std::uniform_real_distribution<double> real(-10.0, 10.0);
        auto bit = [&rng] { return static_cast<int32_t>(rng() & 1); };
        // Without a build, the project must already have three vehicles: the loop writes vehicles
        // 0 to 2 and the current vehicle becomes number 2.
        if (build) BuildProject(3, 4, 3);

        g_strPrintTitle = L"Title \u00e9";
        g_strPrintComment1 = L"one";
        g_strPrintComment2 = L"two";
        g_strPrintComment3 = L"three";
        g_strPrintComment4 = L"four";
        g_strPrintDate = L"12.10.2026";
        g_strProjectComments = L"Dry road, dusk";
        m_list.SetCurrentCar(2);
        m_refresh.m_nGridMode = 2;
        for (int32_t* f :
             {&m_refresh.m_bDrawSensorPos, &m_refresh.m_bDrawTimeLabels, &m_refresh.m_bDrawWheelCross,
              &m_refresh.m_bShowRurovDetectShape, &m_refresh.m_bShowCustomVehPos, &m_refresh.m_bShowSightLines})
            *f = bit();
        for (int i = 0; i < 3; ++i) {
            CCar& car = g_Cars[i];
            // Gives 4, 6 and 8 wheels. It must come before the tyre marks and roll stiffnesses
            // below, which take their loop bounds from it: 2, 3 and 4 axles.
            car.m_nWheels = static_cast<uint8_t>(4 + 2 * i);
            car.m_TargetLabelColor = rng() & 0xFFFFFF;
            car.m_RestTargetLabelColor = rng() & 0xFFFFFF;
            car.m_bFixedContSlopeAngle = bit();
            car.m_bFixedPOIHeight = bit();
            car.m_dContSlopeAngle = real(rng);
            car.m_dPOIHeight = real(rng);
            // Uses all 32 bits, so negative numbers occur too.
            car.m_nValuesAfterTexts[0] = static_cast<int32_t>(rng());
            car.m_nValuesAfterTexts[1] = static_cast<int32_t>(rng());
            for (int w = 0; w < car.m_nWheels; ++w) car.SetShowTireMarks(w, bit() != 0);
            car.m_nRurov3Source = static_cast<int32_t>(rng() % 7);
            car.m_bAntiRoll = 1;
            for (int a = 0; a < car.m_nWheels / 2; ++a) car.m_dRollStiffness[a] = real(rng) * 1e4;
            car.m_bUserModelBox = 1;
            for (int k = 0; k < 3; ++k) {
                car.m_ModelBoxMax[k] = static_cast<float>(real(rng));
                car.m_ModelBoxMin[k] = static_cast<float>(real(rng));
            }
            car.m_nDriverModel = 2;
            car.m_dLookAhead = real(rng);
            car.m_dMaxSteerAngle = real(rng);
            car.m_dMaxSteerRate = real(rng);
            for (double& c : car.m_PID[1].coeff) c = real(rng);
            car.m_dInitSteer = real(rng);
            CSimSteeringData steer;
            steer.m_dSteeringWheelAngle = real(rng);
            // Times 0, 0.5 and 1 for the three vehicles, exact in binary.
            steer.m_dTime = 0.5 * i;
            steer.m_Values = {real(rng), real(rng)};
            // Two equal entries against a single braking entry below, so the two tables differ in
            // length.
            car.m_SimTables.m_Steering = {steer, steer};
            CSimBrakingData brake;
            brake.m_dAcceleration = real(rng);
            brake.m_dTime = 1.0;
            brake.m_Values = {real(rng), real(rng), real(rng), real(rng)};
            car.m_SimTables.m_Braking = {brake};
            car.m_TrackParams.endAtCollision = bit() != 0;
            car.m_TrackParams.SetPoint(CarTrackParams::RearAxleCentre);
            car.m_Path.SetClosed(bit() != 0);
            car.m_Path.SetSplineMode(static_cast<uint8_t>(rng() % 3));
            // Vehicle 1's set is its body's own and is not stored.
            car.m_Rollover.m_bLoaded = i != 1;
            // Removes whatever ellipsoids the vehicle had, so exactly the two added below remain.
            car.m_Rollover.DeleteEllipsoids();
            for (int k = 0; k < 2; ++k) {
                // Shapes within the limits a read raises values to.
                CROEllipsoid e;
                // The absolute value plus 0.001 keeps each size above zero, between 0.001 and
                // about 10. The fourth shape value below gets 1 added and is therefore at least 1.
                const double a = std::fabs(real(rng)) + 0.001, b = std::fabs(real(rng)) + 0.001;
                const double c = std::fabs(real(rng)) + 0.001;
                e.SetShape(a, b, c, std::fabs(real(rng)) + 1);
                e.m_InitPos = Tensa::Vector3d(real(rng), real(rng), real(rng));
                e.m_InitPhi = Tensa::Vector3d(real(rng), real(rng), real(rng));
                e.m_dStiffness = real(rng);
                e.m_dHysteresis = real(rng);
                e.m_dFrictionGround = real(rng);
                // -1 for the first ellipsoid and 0 for the second, so a value below the wheel
                // indices is stored as well as a real one.
                e.m_nWheelIndex = k - 1;
                e.m_Colour1 = rng() & 0xFFFFFF;
                e.m_Colour2 = rng() & 0xFFFFFF;
                car.m_Rollover.AddEllipsoid(e);
            }
        }
        Zeichna::CTrafficLightUnit unit;
        unit.m_strName = L"North";
        unit.m_Phases.PushBack({0.0f, 12.5f, 2});
        // Replaces the whole global list with this one unit, so repeated calls do not add up.
        Zeichna::CDxfTrafficLight::GetGlobTrafficLights() = {unit};
        AddLine(g_SlopePolygons, 3, 7.0f);
        g_pMBSystem->m_nAdjustBeltPoints = 0;
        g_KeptSettingsChunks = {{50, 0, ""}};
    }

    // A fixed seed repeats the same draws in each test. The standard leaves the distributions'
    // algorithm to the library, so another standard library may give other numbers from the same
    // seed.
    std::mt19937 m_rng{12345};
    // Separate from m_rng, so what RandomiseSectionsA draws does not shift the values of
    // FillSectionsB1. Its users take remainders of the raw output, which the standard fixes, and
    // use no distribution.
    std::mt19937 m_rngB1{20261214};
    std::function<void()> m_restoreSections;
    fw::Profile m_profile;
    // Raw bytes with the size and alignment of a wide string. No string is constructed or
    // destroyed by the member itself, which is why the constructor and destructor call the init
    // and release functions.
    alignas(std::wstring) unsigned char m_skyStorage[sizeof(std::wstring)];
    RecordingFileDialog m_dialog;
};
