/*
 * Checks how a vehicle gets its set of contact ellipsoids, how the set is placed in the world, and
 * how it is stored and read back. The vehicle tests begin with WorkedCar, which also resets the
 * pose and clears m_bLoaded, then change some values and call CreateEllipsoids to build the set
 * from them; UpdateEllipsoids turns the set into world positions and velocities. The flag
 * m_bLoaded ties the parts together: while it is set, CreateEllipsoids leaves the set alone, and
 * Write stores the ellipsoids after the flag. The reading test feeds Read from a byte string
 * through BytesRecord.
 */
#include "program/model/multibody/RolloverDetector.h"
#include "program/model/vehicle/CarDynamics.h"

#include "platform/fw/MessageService.h"
#include "program/model/multibody/MBSystem.h"
#include "tests/program/model/multibody/RolloverTestSupport.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BinOutputFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <vector>

using test_support::Le32;
using test_support::LeDouble;

namespace {

// The order within the set matters to these tests, since they address discs by position: with four
// body boxes, GetAt(5) is the disc of wheel 1.
class RolloverDetectorTest : public RolloverTest {
protected:
    // Body boxes first, then discs: the boxes' count and each disc's wheel.
    static void ExpectSet(const CRolloverDetector& r, size_t boxes, const std::vector<int>& discs)
    {
        // ASSERT leaves just this helper, before GetAt is asked for an index past the set; the
        // calling test carries on after a failure.
        ASSERT_EQ(r.GetCount(), boxes + discs.size());
        for (size_t i = 0; i < boxes; ++i) EXPECT_TRUE(r.GetAt(i).IsBodyEllipsoid()) << i;
        for (size_t i = 0; i < discs.size(); ++i) EXPECT_EQ(r.GetAt(boxes + i).m_nWheelIndex, discs[i]) << i;
    }
};

// Compares by component, so a failure names the axis. A tolerance of 0 asks for exact equality.
void ExpectNear(const Tensa::Vector3d& got, const Tensa::Vector3d& want, double tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Reads from a plain byte string, as the chunk body serves them.
class BytesRecord final : public CRolloverDetector::RecordSource {
public:
    BytesRecord(std::string bytes, int32_t version) : m_bytes(std::move(bytes)), m_version(version) {}
    // Take checks before it moves m_pos, so m_pos stays at or below the size and this unsigned
    // difference cannot wrap.
    uint64_t Remaining() const override { return m_bytes.size() - m_pos; }
    int32_t Version() const override { return m_version; }
    uint8_t Byte() override { return static_cast<uint8_t>(Take(1)[0]); }
    int32_t Int() override { return Get<int32_t>(); }
    double Real() override { return Get<double>(); }
    uint32_t Color() override
    {
        // The first byte goes lowest: 1, 2, 3 give 0x030201. The casts to uint8_t keep a byte such
        // as 220 from being sign-extended into the bits above it.
        const std::string b = Take(3);
        return uint8_t(b[0]) | uint32_t(uint8_t(b[1])) << 8 | uint32_t(uint8_t(b[2])) << 16;
    }

private:
    std::string Take(size_t n)
    {
        // substr would quietly shorten a read at the end of the string. Throwing first means that
        // Get has sizeof v bytes to copy.
        if (n > Remaining()) throw std::out_of_range("read past the record");
        m_pos += n;
        return m_bytes.substr(m_pos - n, n);
    }
    template <class T>
    T Get()
    {
        T v;
        const std::string b = Take(sizeof v);
        // Copied because a char buffer promises no alignment for T. The bytes are taken in the
        // host's order, so the little-endian test records need a little-endian host.
        std::memcpy(&v, b.data(), sizeof v);
        return v;
    }
    std::string m_bytes;
    int32_t m_version;
    size_t m_pos = 0;
};

} // namespace

// The worked car: 4.5 x 1.8 x 1.5 m, 1500 kg, the default body shape.
TEST_F(RolloverDetectorTest, CarGetsTwoLowerAndTwoCabinBoxesAndADiscPerWheel)
{
    CCar& car = WorkedCar(g_Cars[0]);
    CRolloverDetector& r = car.m_Rollover;
    r.CreateEllipsoids();
    // The weight over a deflection of 0.05 m: 1500 x 9.81 / 0.05 = 294300 N/m. The stiffnesses
    // below are shares of it: the whole for a lower box, a quarter (73575) for a cabin box, half
    // (147150) for a disc.
    EXPECT_DOUBLE_EQ(r.ReferenceStiffness(), 294300.0);
    ExpectSet(r, 4, {0, 1, 2, 3});
    // Heights count from the reference point, 0.55 m up. The two layers meet: 0.075 + 0.339286 =
    // 0.414286 = 0.682143 - 0.267857. The cabin ends at 0.682143 + 0.267857 = 0.95, which is the
    // roof at 1.5 - 0.55.
    const struct {
        double a, b, c, x, z, k;
    } boxes[] = {
        {1.125, 0.9, 0.339286, 1.125, 0.075, 294300},
        {1.125, 0.9, 0.339286, -1.125, 0.075, 294300},
        {0.312044, 0.8, 0.267857, 0.065693, 0.682143, 73575},
        {0.312044, 0.8, 0.267857, -0.558394, 0.682143, 73575},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CROEllipsoid& e = r.GetAt(i);
        EXPECT_NEAR(e.m_dA, boxes[i].a, 1e-6);
        EXPECT_NEAR(e.m_dB, boxes[i].b, 1e-6);
        EXPECT_NEAR(e.m_dC, boxes[i].c, 1e-6);
        EXPECT_EQ(e.m_dN, 6.0);
        ExpectNear(e.m_InitPos, {boxes[i].x, 0, boxes[i].z}, 1e-6);
        EXPECT_DOUBLE_EQ(e.m_dStiffness, boxes[i].k);
        EXPECT_EQ(e.m_dHysteresis, 0.01);
        EXPECT_EQ(e.m_dFrictionGround, 0.5);
        // Half the space diagonal of the bounding box, so a sphere of this radius holds the body
        // however it is turned: about 1.48 m for a lower box.
        EXPECT_NEAR(e.m_dRadius, std::sqrt(e.m_dA * e.m_dA + e.m_dB * e.m_dB + e.m_dC * e.m_dC), 1e-12);
    }
    // The lower boxes span the length from the front end.
    EXPECT_NEAR(r.GetAt(0).m_InitPos.x + r.GetAt(0).m_dA, 2.25, 1e-12);
    EXPECT_NEAR(r.GetAt(1).m_InitPos.x - r.GetAt(1).m_dA, -2.25, 1e-12);

    // The radius is 0.9 of the tyre's, 0.9 x 0.3 = 0.27 m, about the wheel's centre 0.3 m up. A
    // disc therefore stays 0.03 m clear of level ground while the car stands on its wheels.
    const CROEllipsoid& disc = r.GetAt(5);
    EXPECT_NEAR(disc.m_dA, 0.27, 1e-12);
    EXPECT_EQ(disc.m_dB, 0.1);
    EXPECT_NEAR(disc.m_dC, 0.27, 1e-12);
    EXPECT_EQ(disc.m_dN, 2.0);
    ExpectNear(disc.m_InitPos, {1.35, -0.75, 0.3 - 0.55}, 1e-12);
    EXPECT_DOUBLE_EQ(disc.m_dStiffness, 294300 / 2.0);
    EXPECT_EQ(disc.m_dFrictionGround, 0.8);
}

TEST_F(RolloverDetectorTest, BodyTypeDecidesBoxesAndDiscs)
{
    // A row gives the type, the number of body boxes and the wheels that get a disc. Types 8 and 9
    // get discs without a body; types 2, 3 and 11 get a body without discs.
    const struct {
        uint16_t type;
        size_t boxes;
        std::vector<int> discs;
    } cases[] = {
        {1, 2, {0, 1, 2, 3}}, {2, 2, {}},           {3, 2, {}},           {4, 2, {0, 2}},
        {5, 2, {0, 1, 2, 3}}, {8, 0, {0, 1, 2, 3}}, {9, 0, {0, 1, 2, 3}}, {11, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Must come before the type is set, because it puts type 0 back. It also clears m_bLoaded,
        // so CreateEllipsoids replaces the set of the pass before.
        CCar& car = WorkedCar(g_Cars[0]);
        car.m_nType = c.type;
        car.m_Rollover.CreateEllipsoids();
        ExpectSet(car.m_Rollover, c.boxes, c.discs);
        if (c.type == 4) {
            // After the two boxes, positions 2 and 3 hold the discs of wheels 0 and 2. They lie on
            // the centre line although WorkedCar puts these wheels at y = 0.75.
            for (size_t i = 2; i < 4; ++i) EXPECT_EQ(car.m_Rollover.GetAt(i).m_InitPos.y, 0.0);
        }
    }
}

TEST_F(RolloverDetectorTest, SmallTyresAndLowTrailersHaveTheirLimits)
{
    CCar& car = WorkedCar(g_Cars[0]);
    // One radius serves both wheels of an axle, so the second entry decides about wheels 2 and 3.
    // Exactly 0.01 m still earns a disc, 0.0099 m does not.
    car.m_dTireRadius[0] = 0.01;
    car.m_dTireRadius[1] = 0.0099;
    car.m_Rollover.CreateEllipsoids();
    ExpectSet(car.m_Rollover, 4, {0, 1});

    // A trailer 0.2 m higher than its lower body line gets boxes 0.1 high.
    car.m_nType = 5;
    car.m_dHeight = car.m_Shape.height[7] + 0.2;
    car.m_Rollover.CreateEllipsoids();
    EXPECT_DOUBLE_EQ(car.m_Rollover.GetAt(0).m_dC, 0.1);
    // The box hangs from the trailer's top: its centre lies one half height below it, less 0.55
    // for the reference point.
    EXPECT_NEAR(car.m_Rollover.GetAt(0).m_InitPos.z, car.m_dHeight - 0.1 - 0.55, 1e-12);
    car.m_dHeight = car.m_Shape.height[7] + 0.4;
    car.m_Rollover.CreateEllipsoids();
    EXPECT_NEAR(car.m_Rollover.GetAt(0).m_dC, 0.2, 1e-12);
}

TEST_F(RolloverDetectorTest, PlacementMovesBoxesWithTheBodyAndDiscsWithTheirWheels)
{
    CCar& car = WorkedCar(g_Cars[0]);
    CRolloverDetector& r = car.m_Rollover;
    r.CreateEllipsoids();
    DynParams& d = car.GetDynParams();
    d.SetPos(10, 20, 0.55);
    d.SetPhi(0, 0, std::numbers::pi / 2);
    d.SetVel({1, 0, 0});
    d.SetAVel({0, 0, 2});
    // Offset and travel are given for wheel 1 alone and must reach its disc without moving the
    // body boxes.
    car.m_Sim.wheelOffset[1] = {0.01, 0.02, 0.05};
    car.m_WheelState[1].travel = 0.03;
    r.UpdateEllipsoids(&car);

    // Yawed by 90 degrees: vehicle x points along world y.
    const CROEllipsoid& box = r.GetAt(0);
    // A yaw of 90 degrees takes (x, y) to (-y, x), so the box's 1.125 m ahead is added to world y.
    ExpectNear(box.m_Pos, {10, 20 + 1.125, 0.55 + 0.075}, 1e-12);
    ExpectNear(box.m_Omega, {0, 0, 2}, 0);
    // v + R (w x p): w x p = (0, 2.25, 0) in vehicle axes, (-2.25, 0, 0) in the world.
    ExpectNear(box.m_Vel, {1 - 2.25, 0, 0}, 1e-12);
    ExpectNear(box.RotateToWorld({1, 0, 0}), {0, 1, 0}, 1e-12);

    const CROEllipsoid& disc = r.GetAt(5); // wheel 1: x 1.35, y -0.75
    // The rest position stays as built; offset and travel go into m_Pos, so repeated updates do
    // not add up.
    ExpectNear(disc.m_InitPos, {1.35, -0.75, -0.25}, 1e-12);
    // Rest position plus offset is (1.36, -0.73, -0.20) in vehicle axes, which the yaw turns into
    // (0.73, 1.36) in the plane. The travel is subtracted from the height: 0.55 - 0.20 - 0.03 =
    // 0.32.
    ExpectNear(disc.m_Pos, {10 + 0.75 - 0.02, 20 + 1.35 + 0.01, 0.55 - 0.25 + 0.05 - 0.03}, 1e-12);

    // The same pose from a stored step.
    CDataSet set;
    set.phi = {0, 0, std::numbers::pi / 2};
    set.pos = {10, 20, 0.55};
    set.vel = {1, 0, 0};
    set.avel = {0, 0, 2};
    set.wheelOffset[1] = {0.01, 0.02, 0.05};
    set.wheelState[1].travel = 0.03;
    // The copy brings the shapes and rest positions, the data set brings pose, speeds and wheel
    // movement. Both ways of placing must agree, or a replayed step would show the bodies
    // elsewhere than the simulation had them.
    CRolloverDetector replay(r);
    replay.UpdateEllipsoidsFromState(set);
    for (size_t i = 0; i < r.GetCount(); ++i) {
        SCOPED_TRACE(i);
        ExpectNear(replay.GetAt(i).m_Pos, r.GetAt(i).m_Pos, 1e-12);
        ExpectNear(replay.GetAt(i).m_Vel, r.GetAt(i).m_Vel, 1e-12);
    }
    // Nothing for no vehicle.
    r.UpdateEllipsoids(nullptr);
    ExpectNear(r.GetAt(0).m_Pos, box.m_Pos, 0);
}

TEST_F(RolloverDetectorTest, OwnAnglesTurnTheEllipsoidButNotItsCentre)
{
    CROEllipsoid e;
    e.m_nWheelIndex = CROEllipsoid::kBodyEllipsoid;
    e.m_InitPhi = {0, 0, std::numbers::pi / 2};
    e.m_InitPos = {1, 0, 0};
    const Tensa::Vector3d yaw(0, 0, std::numbers::pi / 2);
    e.UpdateOrientation(&yaw);
    // Two quarter turns about z.
    ExpectNear(e.RotateToWorld({1, 0, 0}), {-1, 0, 0}, 1e-12);
    ExpectNear(e.RotateToLocal({-1, 0, 0}), {1, 0, 0}, 1e-12);
    // Angles beyond a turn are brought back; null is no vehicle angle.
    const Tensa::Vector3d far(0, 0, std::numbers::pi / 2 + 4 * std::numbers::pi);
    e.UpdateOrientation(&far);
    ExpectNear(e.RotateToWorld({1, 0, 0}), {-1, 0, 0}, 1e-12);
    e.UpdateOrientation(nullptr);
    // Only the ellipsoid's own quarter turn is left, which takes x to y.
    ExpectNear(e.RotateToWorld({1, 0, 0}), {0, 1, 0}, 1e-12);

    CRolloverDetector r;
    r.AddEllipsoid(e);
    CCar& car = WorkedCar(g_Cars[0]);
    car.GetDynParams().SetPos(5, 0, 1);
    r.UpdateEllipsoids(&car);
    // The centre is 5 + 1 along x. If the ellipsoid's own quarter turn moved it too, it would lie
    // at (5, 1, 1).
    ExpectNear(r.GetAt(0).m_Pos, {6, 0, 1}, 1e-12);
}

TEST_F(RolloverDetectorTest, ALoadedSetSurvivesRegenerationUntilTheDefaultReset)
{
    CCar& car = WorkedCar(g_Cars[0]);
    CRolloverDetector& r = car.m_Rollover;
    CROEllipsoid mine;
    mine.SetShape(2, 2, 2, 4);
    mine.m_nWheelIndex = CROEllipsoid::kBodyEllipsoid;
    mine.m_dPrevDeflection = 0.5;
    r.AddEllipsoid(mine);
    EXPECT_EQ(r.GetAt(0).m_dPrevDeflection, 0.0) << "a copy starts without deflection";
    r.m_bLoaded = 1;
    // With m_bLoaded set this changes nothing; otherwise the single body would give way to the
    // four boxes and four discs of the worked car.
    r.CreateEllipsoids();
    ASSERT_EQ(r.GetCount(), 1u);
    EXPECT_EQ(r.GetAt(0).m_dA, 2.0);

    car.SetDefaultValues();
    EXPECT_EQ(r.m_bLoaded, 0);
    EXPECT_EQ(r.GetCount(), 0u);
}

// The record of the project's rollover chunk, against bytes built from its layout.
TEST_F(RolloverDetectorTest, WritesTheChunkRecordFieldByField)
{
    test_support::TempFolder folder;
    // The inner block closes and destroys the file object before the bytes are read back, so
    // nothing is still waiting in its buffer.
    const auto written = [&](const CRolloverDetector& r) {
        {
            Zeichna::CBinOutputFile f(0x4000, 0x40000);
            EXPECT_TRUE(f.Open(folder.Wide("r.bin"), fw::CFile::modeCreate | fw::CFile::modeWrite));
            EXPECT_EQ(r.Write(f), 1);
            f.Close();
        }
        return folder.Read("r.bin");
    };
    CRolloverDetector r;
    CROEllipsoid e;
    e.SetShape(0.5, 0.6, 0.7, 3);
    e.m_InitPos = {1, 2, 3};
    e.m_dStiffness = 1e5;
    e.m_dHysteresis = 0.2;
    e.m_dFrictionGround = 0.4;
    e.m_nWheelIndex = 7;
    e.m_Colour1 = MBRgb(1, 2, 3);
    e.m_Colour2 = MBRgb(4, 5, 6);
    e.m_InitPhi = {0.1, 0.2, 0.3};
    r.AddEllipsoid(e);
    EXPECT_EQ(written(r), std::string(1, '\0')) << "an automatic set stores its flag alone";

    r.m_bLoaded = 1;
    // After the flag and a 4-byte count, an ellipsoid takes ten doubles, the wheel index, two
    // colours of three bytes and three angles: 80 + 4 + 6 + 24 = 114 bytes, so 119 in total here.
    std::string want = std::string(1, '\1') + Le32(1);
    for (const double v : {0.5, 0.6, 0.7, 3.0, 1.0, 2.0, 3.0, 1e5, 0.2, 0.4}) want += LeDouble(v);
    want += Le32(7) + std::string("\1\2\3\4\5\6", 6);
    for (const double v : {0.1, 0.2, 0.3}) want += LeDouble(v);
    EXPECT_EQ(written(r), want);
}

TEST_F(RolloverDetectorTest, ReadRaisesShapesToTheirLimitsAndRefusesShortRecords)
{
    std::string one = Le32(1);
    // A version 0 set is ten doubles and the wheel index, 84 bytes, without colours or angles.
    // Below their limits are a = 0, c = -1 and n = 0.5; b = 2 is not.
    for (const double v : {0.0, 2.0, -1.0, 0.5, 1.0, 2.0, 3.0, 1e5, 0.2, 0.4}) one += LeDouble(v);
    one += Le32(1000);
    CRolloverDetector r;
    BytesRecord record(std::string(1, '\1') + one, 0);
    ASSERT_EQ(r.Read(record), 1);
    ASSERT_EQ(r.GetCount(), 1u);
    EXPECT_EQ(r.m_bLoaded, 1);
    const CROEllipsoid& e = r.GetAt(0);
    EXPECT_EQ(e.m_dA, 0.001);
    EXPECT_EQ(e.m_dC, 0.001);
    EXPECT_EQ(e.m_dN, 1.0);
    EXPECT_EQ(e.m_nWheelIndex, 1000);
    EXPECT_EQ(e.m_Colour2, MBRgb(220, 220, 220));

    // 0xFFFFFFFF is read as the signed count -1. substr(4) drops the count from the good record,
    // so a count of 2 is followed by the bytes of one set.
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"empty", ""},
        {"flag alone", std::string(1, '\1')},
        {"negative count", std::string(1, '\1') + Le32(0xFFFFFFFF)},
        {"set past the end", std::string(1, '\1') + Le32(2) + one.substr(4)},
        {"version 1 looks missing", std::string(1, '\1') + one},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        // The last case has the bytes of the good record; read as version 1 they end before the
        // look fields.
        BytesRecord bad(c.bytes, std::string(c.name) == "version 1 looks missing" ? 1 : 0);
        EXPECT_EQ(r.Read(bad), 0);
        // Read must not give up the present set before the record has proved complete. Index 1000
        // shows that it is still the set read first.
        EXPECT_EQ(r.GetCount(), 1u);
        EXPECT_EQ(r.GetAt(0).m_nWheelIndex, 1000);
    }
    // A flag of 0 keeps the present set.
    BytesRecord none(std::string(1, '\0'), 1);
    EXPECT_EQ(r.Read(none), 1);
    EXPECT_EQ(r.m_bLoaded, 0);
    EXPECT_EQ(r.GetCount(), 1u);
}

