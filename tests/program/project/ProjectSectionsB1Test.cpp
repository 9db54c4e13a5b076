/*
 * Checks one group of a project file's sections, from the multibody system and kinematics rows to
 * pictures and vehicle paths, in both directions. The fixture writes the group alone or reads it
 * from bytes built by hand, while whole files go through SaveProject and OpenProject. The project
 * lives in globals, so a test fills them, saves or writes, resets, reads and then compares. Layout
 * tests pin the byte order, tests of old versions pin which defaults stand in for fields those
 * versions lack, and the damage tests overwrite or cut saved files and expect the open to be
 * refused.
 */
#include "tests/program/project/ProjectRandomiser.h"
#include "program/project/ProjectLinks.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/model/vehicle/SideViewBmp.h"
#include "program/model/vehicledata/SideViewValues.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/model/collision/Optimizer.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/model/kinematics/KinematicsSettings.h"
#include "program/model/multibody/MBSystem.h"
#include "program/project/ProjectDrawing.h"
#include "program/project/ProjectSections.h"
#include "program/core/RasterImages.h"
#include "platform/fw/GlobalMemory.h"
#include "program/core/ProgramSettings.h"
#include "program/windows/view3d/View3DRecord.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Bytes.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <set>

namespace {

using test_support::Le16;
using test_support::Le32;
using test_support::LeDouble;
using test_support::LeFloat;

// A text as the expected bytes hold it: a 32-bit byte count, then the bytes without a terminator.
// Str("v.x") is 7 bytes, 3 as a word and the three characters; an empty text is the zero word
// alone.
std::string Str(const std::string& s)
{
    return Le32(static_cast<uint32_t>(s.size())) + s;
}

class ProjectSectionsB1 : public RandomProjectTest {
protected:
    // Called between saving and opening, so that a value found afterwards comes from the file or
    // from the reset's defaults and not from what the filler left in the globals.
    void Reset()
    {
        ResetProject();
        ResetSections();
    }

    // The group's bytes as the writer gives them for the current project.
    std::string WrittenSections(int32_t version)
    {
        {
            // The inner block closes the file and ends the writer before Bytes reads the same
            // path, so the returned string is the complete output.
            Zeichna::CBinOutputFile f(0x4000, 0x40000);
            EXPECT_TRUE(f.Open(Path("sections.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
            WriteProjectSectionsB1(f, version);
            f.Close();
        }
        return Bytes("sections.bin");
    }

    // Reads the group from bytes into the project as it stands; false when
    // the reader failed the open.
    bool ReadSections(const std::string& bytes, int32_t version)
    {
        Write("sections.bin", bytes);
        Zeichna::CBinInputFile f(0x10000);
        EXPECT_TRUE(f.Open(Path("sections.bin"), fw::CFile::modeRead));
        try {
            // Only a refused open turns into false; another exception leaves the helper and fails
            // the test. After false the project may hold whatever was read up to that point, as
            // nothing is rolled back here.
            ReadProjectSectionsB1(f, version);
        } catch (const ProjectOpenFailed&) {
            return false;
        }
        // The reader must use up the bytes exactly. A field too many in a hand-built block shows
        // here even when all the values a test looks at are right.
        EXPECT_EQ(f.GetRemaining(), 0u);
        return true;
    }

    // AddCar gets true for the first vehicle of each call, so the tests call this on an empty
    // list; the old-file test empties the list before its second call.
    void AddCars(int n)
    {
        for (int i = 0; i < n; ++i) MakeCar(*m_list.AddCar(i == 0));
    }
};

// For each version threshold used in the round-trip checks, the list has an entry on both sides.
// For example 0x131313e9 and 0x131313f9 enclose 0x131313f3 to 0x131313f5, so the stored picture
// settings and their defaults are both exercised. Keep such a pair when an entry is dropped or a
// threshold is added.
constexpr int32_t kWritable[] = {0x13131442, 0x13131412, 0x1313140f, 0x131313f9, 0x131313e9,
                                 0x131313d4, 0x131313c1, 0x131313af, 0x131313ac, 0x131313a7};

TEST_F(ProjectSectionsB1, RandomProjectRoundTripsAtEveryWritableVersion)
{
    for (const int32_t version : kWritable) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        Reset();
        FillSectionsB1(version == kProVersionCurrent);
        // Copied by value, not by reference: the reset and the open replace what the vehicles, the
        // multibody system and the optimiser's list hold, and the comparisons below need the
        // values from before.
        const CarKinParams kin = g_Cars[1].m_KinParams;
        const VehShapeParams shape = g_Cars[1].m_Shape;
        const double path = g_Cars[1].m_Path.GetTrackPoint(3).y;
        const double firstBodyVel = g_pMBSystem->Body(0).m_InitVel.y;
        const double imageX = g_pRasterImages->GetAt(1)->m_X;
        const float lightX = The3DViewRecord().m_Lights[7].position[0];
        const double seat = g_pMBSystem->m_SeatOffset[0];
        const COptResult result = *g_Optimizer.g_OptResults->pNext;
        const std::string sections = WrittenSections(version);
        ASSERT_EQ(SaveProject(Path("random.pro"), kProOpSave, 0, version), 0);
        const std::string saved = Bytes("random.pro");
        Reset();
        ASSERT_EQ(OpenProject(Path("random.pro")), 0);
        EXPECT_TRUE(Shown().empty());

        // Everything the version stores comes back: written again, the same bytes.
        EXPECT_EQ(FirstDifference(WrittenSections(version), sections), std::string::npos) << sections.size();
        // Older versions are compared by this group's bytes alone; for the current one the whole
        // file must come out the same when saved again.
        if (version == kProVersionCurrent) {
            ASSERT_EQ(SaveProject(Path("again.pro"), kProOpSave, 0, version), 0);
            EXPECT_EQ(FirstDifference(Bytes("again.pro"), saved), std::string::npos) << saved.size();
        }

        // A sample of fields in their places.
        ASSERT_EQ(g_nCars, 2);
        const CarKinParams& k = g_Cars[1].m_KinParams;
        EXPECT_EQ(k.preValues[12], kin.preValues[12]);
        EXPECT_EQ(k.collValues[4], kin.collValues[4]);
        EXPECT_EQ(k.collFlags[0], kin.collFlags[0]);
        EXPECT_EQ(k.accStopValues[18], kin.accStopValues[18]);
        EXPECT_EQ(k.accStopFlags[6], kin.accStopFlags[6]);
        EXPECT_EQ(k.vstV[7], kin.vstV[7]);
        EXPECT_EQ(k.vstTiE[6], kin.vstTiE[6]);
        EXPECT_EQ(g_Cars[1].m_Shape.height[7], shape.height[7]);
        EXPECT_EQ(g_Cars[1].m_Path.GetNumTrackPoints(), 5u);
        EXPECT_EQ(g_Cars[1].m_Path.GetTrackPoint(3).y, path);
        EXPECT_EQ(g_Cars[1].m_DxfTime.GetCarBitmap()->m_strFileName, L"car1.bmp");
        EXPECT_EQ(g_Cars[0].m_DxfTime.GetSideViewBmp()->m_strFileName, L"C:\\pics\\side0.bmp");
        ASSERT_EQ(g_pMBSystem->m_Bodies.size(), 3u);
        EXPECT_EQ(g_pMBSystem->Body(0).m_InitVel.y, firstBodyVel);
        EXPECT_EQ(g_pMBSystem->Body(2).m_History.size(), 2u);
        EXPECT_FALSE(g_pMBSystem->IsContactEnabled(0, 2));
        EXPECT_EQ(g_pMBSystem->m_nFlags, uint32_t(CMBSystem::kFlagOccupant | CMBSystem::kFlagDrawingContact));
        EXPECT_EQ(g_pMBSystem->m_SeatOffset[0], seat);
        ASSERT_EQ(g_DiaWindows.m_Windows.size(), 3u);
        EXPECT_EQ(g_DiaWindows.m_Windows[1]->m_nType, 8);
        EXPECT_EQ(g_DiaWindows.m_Windows[2]->m_bMultibody, 1);
        EXPECT_EQ(g_pRasterImages->GetAt(1)->m_X, imageX);
        EXPECT_EQ(The3DViewRecord().m_Lights[7].position[0], lightX);
        // Literals such as 0.002, 6 and 0x123450 are not captured before the save, so they have to
        // stay in step with what FillSectionsB1 puts into the project.
        EXPECT_EQ(g_dTimeStep, 0.002);
        EXPECT_EQ(g_nMabaMode, 6);
        EXPECT_EQ(g_bKeepForwardResults, 1);
        EXPECT_EQ(g_bShowEllipsoids, 0);
        EXPECT_EQ(g_strProjectText, L"project notes");
        ASSERT_EQ(g_Optimizer.GetResultCount(), 2);
        const COptResult& r = *g_Optimizer.g_OptResults->pNext;
        EXPECT_EQ(r.dError, result.dError);
        EXPECT_EQ(r.Params.Position[1].z, result.Params.Position[1].z);
        EXPECT_EQ(r.Params.ImpactPoint.y, result.Params.ImpactPoint.y);
        EXPECT_EQ(g_KinPedData.carIndex, 1);
        EXPECT_EQ(m_refresh.m_RefreshMode, 0x123450u);

        // Fields newer than the version keep the defaults of the reset.
        const bool vst = version >= 0x131313af, lights = version >= 0x131313b4;
        // At 0x131313af, for example, the entered marks come back but throwValues stays 0, as that
        // row begins with 0x131313b8; at 0x131313ac both are at their defaults.
        EXPECT_EQ(k.vstDsEntered[3], vst ? kin.vstDsEntered[3] : 0);
        EXPECT_EQ(k.throwValues[13], version >= 0x131313b8 ? kin.throwValues[13] : 0.0);
        EXPECT_EQ(k.throwSpeedTolerances[1], version >= 0x131313b9 ? kin.throwSpeedTolerances[1] : 0.0);
        EXPECT_EQ(k.vstComment, version >= 0x131313bf ? kin.vstComment : L"");
        EXPECT_EQ(The3DViewRecord().m_Lights[0].intensity, lights ? 0.75f : 1.0f);
        EXPECT_EQ(The3DViewRecord().m_Lights[0].cameraBound, version >= 0x13131403 ? 0 : 1);
        const C2DBitmap& image = *g_pRasterImages->GetAt(0);
        // Files before the display flag show their pictures.
        EXPECT_EQ(image.m_bDisplay, 1);
        EXPECT_EQ(image.m_dTransparency, version >= 0x131313f3 ? 0.5 : 0.0);
        // 999.5 lies within the range the reader accepts, whereas 1001 makes it drop the whole
        // matrix (see the test of wild matrices). Element 3 is off the diagonal, so the identity
        // older files get has 0 there.
        EXPECT_EQ(image.m_ColorMatrix[3], version >= 0x131313f4 ? 999.5f : 0.0f);
        EXPECT_EQ(image.m_bMirror, version >= 0x131313f5);
        EXPECT_EQ(g_pMBSystem->Body(0).bFrontAndBackCarContact, version >= 0x131313ab ? 1 : 0);
        const CMBSpringDamper& s = *g_pMBSystem->m_SpringDampers[0];
        EXPECT_EQ(s.m_nStrainOnly, version >= 0x131313a8 ? 1 : 0);
        // Only the default is looked at here. For the newer versions the stored force is covered
        // by the byte comparison above, and the coupling strength below is handled the same way.
        if (version < 0x131313a8) {
            EXPECT_EQ(s.m_dMaxForce, 1e9);
        }
        if (version < 0x131313b0) {
            EXPECT_EQ(g_Cars[0].m_dCouplingStrength, 1e30);
        }
    }
}

// The bytes of a project without vehicles, built from the format description.
TEST_F(ProjectSectionsB1, LayoutWithoutVehicles)
{
    g_pMBSystem->m_dTimeStep = 0.001;
    g_pMBSystem->m_nFlags = CMBSystem::kFlagDrawingContact;
    g_pMBSystem->m_SeatOffset[1] = 0.25;
    g_pMBSystem->m_dOccupantEndTime = 7;
    g_pMBSystem->m_dOccupantStartTime = 8;
    g_dTimeStep = 0.01;
    g_nMabaMode = 2;
    g_dMabaMaxDisp = 0.5;
    g_RurovDuration = 0.04;
    g_bKeepForwardResults = 1;
    g_bKeepBackwardResults = 0;
    g_bShowEllipsoids = 1;
    {
        SideViewValues side;
        side.range[3] = -0.25;
        side.length = 1.5;
        side.value = 3;
        side.further[0] = 4;
        side.furtherInt = 5;
        SetSideViewValues(side);
    }
    The3DViewRecord().m_strPhotoFile = L"v.x";
    g_strPrintDate = L"d";
    The3DViewRecord().m_Lights[2].position[1] = 0.5f;
    {
        // Ten distinct values in the file's order after the position.
        LightSourceParams& l = The3DViewRecord().m_Lights[2];
        // The pointers list the fields in file order, which differs from their order in the
        // struct. With 11 to 20 written through them, two exchanged fields show up as exchanged
        // numbers in the expected bytes.
        float* fields[10] = {&l.unused[0], &l.unused[1], &l.unused[2],        &l.lightParams[0],   &l.lightParams[1],
                             &l.coneAngle, &l.further,   &l.spotDirection[0], &l.spotDirection[1], &l.spotDirection[2]};
        for (int v = 0; v < 10; ++v) *fields[v] = 11.0f + v;
    }
    The3DViewRecord().m_Lights[2].enabled = 1;
    auto image = std::make_unique<RasterImage>();
    image->m_strFileName = L"p.png";
    image->m_dScale = 2;
    image->m_X = 0.75;
    image->m_Y = -1;
    image->m_dAngle = 0.5;
    image->m_bDisplay = 0;
    g_pRasterImages->Append(std::move(image));
    g_strProjectText = L"t";
    g_KinPedData.tr = 0.8;
    g_KinPedData.pedIndex = 1;
    g_KinPedData.results[0] = 9;
    COptParamSet set;
    set.dFriction = 0.5;
    set.ImpactPoint = Tensa::Vector3d(1, 2, 3);
    g_Optimizer.AddResult(set, 4);
    m_refresh.SetRefreshMode(0x20);

    // The kept-results word is 4000 plus the forward flag, here 4001. Behind it follow the
    // backward flag 0, the ellipsoid flag 1 and the drawing contact 1, which comes from the
    // multibody flags set above.
    std::string expected = Le32(0) + LeDouble(0.001) + Le32(0) + Le32(0) // bodies, step, occupant, elements
                           + Le32(0)                                     // diagram windows
                           + LeDouble(0.01) + Le32(2) + LeDouble(0.5) + LeDouble(0.04) + Le32(4001) + Le32(0) +
                           Le32(1) + Le32(1);
    // Side view lengths are in cm in the file: range[3] of -0.25 becomes -25 and length 1.5
    // becomes 150, while the value 3 goes out unscaled. The other three are the default ranges,
    // -20 for instance as -2000.
    for (const double v : {-2000.0, 2000.0, 500.0, -25.0, 150.0, 3.0}) expected += LeDouble(v);
    expected += LeDouble(4) + LeDouble(0) + Le32(5) + Str("v.x") + Str("d");
    for (int l = 0; l < 8; ++l) {
        // The lights' defaults: at (0, 0, 2000) [cm in the file], a point light bound to the camera.
        expected += LeDouble(0) + LeDouble(l == 2 ? 50 : 0) + LeDouble(200000);
        const double defaults[10] = {1, 1, 1, 0, 0, 180, 0, 0, 0, -1};
        // Light 2 carries the marked values 11 to 20, the other seven their defaults, so a light
        // written in the wrong place shows as well as a field in the wrong place.
        for (int v = 0; v < 10; ++v) expected += LeDouble(l == 2 ? 11 + v : defaults[v]);
        expected += Le32(l == 2 ? 1 : 0) + LeFloat(1.0f) + std::string(1, '\1');
    }
    // The position is stored in cm, 0.75 as 75 and -1 as -100; scale and angle are stored as they
    // are. The zero byte behind the angle is the display flag switched off above.
    expected += Le32(1) + Str("p.png") + LeDouble(2) + LeDouble(75) + LeDouble(-100) + LeDouble(0.5) +
                std::string(1, '\0') + LeDouble(0);
    // The colour matrix has 5 by 5 elements in one row of 25, so its diagonal sits at 0, 6, 12, 18
    // and 24, the multiples of 6.
    for (int e = 0; e < 25; ++e) expected += LeFloat(e % 6 == 0 ? 1.0f : 0.0f);
    expected += std::string(1, '\0') + Str("t");
    // The 0.25 is m_SeatOffset[1]. The occupant's start time 8 stands before the end time 7, the
    // reverse of the order in which they are set above.
    for (const double v : {2.0, 0.25, 0.5, 8.0, 7.0}) expected += LeDouble(v);
    // One optimiser result without vehicles: error, friction, restitution,
    // contact angle, impact point.
    expected += Le32(1);
    for (const double v : {4.0, 0.5, 0.0, 0.0, 1.0, 2.0, 3.0}) expected += LeDouble(v);
    for (int v = 0; v < 12; ++v) expected += LeDouble(v == 7 ? 0.8 : 0);
    // The vehicle index 0 and the pedestrian index 1 come before 20 results, of which the first is
    // 9, and the refresh mode closes the pedestrian page. With vehicles their paths follow; the
    // damage test on counts works out its offsets backwards from this order.
    expected += Le32(0) + Le32(1) + LeDouble(9) + std::string(19 * 8, '\0') + Le32(0x20);

    EXPECT_EQ(WrittenSections(kProVersionCurrent), expected);
}

// The per-vehicle fields in their places: every kinematics row holds a value
// made of its row number, so a row out of place shows.
TEST_F(ProjectSectionsB1, LayoutOfAVehicle)
{
    AddCars(1);
    CCar& car = g_Cars[0];
    CarKinParams& k = car.m_KinParams;
    // Element i of an array starting at row first gets (first + i) * 100: preValues[9] holds 1000
    // for row 10 and preFlags[0] holds 1600 for row 16. The same rule serves the double and the
    // integer arrays.
    auto rows = [](auto* v, int n, int first) {
        for (int i = 0; i < n; ++i) v[i] = (first + i) * 100;
    };
    rows(k.preValues, 15, 1);
    rows(k.preFlags, 10, 16);
    rows(k.postValues, 5, 26);
    rows(k.postFlags, 5, 31);
    rows(k.accStopValues, 19, 36);
    rows(k.accStopFlags, 7, 55);
    rows(k.collValues, 9, 62);
    rows(k.collFlags, 2, 71);
    // Texts carry row and element, so vstDs[2] is "r73.2". The entered marks below do the same in
    // numbers, row * 100 + i, which makes vstDsEntered[2] 7402.
    auto texts = [](std::wstring* v, int n, int row) {
        for (int i = 0; i < n; ++i) v[i] = fw::FromUtf8("r" + std::to_string(row) + "." + std::to_string(i));
    };
    auto entered = [](int32_t* v, int n, int row) {
        for (int i = 0; i < n; ++i) v[i] = row * 100 + i;
    };
    texts(k.vstDs, 8, 73);
    entered(k.vstDsEntered, 8, 74);
    texts(k.vstA, 8, 75);
    entered(k.vstAEntered, 8, 76);
    texts(k.vstDt, 8, 77);
    entered(k.vstDtEntered, 8, 78);
    texts(k.vstVPrime, 9, 79);
    entered(k.vstVPrimeEntered, 9, 80);
    texts(k.vstDv, 9, 81);
    entered(k.vstDvEntered, 9, 82);
    texts(k.vstV, 9, 83);
    texts(k.vstSiE, 8, 84);
    texts(k.vstTiE, 8, 85);
    // Single fields follow the row rule too: 8600 is row 86, 8800 row 88. The numbers are only
    // markers; their size has no meaning as a time or speed.
    k.vstTimeOriginBoundary = 8600;
    k.vstPermittedSpeed = 8800;
    k.vstAvoidDecel = 8900;
    k.vstEscapeTime = 9000;
    k.vstComment = L"r91";
    k.throwBrakedMode = 9600;
    for (int i = 0; i < 14; ++i) k.throwValues[i] = 9700 + i;
    k.throwSpeedTolerances[0] = 9800;
    k.throwSpeedTolerances[1] = 9801;
    k.preImpactMode = 9900;
    car.m_Shape.type = 2;
    for (int i = 0; i < 7; ++i) car.m_Shape.dist[i] = 10 + i;
    for (int i = 0; i < 8; ++i) car.m_Shape.height[i] = 20 + i;
    // Each axis gets its own whole part and each of its four values its own fraction, so both a
    // swapped axis and a swapped value are visible in the bytes.
    for (int a = 0; a < 3; ++a) car.m_HitchLimits[a] = {a + 0.5, a + 0.25, a + 0.125, a + 0.0625};
    car.m_dCouplingStrength = 5e4;
    const double rollover[3] = {0.05, 0.01, 0.5}, further[3] = {7, 8, 9};
    car.m_Rollover.m_dRefDeflection = rollover[0];
    car.m_Rollover.m_dHysteresis = rollover[1];
    car.m_Rollover.m_dFriction = rollover[2];
    std::copy(further, further + 3, car.m_Rollover.m_dStoredValues);
    car.m_DxfTime.LoadSideViewBitmap(L"side.bmp");
    car.m_dKeptPair[0] = 1.5;
    car.m_dKeptPair[1] = 2.5;
    // The model is a real file, while side.bmp and c.bmp are names this test creates no files for.
    // All three names are expected in the output as they were given.
    test_support::WriteFile(m_dir.Path() / "m.x", "xof ");
    const std::string model = (m_dir.Path() / "m.x").string();
    car.m_DxfTime.Load3DModel(car, fw::FromUtf8(model));
    car.m_DxfTime.LoadCarBitmap(L"c.bmp");
    car.m_Path.InsertTrackPoint(0, {0.25, -0.5});

    auto d = [](double v) { return LeDouble(v); };
    auto n = [](int row) { return LeDouble(row * 100); };
    auto i32 = [](int row) { return Le32(static_cast<uint32_t>(row * 100)); };
    auto str = [](int row, int i) { return Str("r" + std::to_string(row) + "." + std::to_string(i)); };
    // The entered marks are 32-bit in memory but 16-bit in the file. The largest marker, 8208 for
    // the last element of row 82, still fits.
    auto i16 = [](int row, int i) { return Le16(static_cast<uint16_t>(row * 100 + i)); };

    std::string e = Le32(0) + d(0.001) + Le32(0) + Le32(0) + Le32(0); // no bodies, no windows
    // The file splits preValues: rows 1 to 10 come first, then the flags 16 to 25, and only then
    // rows 11 to 15. File order and array order are different things throughout this block, and
    // the writer has to keep the former.
    for (int r = 1; r <= 10; ++r) e += n(r);
    for (int r = 16; r <= 25; ++r) e += i32(r);
    for (int r = 11; r <= 15; ++r) e += n(r);
    for (int r = 26; r <= 30; ++r) e += n(r);
    for (int r = 31; r <= 35; ++r) e += i32(r);
    // The collision rows are out of order in the file: the second value before the first, the
    // second flag before the first, then values 8, 9, 3, 4, 6, 7 and 5 of collValues.
    e += n(63) + n(62) + i32(72) + i32(71);
    for (const int r : {69, 70, 64, 65, 67, 68, 66}) e += n(r);
    e += i32(99);
    // The table is stored interval by interval, not array by array. Eight rounds here and seven in
    // the next loop leave out the last element of vstVPrime, vstDv, vstV, vstA, vstSiE and vstTiE;
    // the highest ones stored are vstV[7] and vstTiE[6], which the round-trip test samples.
    for (int i = 0; i < 8; ++i)
        e += str(77, i) + str(81, i) + str(73, i) + str(83, i) + str(79, i) + i16(74, i) + i16(78, i) + i16(80, i) +
             i16(82, i);
    for (int i = 0; i < 7; ++i) e += str(75, i) + str(84, i) + str(85, i) + i16(76, i);
    // Row 89, the avoidance deceleration, stands before row 88, the permitted speed.
    e += i32(86) + n(89) + n(88) + n(90) + Str("r91") + i32(96);
    for (int i = 0; i < 14; ++i) e += d(9700 + i);
    e += d(9800) + d(9801);
    // Shape, time step and tape measure, coupling (yaw, pitch, roll), durations.
    e += Le32(2);
    for (int i = 0; i < 7; ++i) e += d(10 + i);
    for (int i = 0; i < 8; ++i) e += d(20 + i);
    e += d(0.005) + Le32(0);
    // The axes go out from index 2 down to 0, so yaw is first although it is last in the array.
    for (const int a : {2, 1, 0}) e += d(a + 0.5) + d(a + 0.25) + d(a + 0.125) + d(a + 0.0625);
    e += d(5e4) + d(0.25) + d(0.05);
    // Kept results with every field, the further drawing, the side view.
    e += Le32(4000) + Le32(0) + Le32(0) + Le32(0) + d(0.05) + d(0.01) + d(0.5) + d(7) + d(8) + d(9);
    {
        // The empty drawing's bytes come from the drawing writer itself. That pins where the block
        // stands among the vehicle's fields but not how a drawing is laid out, so a change of the
        // drawing format leaves this test alone.
        Zeichna::CBinOutputFile f(0x4000, 0x40000);
        ASSERT_TRUE(f.Open(Path("empty.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
        uint64_t end = 0;
        ASSERT_EQ(WriteDrawingToProFile(f, Zeichna::CDxfDraw(), end, kProVersionCurrent), 0);
        f.Close();
    }
    e += Bytes("empty.bin");
    for (const double v : {-2000.0, 2000.0, 500.0, -20.0, 0.0, 0.0}) e += d(v);
    // The kept pair is written second element first, 2.5 before 1.5.
    e += Str("side.bmp") + d(2.5) + d(1.5);
    // The stop rows are mixed as well: values 36 to 47, flags 55 to 60, values 48 to 54 and last
    // flag 61. The three rollover values then stand in the file a second time, after their first
    // place among the kept results.
    for (int r = 36; r <= 46; ++r) e += n(r);
    e += n(47) + i32(55);
    for (int r = 56; r <= 60; ++r) e += i32(r);
    for (int r = 48; r <= 54; ++r) e += n(r);
    e += i32(61) + d(0.05) + d(0.01) + d(0.5);
    const std::string sections = WrittenSections(kProVersionCurrent);
    // The expected bytes are only the front of the group. Without this check substr would quietly
    // return a shorter string if the writer had stopped early.
    ASSERT_GT(sections.size(), e.size());
    EXPECT_EQ(FirstDifference(sections.substr(0, e.size()), e), std::string::npos);

    // Behind the side view, lights, pictures and project settings: the
    // vehicle's model and picture, and at the end its path in cm.
    const std::string files = Le32(0) + Str(model) + Str("c.bmp") + Str("");
    EXPECT_NE(sections.find(files, e.size()), std::string::npos);
    // One path point takes 20 bytes, a 32-bit count and two doubles. The point 0.25, -0.5 is
    // stored in cm as 25 and -50.
    EXPECT_EQ(sections.substr(sections.size() - 20), Le32(1) + d(25) + d(-50));
}

// The bytes of an old file up to the sections the version holds: an empty
// multibody block and no diagram windows, then the vehicles' first
// kinematics part and what follows.
std::string OldStart(int cars)
{
    // Bodies, time step, elements, diagram windows.
    std::string b = Le32(0) + LeDouble(0.001) + Le32(0) + Le32(0);
    // The bytes hold no vehicle count, as the reader goes by the vehicles already in the project;
    // the number passed here must equal the list's. Each vehicle takes 180 bytes. The 10 in the
    // tenth double, the 7 in the first flag and the 1 in the last are what the old-file test looks
    // for.
    for (int i = 0; i < cars; ++i) {
        for (int k = 0; k < 10; ++k) b += LeDouble(k + 1);
        for (int k = 0; k < 10; ++k) b += Le32(k == 0 ? 7 : 0);
        for (int k = 0; k < 5; ++k) b += LeDouble(0.5);
        for (int k = 0; k < 5; ++k) b += Le32(1);
    }
    return b;
}

TEST_F(ProjectSectionsB1, OldFilesGetTheDefaults)
{
    AddCars(2);
    g_Cars[0].m_dLength = 4.11;
    g_Cars[0].m_dHeight = 1.47;
    g_Cars[1].m_dLength = 13.7;
    g_Cars[1].m_dHeight = 4.2;
    // A version that stores no tape-measure mode takes it from the profile; the 3 written here is
    // expected again after reading 0x13131360.
    m_profile.WriteInt(L"MABA", L"MABAVER", 3);
    // These start off their defaults on purpose, as a check that the reader assigns a default
    // proves nothing when the value was there before. The blocks below are read one after the
    // other into the same project without a reset, so each read starts from the state the last one
    // left.
    g_dTimeStep = 0.02;
    g_bKeepForwardResults = g_bKeepBackwardResults = 1;
    g_bShowEllipsoids = 0;
    {
        SideViewValues side;
        side.range[0] = 1;
        SetSideViewValues(side);
    }
    g_strPrintDate = L"today";
    The3DViewRecord().m_strPhotoFile = L"view.x";

    // No shapes below 0x1313135f: they come from length and height.
    ASSERT_TRUE(ReadSections(OldStart(2), 0x1313135e));
    EXPECT_EQ(GetSideViewValues().range[0], -20.0);
    EXPECT_EQ(GetSideViewValues().range[3], -0.2);
    EXPECT_EQ(g_strPrintDate, L"");
    EXPECT_EQ(The3DViewRecord().m_strPhotoFile, L"");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const double l = g_Cars[i].m_dLength, h = g_Cars[i].m_dHeight;
        const VehShapeParams& s = g_Cars[i].m_Shape;
        EXPECT_EQ(s.type, 0);
        const double dist[7] = {0.05, 2 * l / 137, 35 * l / 137, 20 * l / 137, 0.03, 20 * l / 137, 22 * l / 137};
        const double height[8] = {0.35, 0.5, 24 * h / 42, 27 * h / 42, 0.35, 0.5, 27 * h / 42, 8 * h / 42};
        // Compared within a few rounding steps, since the products and quotients may be evaluated
        // in another order than in the reader.
        for (int k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(s.dist[k], dist[k]);
        for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(s.height[k], height[k]);
        EXPECT_EQ(g_Cars[i].m_KinParams.preValues[9], 10.0);
        EXPECT_EQ(g_Cars[i].m_KinParams.preFlags[0], 7);
        EXPECT_EQ(g_Cars[i].m_KinParams.postFlags[4], 1);
    }
    // With a length of 13.7 the second distance is 2 * 13.7 / 137 = 0.2, and with a height of 4.2
    // the last height is 8 * 4.2 / 42 = 0.8. These two plain numbers guard against a mistake
    // shared by the formulas above.
    EXPECT_DOUBLE_EQ(g_Cars[1].m_Shape.dist[1], 0.2);
    EXPECT_DOUBLE_EQ(g_Cars[1].m_Shape.height[7], 0.8);

    // 0x13131360 holds shapes (without height 8) but no time step.
    std::string b = OldStart(2);
    // The 14 doubles count from 0 to 13: seven distances take 0 to 6 and seven heights 7 to 13. So
    // height[6] is 13, and height[7], which this version does not store, gets 0.25.
    for (int i = 0; i < 2; ++i) {
        b += Le32(4);
        for (int k = 0; k < 14; ++k) b += LeDouble(k);
    }
    ASSERT_TRUE(ReadSections(b, 0x13131360));
    EXPECT_EQ(g_dTimeStep, 0.005);
    EXPECT_EQ(g_nMabaMode, 3);
    EXPECT_EQ(g_Cars[1].m_Shape.type, 4);
    EXPECT_EQ(g_Cars[1].m_Shape.height[6], 13.0);
    EXPECT_EQ(g_Cars[1].m_Shape.height[7], 0.25);
    EXPECT_EQ(g_dMabaMaxDisp, 0.25);
    EXPECT_EQ(g_RurovDuration, 0.05);

    // 0x13131369: time step, couplings with three values an axis, the tape
    // measure's displacement and the impact duration, no kept results.
    b = OldStart(2);
    for (int i = 0; i < 2; ++i) {
        b += Le32(0);
        for (int k = 0; k < 14; ++k) b += LeDouble(1);
    }
    b += LeDouble(0.01) + Le32(2);
    // Nine values a vehicle: yaw gets 1, 2, 3, pitch 4, 5, 6 and roll 7, 8, 9. Index 2 of the
    // limits is yaw, hence its neutral value 1, and index 0 is roll, hence its stiffness 9.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 9; ++k) b += LeDouble(k + 1);
    b += LeDouble(0.3) + LeDouble(0.07);
    // Emptied, and the contact flag set on the next line, so that the checks can tell that the
    // reader itself rebuilds the ellipsoids and clears the flag for a version without these
    // fields.
    g_Cars[0].m_Rollover.DeleteEllipsoids();
    g_pMBSystem->m_nFlags = CMBSystem::kFlagDrawingContact;
    ASSERT_TRUE(ReadSections(b, 0x13131369));
    EXPECT_EQ(g_dTimeStep, 0.01);
    EXPECT_EQ(g_nMabaMode, 2) << "from 0x13131368 the mode is taken as it stands";
    EXPECT_EQ(g_bKeepForwardResults, 0);
    EXPECT_EQ(g_bKeepBackwardResults, 0);
    EXPECT_EQ(g_bShowEllipsoids, 1);
    EXPECT_EQ(g_pMBSystem->m_nFlags & CMBSystem::kFlagDrawingContact, 0u);
    EXPECT_GE(g_Cars[0].m_Rollover.GetCount(), 4u) << "the body's set is made anew";
    // Yaw, pitch, roll in the file; the damping came later.
    EXPECT_EQ(g_Cars[1].m_HitchLimits[2].neutral, 1.0);
    EXPECT_EQ(g_Cars[1].m_HitchLimits[0].stiffness, 9.0);
    EXPECT_EQ(g_Cars[1].m_HitchLimits[0].friction, 0.0);
    EXPECT_EQ(g_Cars[1].m_dCouplingStrength, 1e30);
    EXPECT_EQ(g_dMabaMaxDisp, 0.3);
    EXPECT_EQ(g_RurovDuration, 0.07);

    // Below 0x13131368 a tape-measure mode that is not 0 gets bit 0.
    b = OldStart(1) + Le32(0) + std::string(14 * 8, '\0') + LeDouble(0.01) + Le32(2) + std::string(9 * 8, '\0');
    // The block was built for one vehicle, so the two from before have to go. Its stored mode 2
    // gets bit 0 added and reads back as 3, whereas 0x13131369 above kept its 2.
    m_list.RemoveAll();
    AddCars(1);
    ASSERT_TRUE(ReadSections(b, 0x13131362));
    EXPECT_EQ(g_nMabaMode, 3);
}

// The kept-results word tells by its thousands which fields follow.
TEST_F(ProjectSectionsB1, KeptResultsWordSelectsTheFields)
{
    AddCars(1);
    const std::string head = OldStart(1) + Le32(0) + std::string(14 * 8, '\0') + LeDouble(0.01) + Le32(0) +
                             std::string(9 * 8, '\0') + LeDouble(0.25) + LeDouble(0.05);
    // One stored word with the bytes behind it and the state expected after reading: value is the
    // reference deflection, further the first of the stored values that follow it.
    struct Case {
        int32_t word;
        std::string rest;
        int32_t forward, ellipsoids;
        bool contact;
        double value, further;
    };
    // The first three are the rollover values and the last three the further ones, so a reader
    // that starts at the wrong double gets 4 where 1 is expected.
    const std::string six = LeDouble(1) + LeDouble(2) + LeDouble(3) + LeDouble(4) + LeDouble(5) + LeDouble(6);
    const Case cases[] = {
        {1, "", 1, 1, false, 0, 0},
        {1001, LeDouble(4) + LeDouble(5) + LeDouble(6), 1, 1, false, 0, 4},
        {2000, Le32(0) + LeDouble(4) + LeDouble(5) + LeDouble(6), 0, 0, false, 0, 4},
        {3001, Le32(0) + six, 1, 0, false, 1, 4},
        {4001, Le32(0) + Le32(1) + six, 1, 0, true, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Without a fresh detector and cleared flags a case could pass on what the case before it
        // had read. The deflection is set to 0 because words below 3000 do not carry it and must
        // leave it alone.
        g_Cars[0].m_Rollover = CRolloverDetector();
        g_Cars[0].m_Rollover.m_dRefDeflection = 0;
        g_pMBSystem->m_nFlags = 0;
        // The units digit is the forward flag and the thousands pick the layout: 1001 means
        // forward on with three further doubles, 2000 puts an ellipsoid word before them, 3001
        // adds the rollover values and 4001 the contact word. The backward flag is 1 in all the
        // cases.
        ASSERT_TRUE(ReadSections(head + Le32(uint32_t(c.word)) + Le32(1) + c.rest, 0x1313136a));
        EXPECT_EQ(g_bKeepForwardResults, c.forward);
        EXPECT_EQ(g_bKeepBackwardResults, 1);
        EXPECT_EQ(g_bShowEllipsoids, c.ellipsoids);
        EXPECT_EQ((g_pMBSystem->m_nFlags & CMBSystem::kFlagDrawingContact) != 0, c.contact);
        EXPECT_EQ(g_Cars[0].m_Rollover.m_dRefDeflection, c.value);
        EXPECT_EQ(g_Cars[0].m_Rollover.m_dStoredValues[0], c.further);
    }
}

// The oldest multibody layouts: no kind words, so every element is a joint
// named by its running number; short spring records widen to both ends.
TEST_F(ProjectSectionsB1, OldMultibodyBlock)
{
    std::string b = Le32(1) + LeDouble(0.002); // one body, no occupant flag yet
    b += Le32(5) + Str("head");                // index, name (no system number yet)
    // Six colour parts, each above what one byte can hold; the body's first colour is expected
    // with 0xff in each part.
    for (int k = 0; k < 6; ++k) b += Le32(0x1ff);
    b += LeDouble(70);
    for (int k = 0; k < 9; ++k) b += LeDouble(k == 0 ? 2 : 0);
    b += LeDouble(1e5) + LeDouble(0.2) + LeDouble(0.6); // stiffness, hysteresis, ground friction
    b += LeDouble(0.1) + LeDouble(0.2) + LeDouble(0.3) + LeDouble(0.5);
    b += std::string(12 * 8, '\0');
    b += Le32(2); // two elements, both joints at this version
    // An element is two body indices, a friction of 0.4 and six further doubles, 64 bytes in all.
    // With no kind word in front, a reader expecting one would run out of step at the first
    // element.
    for (int j = 0; j < 2; ++j) b += Le32(0) + Le32(0) + LeDouble(0.4) + std::string(6 * 8, '\0');
    ASSERT_TRUE(ReadSections(b, 0x13131359));
    ASSERT_EQ(g_pMBSystem->m_Bodies.size(), 1u);
    const CMultiBodyElement& body = g_pMBSystem->Body(0);
    EXPECT_EQ(body.Index, 0) << "the list position, not the stored 5";
    EXPECT_EQ(body.m_strName, L"head");
    EXPECT_EQ(body.m_Colour1, MBRgb(0xff, 0xff, 0xff));
    EXPECT_EQ(body.m_dFrictionCars, 0.6) << "taken from the ground friction";
    EXPECT_EQ(body.m_dN, 1.0) << "an exponent below 1 is raised";
    EXPECT_EQ(body.System, 40000) << "numbered afresh: the block holds no numbers yet";
    ASSERT_EQ(g_pMBSystem->m_Joints.size(), 2u);
    EXPECT_EQ(g_pMBSystem->m_Joints[0]->m_strName, L"Joint 01");
    EXPECT_EQ(g_pMBSystem->m_Joints[1]->m_strName, L"Joint 02");
    EXPECT_TRUE(g_pMBSystem->m_SpringDampers.empty());

    // 0x1313137a: kind words; a spring-damper with the short parameters.
    // No bodies, the occupant flag 0, one element of kind 1 from body 0 to a vehicle end.
    b = Le32(0) + LeDouble(0.002) + Le32(0) + Le32(1) + Le32(1) + Le32(0) + Le32(uint32_t(-1));
    b += std::string(6 * 8, '\0');
    for (const double v : {10.0, 0.0, 0.0, 20.0, 0.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) b += LeDouble(v);
    // What else 0x1313137a holds without vehicles: diagram windows, time
    // step, tape measure, impact duration, kept results, side view, 3D file.
    b += Le32(0) + LeDouble(0.005) + Le32(0) + LeDouble(0.25) + LeDouble(0.05);
    b += Le32(4000) + Le32(0) + Le32(1) + Le32(0) + std::string(6 * 8, '\0');
    b += std::string(2 * 8, '\0') + Le32(0) + Str("");
    ASSERT_TRUE(ReadSections(b, 0x1313137a));
    ASSERT_EQ(g_pMBSystem->m_SpringDampers.size(), 1u);
    const CMBSpringDamper& s = *g_pMBSystem->m_SpringDampers[0];
    EXPECT_EQ(s.m_strName, L"Spring/Damper 01");
    // The stored 10 goes to both stiffnesses and the 20 to both dampings; 1, 2, 3 fill RotC1 and
    // RotC2, and 4, 5, 6 fill RotD1 and RotD2. The X values are all 1 although the record has
    // zeros behind the 10 and the 20.
    const double expected[24] = {10, 10, 1, 20, 20, 1, 1, 2, 3, 1, 2, 3, 1, 1, 1, 4, 5, 6, 4, 5, 6, 1, 1, 1};
    const double read[24] = {s.m_dC1,      s.m_dC2,      s.m_dX1,      s.m_dD1,      s.m_dD2,      s.m_dX2,
                             s.m_RotC1.x,  s.m_RotC1.y,  s.m_RotC1.z,  s.m_RotC2.x,  s.m_RotC2.y,  s.m_RotC2.z,
                             s.m_RotSX1.x, s.m_RotSX1.y, s.m_RotSX1.z, s.m_RotD1.x,  s.m_RotD1.y,  s.m_RotD1.z,
                             s.m_RotD2.x,  s.m_RotD2.y,  s.m_RotD2.z,  s.m_RotDX1.x, s.m_RotDX1.y, s.m_RotDX1.z};
    for (int k = 0; k < 24; ++k) EXPECT_EQ(read[k], expected[k]) << k;
    EXPECT_EQ(s.m_dMaxForce, 1e9);
    EXPECT_EQ(g_pMBSystem->m_nFlags & CMBSystem::kFlagOccupant, 0u);
}

TEST_F(ProjectSectionsB1, JointsWithoutTheirBodiesAreDropped)
{
    // The reference is used again after the reset and the open, so the test relies on both keeping
    // the same system object and changing only its contents.
    CMBSystem& mb = *g_pMBSystem;
    mb.AddBody();
    mb.AddBody();
    // With two bodies the valid indices are 0 and 1, so only the first joint stays. An end of -1
    // is no body either: a joint is dropped for it, while the spring-damper in the test above is
    // kept with such an end.
    for (const auto& [first, second] : {std::pair{0, 1}, std::pair{0, 2} /* no such body */, std::pair{-1, 0}}) {
        CMBJoint& j = *mb.AddJoint();
        j.m_nBody1 = first;
        j.m_nBody2 = second;
    }
    // The history marks the first joint, so the checks after the open can tell that the one left
    // is the right one and kept its data.
    mb.m_Joints[0]->m_History = {{1, 2, 3, 4, 5, 6, 7, 0}};
    ASSERT_EQ(SaveProject(Path("mb.pro"), kProOpSave, 0), 0);
    Reset();
    ASSERT_EQ(OpenProject(Path("mb.pro")), 0);
    ASSERT_EQ(mb.m_Joints.size(), 1u);
    EXPECT_EQ(mb.m_Joints[0]->m_History.size(), 1u);
    EXPECT_TRUE(mb.m_Joints[0]->HasBodies()) << "linked to the bodies read";
    EXPECT_TRUE(mb.IsActive());
}

TEST_F(ProjectSectionsB1, SideViewPictureIsFoundBelowThePictureFolder)
{
    const std::filesystem::path pictures = m_dir.Path() / "pictures";
    std::filesystem::create_directories(pictures / "Trucks");
    test_support::WriteFile(pictures / "Trucks" / "side.bmp", test_support::Bmp24(2, 2));
    // This picture lies beside the picture folder, not below it. Joining the folder with
    // "..\escape.bmp" would lead here, which makes the last case fail if the search ever followed
    // the two dots.
    test_support::WriteFile(m_dir.Path() / "escape.bmp", test_support::Bmp24(2, 2));
    m_profile.WriteString(L"DIRECTORIES", L"CARBMPPATH", fw::FromUtf8(pictures.string()));
    const std::wstring present = fw::FromUtf8((pictures / "Trucks" / "side.bmp").string());

    struct Case {
        const char* name;
        std::wstring stored, loaded;
        bool found;
    };
    // In the moved case the old path's last folder and name, trucks\SIDE.BMP, are found as
    // Trucks/side.bmp below the picture folder, whatever the case of the letters. When nothing is
    // found the stored name is kept unchanged, so it is not lost when the project is saved again.
    const Case cases[] = {
        {"present as stored", present, present, true},
        {"folder moved", L"D:\\old\\place\\trucks\\SIDE.BMP", present, true},
        {"moved, forward slashes", L"/mnt/old/Trucks/side.bmp", present, true},
        {"no such picture", L"D:\\old\\Trucks\\gone.bmp", L"D:\\old\\Trucks\\gone.bmp", false},
        {"climbing out", L"D:\\x\\..\\escape.bmp", L"D:\\x\\..\\escape.bmp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        BuildProject(1, 2, 0);
        g_Cars[0].m_DxfTime.LoadSideViewBitmap(c.stored);
        ASSERT_EQ(SaveProject(Path("side.pro"), kProOpSave, 0), 0);
        Reset();
        ASSERT_EQ(OpenProject(Path("side.pro")), 0);
        EXPECT_EQ(g_Cars[0].m_DxfTime.GetSideViewBmp()->m_strFileName, c.loaded);
        EXPECT_EQ(g_Cars[0].m_DxfTime.GetSideViewBmp()->IsLoaded(), c.found);
    }
}

TEST_F(ProjectSectionsB1, PicturesAndModelsAcceptEitherSeparator)
{
    std::filesystem::create_directories(m_dir.Path() / "pics");
    test_support::WriteFile(m_dir.Path() / "pics" / "car.bmp", test_support::Bmp24(4, 2));
    test_support::WriteFile(m_dir.Path() / "pics" / "car.x", "xof ");
    const std::wstring folder = fw::FromUtf8(m_dir.Path().string());
    BuildProject(1, 2, 0);
    // The separators are mixed within one path, backslashes after the test folder here and one of
    // each for the model, so converting just the first one would not be enough.
    g_Cars[0].m_DxfTime.LoadCarBitmap(folder + L"\\pics\\car.bmp");
    g_Cars[0].m_DxfTime.Load3DModel(g_Cars[0], folder + L"/pics\\car.x");
    ASSERT_EQ(SaveProject(Path("pics.pro"), kProOpSave, 0), 0);
    Reset();
    ASSERT_EQ(OpenProject(Path("pics.pro")), 0);
    EXPECT_TRUE(g_Cars[0].m_DxfTime.GetCarBitmap()->IsLoaded());
    EXPECT_TRUE(g_Cars[0].m_DxfTime.Get3DModel()->IsLoaded());
    // The loaded model is among the project's referenced files.
    ProjectLinks links;
    const std::vector<std::wstring> models = links.LoadedVehicleModels();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0], g_Cars[0].m_DxfTime.Get3DModel()->GetFileName());
}

TEST_F(ProjectSectionsB1, BackgroundPicturesKeepTheirFlagsAndEmbeddedPixels)
{
    test_support::WriteFile(m_dir.Path() / "a.bmp", test_support::Bmp24(4, 2));
    // Grey levels from 0 to 94, different for each of the nine pixels: the multiplication copies
    // the level into all three colour bytes. A row or pixel out of place in the embedded data
    // therefore shows.
    test_support::WriteFile(m_dir.Path() / "b.bmp", test_support::Bmp24(3, 3, [](int32_t x, int32_t y) {
                                return static_cast<uint32_t>(x * 40 + y * 7) * 0x010101u;
                            }));
    // The setting belongs to the program, not to the project, so it is remembered here and put
    // back at the end for the tests that run later.
    const bool embedded = GetProgramSettings()->m_bSaveBmpInPro;
    for (const bool embed : {false, true}) {
        SCOPED_TRACE(embed);
        Reset();
        BuildProject(1, 2, 0);
        GetProgramSettings()->m_bSaveBmpInPro = embed;
        RasterImage* a = g_pRasterImages->AddFromFile(fw::FromUtf8((m_dir.Path() / "a.bmp").string()));
        RasterImage* b = g_pRasterImages->AddFromFile(fw::FromUtf8((m_dir.Path() / "b.bmp").string()));
        ASSERT_TRUE(a && b);
        a->SetPosition(1.5, -2);
        a->SetAngle(0.25);
        a->SetTransparency(0.4);
        a->SetWhiteTransparency(true);
        a->MulColors(1.5f);
        a->SetMirror(true);
        b->m_bDisplay = 0;
        b->SetScale(3);
        b->m_bLocked = 1;
        // The pixels are copied inside a lambda so that the lock on the memory block ends before
        // the project is saved.
        const std::vector<unsigned char> pixels = [&] {
            fw::GlobalLockScope lock(b->GetTexture()->GetHDib());
            return std::vector<unsigned char>(lock.bytes(), lock.bytes() + fw::GlobalSize(b->GetTexture()->GetHDib()));
        }();
        ASSERT_EQ(SaveProject(Path("pictures.pro"), kProOpSave, 0), 0);
        Reset();
        // Switched off before the open, so that finding it on afterwards shows that the project
        // file brought the setting back.
        GetProgramSettings()->m_bSaveBmpInPro = false;
        // With the file gone, the texture checked below can come only from the pixels held in the
        // project.
        if (embed) std::filesystem::remove(m_dir.Path() / "b.bmp");
        ASSERT_EQ(OpenProject(Path("pictures.pro")), 0);
        ASSERT_EQ(g_pRasterImages->GetCount(), 2);
        const RasterImage* ra = g_pRasterImages->GetAt(0);
        const RasterImage* rb = g_pRasterImages->GetAt(1);
        EXPECT_EQ(ra->m_X, 1.5);
        EXPECT_EQ(ra->m_Y, -2);
        EXPECT_EQ(ra->m_dAngle, 0.25);
        EXPECT_EQ(ra->m_dTransparency, 0.4);
        EXPECT_EQ(ra->m_bColorProcessing, 1);
        EXPECT_EQ(ra->m_bWhiteTransparency, 1);
        EXPECT_EQ(ra->m_ColorMatrix[0], 1.5f);
        EXPECT_EQ(ra->m_bMirror, 1);
        EXPECT_EQ(ra->m_bLocked, 0);
        EXPECT_EQ(rb->m_bDisplay, 0);
        EXPECT_EQ(rb->m_dScale, 3);
        EXPECT_EQ(rb->m_bLocked, 1);
        EXPECT_EQ(rb->m_strFileName, fw::FromUtf8((m_dir.Path() / "b.bmp").string()));
        EXPECT_EQ(GetProgramSettings()->m_bSaveBmpInPro, embed);
        if (embed) {
            ASSERT_TRUE(rb->HasTexture()) << "the file is gone, the project held the pixels";
            fw::GlobalLockScope lock(rb->GetTexture()->GetHDib());
            EXPECT_EQ(std::vector<unsigned char>(lock.bytes(), lock.bytes() + pixels.size()), pixels);
        }
    }
    GetProgramSettings()->m_bSaveBmpInPro = embedded;
}

TEST_F(ProjectSectionsB1, WildColourMatrixGetsTheIdentity)
{
    // Values just beyond the limit on both sides, and two that are no ordinary numbers. NaN needs
    // its own case because every ordered comparison with it is false, so a plain check for too
    // large or too small lets it pass.
    const float wild[] = {1001.0f, -1001.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()};
    for (const float v : wild) {
        SCOPED_TRACE(v);
        Reset();
        auto image = std::make_unique<RasterImage>();
        // A harmless value beside the bad one: element 7 is expected as 0 after the open, which
        // shows that the whole matrix is replaced and not just the element out of range.
        image->m_ColorMatrix[7] = 0.5f;
        image->m_ColorMatrix[13] = v;
        g_pRasterImages->Append(std::move(image));
        ASSERT_EQ(SaveProject(Path("matrix.pro"), kProOpSave, 0), 0);
        Reset();
        ASSERT_EQ(OpenProject(Path("matrix.pro")), 0);
        ASSERT_EQ(g_pRasterImages->GetCount(), 1);
        const float* m = g_pRasterImages->GetAt(0)->m_ColorMatrix;
        for (int k = 0; k < 25; ++k) EXPECT_EQ(m[k], k % 6 == 0 ? 1.0f : 0.0f) << k;
    }
}

// A file damaged inside this group opens nothing: 1117, result 2 and the
// project as the reset left it.
class ProjectSectionsB1Damage : public ProjectSectionsB1 {
protected:
    // The reset afterwards lets the next damaged file start from the same state, the one the
    // fingerprint was taken from.
    void ExpectRefused(const std::string& bytes, const std::string& reset)
    {
        ExpectOpenRefused(bytes, reset);
        Reset();
    }

    // Where the group begins and ends in a saved file: the sections behind
    // it are written on their own to learn their length.
    std::pair<size_t, size_t> GroupRange(const std::string& file)
    {
        // Bytes 12 to 15 of the file give the offset just behind the next group, lowest byte
        // first. The casts through unsigned char keep bytes from 0x80 up from being widened as
        // negative numbers.
        const uint32_t chunks = static_cast<uint32_t>(static_cast<unsigned char>(file[12])) |
                                static_cast<uint32_t>(static_cast<unsigned char>(file[13])) << 8 |
                                static_cast<uint32_t>(static_cast<unsigned char>(file[14])) << 16 |
                                static_cast<uint32_t>(static_cast<unsigned char>(file[15])) << 24;
        {
            Zeichna::CBinOutputFile f(0x4000, 0x40000);
            EXPECT_TRUE(f.Open(Path("after.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
            WriteProjectSectionsB2(f, kProVersionCurrent);
            f.Close();
        }
        // Counted from the back: with an offset of 5000, 600 bytes in the next group and 1400 in
        // this one, the range is 3000 to 4400. Both groups are written from the live project at
        // the current version, so call this before the reset and for a file saved at that version.
        const size_t end = chunks - Bytes("after.bin").size();
        return {end - WrittenSections(kProVersionCurrent).size(), end};
    }
};

TEST_F(ProjectSectionsB1Damage, CutInsideTheGroup)
{
    FillSectionsB1();
    ASSERT_EQ(SaveProject(Path("full.pro"), kProOpSave, 0), 0);
    const std::string bytes = Bytes("full.pro");
    const auto [begin, end] = GroupRange(bytes);
    ASSERT_LT(begin, end);
    Reset();
    const std::string reset = Fingerprint();
    std::set<size_t> cuts = {begin + 1, begin + 4, end - 1};
    // About 60 cuts spread evenly over the group, as each one costs a whole open and reset. The
    // step is at least 1; for a group under 60 bytes the division gives 0 and the loop would not
    // end.
    for (size_t k = begin; k < end; k += std::max<size_t>(1, (end - begin) / 60)) cuts.insert(k);
    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut - begin);
        ExpectRefused(bytes.substr(0, cut), reset);
        if (HasFatalFailure()) return;
    }
}

TEST_F(ProjectSectionsB1Damage, CountsAndIndicesBeyondTheFile)
{
    AddCars(1);
    g_Cars[0].m_Path.InsertTrackPoint(0, {1, 2});
    auto image = std::make_unique<RasterImage>();
    image->m_strFileName = L"plan.png";
    g_pRasterImages->Append(std::move(image));
    ASSERT_EQ(SaveProject(Path("counts.pro"), kProOpSave, 0), 0);
    const std::string bytes = Bytes("counts.pro");
    const auto [begin, end] = GroupRange(bytes);
    Reset();
    const std::string reset = Fingerprint();

    // The path count stands 4 + 16 bytes before the group's end, the raster
    // picture count right behind the lights.
    const size_t path = end - 20;
    ASSERT_EQ(bytes.substr(path, 4), Le32(1));
    // The count is searched together with the name behind it, because the word 1 alone occurs in
    // many places.
    const size_t images = bytes.find(Le32(1) + Str("plan.png"), begin);
    ASSERT_NE(images, std::string::npos);
    // The pedestrian page's two indices stand before its results and the refresh mode.
    const size_t ped = path - 4 - 20 * 8 - 8;

    struct Case {
        const char* name;
        size_t at;
        std::string value;
    };
    // The values sit at the edges: 0x10000000 points of 16 bytes are 2 to the power of 32 bytes,
    // which a 32-bit product would turn into 0, and 0x80000000 is the lowest negative count. An
    // index of 32 is one the reader must refuse, as is -1 for the pedestrian.
    const Case cases[] = {
        {"path count", path, Le32(0x10000000)},
        {"negative path count", path, Le32(0xffffffff)},
        {"picture count", images, Le32(0x7fffffff)},
        {"negative picture count", images, Le32(0x80000000)},
        {"vehicle index", ped, Le32(32)},
        {"pedestrian index", ped + 4, Le32(0xffffffff)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = bytes;
        // Four bytes replace four, so the rest of the file keeps its offsets and the refusal can
        // come only from the changed word.
        damaged.replace(c.at, 4, c.value);
        ExpectRefused(damaged, reset);
    }
}

TEST_F(ProjectSectionsB1Damage, NonsenseNumbersAreRefused)
{
    AddCars(1);
    g_Cars[0].m_Path.InsertTrackPoint(0, {1, 2});
    ASSERT_EQ(SaveProject(Path("nan.pro"), kProOpSave, 0), 0);
    const std::string bytes = Bytes("nan.pro");
    const auto [begin, end] = GroupRange(bytes);
    Reset();
    const std::string reset = Fingerprint();
    const std::string nan = LeDouble(std::numeric_limits<double>::quiet_NaN());

    // A NaN path point, and a time step that is not a positive number.
    std::string damaged = bytes;
    // The last 16 bytes are the path point's two doubles; this overwrites the first of them.
    damaged.replace(end - 16, 8, nan);
    ExpectRefused(damaged, reset);
    // The default step 0.005 is located by the tape-measure mode 0 behind it. Zero and negative
    // steps are tried as well as NaN, since each needs to be caught by the check for a positive
    // number.
    const size_t step = bytes.find(LeDouble(0.005) + Le32(0), begin);
    ASSERT_NE(step, std::string::npos);
    for (const std::string& v : {nan, LeDouble(0), LeDouble(-0.01)}) {
        damaged = bytes;
        damaged.replace(step, 8, v);
        ExpectRefused(damaged, reset);
    }
}

} // namespace