TEST_F(RolloverDetectorTest, DefinitionFileBodiesBecomeTheSetAndARefusedFileClearsTheFlag)
{
    test_support::TempFolder folder;
    fw::ScopedRecordingMessages messages;
    CMBSystem system;
    CMultiBodyElement& b = *system.AddBody();
    b.SetShape(0.4, 0.3, 0.2, 4);
    b.SetInitPos({1, 2, 1.5});
    b.SetInitPhi({0.1, 0, 0});
    b.m_dStiffness = 5e4;
    b.m_dHysteresis = 0.3;
    b.m_dFrictionGround = 0.7;
    b.m_Colour1 = MBRgb(9, 8, 7);
    // The file comes from the program's own writer, so writer and loader must agree on the format.
    ASSERT_EQ(system.WriteDefinitionFile(folder.Wide("set.mbdef")), 1);
    folder.Write("bad.mbdef", "not a definition\n");

    CCar& car = WorkedCar(g_Cars[1]);
    CRolloverDetector& r = car.m_Rollover;
    r.CreateEllipsoids();
    ASSERT_EQ(r.LoadDefinition(folder.Wide("set.mbdef")), 1);
    EXPECT_EQ(r.m_bLoaded, 1);
    // The file's one body stands where the four automatic boxes were; the wheel discs still follow
    // it.
    ExpectSet(r, 1, {0, 1, 2, 3});
    const CROEllipsoid& e = r.GetAt(0);
    EXPECT_EQ(e.m_dA, 0.4);
    EXPECT_EQ(e.m_dN, 4.0);
    // The file measures height from the ground, the set from the reference point: 1.5 - 0.55 =
    // 0.95.
    ExpectNear(e.m_InitPos, {1, 2, 1.5 - 0.55}, 1e-9);
    EXPECT_NEAR(e.m_InitPhi.x, 0.1, 1e-9);
    ExpectNear(e.m_Phi, {}, 0);
    EXPECT_EQ(e.m_dStiffness, 5e4);
    EXPECT_EQ(e.m_dHysteresis, 0.3);
    EXPECT_EQ(e.m_dFrictionGround, 0.7);
    EXPECT_EQ(e.m_Colour1, MBRgb(9, 8, 7));

    EXPECT_EQ(r.LoadDefinition(folder.Wide("bad.mbdef")), 0);
    // The set of one body and four discs stays but no longer counts as loaded, so the next
    // CreateEllipsoids replaces it.
    EXPECT_EQ(r.m_bLoaded, 0);
    EXPECT_EQ(r.GetCount(), 5u) << "the set stays";
    EXPECT_EQ(r.GetAt(0).m_dA, 0.4);
}
