/*
 * Checks the optimizer's settings, its list of tried parameter sets, the project file block that
 * stores this list, and the target positions kept on the vehicles. Each test gets a COptimizer of
 * its own, but the vehicles, their count and the stored collisions are globals, so a test places
 * cars or sets g_nCars before it relies on them. Results enter a linked list through AddResult,
 * leave as bytes through WriteResults and return through ReadResults; the bytes are compared with
 * records built here independently. The target tests fill slots on a car and then check what
 * moving, compacting, listing and drawing make of them.
 */
#include "program/model/collision/Optimizer.h"

#include "program/model/collision/RurovList.h"
#include "program/core/ProjectRead.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/render/RecordingDrawContext.h"

#include "tests/program/model/collision/CollisionTestSupport.h"
#include "tests/support/Bytes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using test_support::Le32;
using test_support::LeDouble;
using V3d = Tensa::Vector3d;

namespace {

constexpr double kPi = std::numbers::pi;

// The collision list is global and outlives a test, so it is emptied on both sides: leftovers
// would otherwise add to the EES sums of a later test.
class Optimizer : public collision_test::ImpactTest {
protected:
    Optimizer() { g_RurovList.RemoveAll(); }
    ~Optimizer() override { g_RurovList.RemoveAll(); }

    static int Count(const COptimizer& o) { return o.GetResultCount(); }

    std::unique_ptr<COptimizer> opt = std::make_unique<COptimizer>();
    test_support::TempFolder folder;
};

TEST_F(Optimizer, ResetRestoresDefaultsAndKeepsWhatItShould)
{
    COptimizer& o = *opt;
    EXPECT_EQ(o.g_OptResults, nullptr);
    EXPECT_EQ(o.m_dBestError, 1e30);
    EXPECT_EQ(o.m_nMethod, 1);
    // In the order of VaryOption's index: the first two options start switched on, the other six
    // off. Indices outside 0 to 7 give a null pointer.
    const int options[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(*o.VaryOption(i), options[i]) << i;
    EXPECT_EQ(o.VaryOption(8), nullptr);
    EXPECT_EQ(o.VaryOption(-1), nullptr);

    // From here on values are moved away from their defaults, both those the reset must restore
    // and those it must keep, so that each check below can tell the two apart.
    PlaceCar(0, 0, 0, 0, 0);
    g_Cars[0].SetTargetPos({1, 2, 3}, {0, 0, 1}, kTargetRest, 0);
    g_Cars[0].SetTargetPos({4, 5, 6}, {0, 0, 2}, kTargetIntermediate, 3);
    // Both speed limits are changed, but the reset treats them differently: the lower one stays at
    // 20, the upper one goes back to 300.
    o.m_dVMin[0] = 20;
    o.m_dVMax[0] = 100;
    o.m_dEESWeight[5] = 3;
    o.m_dInterDistWeight[2][9] = 7;
    o.m_nInterAngleFlags[31][0] = 36;
    o.m_nRestAngleFlags[1] = 1;
    o.m_bVaryFriction = 1;
    o.m_bVarySpeeds = 0;
    o.m_nMethod = 2;
    o.m_Best.dSpeed[0] = 50;
    o.m_dBestError = 0.5;
    o.m_StartPos[0] = {1, 1, 1};
    o.AddResult(o.m_Best, 0.5);

    o.ResetSettings();
    // The reset reaches beyond the optimizer into the global vehicles: the rest target is cleared
    // there, position included, while the intermediate target in slot 3 survives.
    EXPECT_EQ(g_Cars[0].m_RestTarget.bValid, 0);
    EXPECT_EQ(g_Cars[0].m_RestTarget.Pos, V3d());
    EXPECT_EQ(g_Cars[0].m_Targets[3].bValid, 1);
    EXPECT_EQ(g_Cars[0].m_Targets[3].Pos, V3d(4, 5, 6));
    EXPECT_EQ(o.m_dVMin[0], 20);
    EXPECT_EQ(o.m_dVMax[0], 300);
    EXPECT_EQ(o.m_dEESWeight[5], 0);
    EXPECT_EQ(o.m_dInterDistWeight[2][9], 1);
    EXPECT_EQ(o.m_nInterAngleFlags[31][0], 4);
    EXPECT_EQ(o.m_nRestAngleFlags[1], 4);
    EXPECT_EQ(o.m_bVaryFriction, 0);
    EXPECT_EQ(o.m_bVarySpeeds, 1);
    EXPECT_EQ(o.m_nMethod, 1);
    EXPECT_EQ(o.m_Best.dSpeed[0], 0);
    EXPECT_EQ(o.m_dBestError, 1e30);
    // The start positions and the result list are not settings and outlast the reset; emptying the
    // list takes the separate ClearResults call below.
    EXPECT_EQ(o.m_StartPos[0], V3d(1, 1, 1));
    EXPECT_EQ(Count(o), 1);

    o.ClearResults();
    EXPECT_EQ(o.g_OptResults, nullptr);
}

TEST_F(Optimizer, ResultsAppendAtTheTailAndTheFirstMatchAnswers)
{
    // Sets how many vehicles a comparison covers. With two in use, the last case below can change
    // the speed of vehicle 2 and still find a match.
    g_nCars = 2;
    COptimizer& o = *opt;
    COptParamSet base;
    base.dSpeed[0] = 50;
    base.dSpeed[1] = 30;
    base.dHeading[0] = 0;
    base.dHeading[1] = 10;
    base.Position[1] = {1, 2, 0};
    base.ImpactPoint = {0, 0, 0};
    base.dRestitution = 0.1;
    o.AddResult(base, 0.25);
    // The same set goes in twice with another error. The list keeps both entries, and a lookup
    // answers with the earlier one, hence 0.25 in the loop below.
    o.AddResult(base, 0.75);
    ASSERT_NE(o.g_OptResults, nullptr);
    EXPECT_EQ(o.g_OptResults->dError, 0.25);
    EXPECT_EQ(o.g_OptResults->pNext->dError, 0.75);
    EXPECT_EQ(o.g_OptResults->pNext->pNext, nullptr);

    struct Case {
        const char* name;
        void (*change)(COptParamSet&);
        int found;
    };
    const Case cases[] = {
        {"equal", [](COptParamSet&) {}, 1},
        {"speed 0.0099 apart", [](COptParamSet& s) { s.dSpeed[0] += 0.0099; }, 1},
        {"speed 0.02 apart", [](COptParamSet& s) { s.dSpeed[0] += 0.02; }, 0},
        // At 0 the difference is exactly 0.001, which still matches.
        {"heading 0.001 apart at 0", [](COptParamSet& s) { s.dHeading[0] = 0.001; }, 1},
        {"heading 0.001 below 0", [](COptParamSet& s) { s.dHeading[0] = -0.001; }, 1},
        {"heading 0.0011 apart at 0", [](COptParamSet& s) { s.dHeading[0] = 0.0011; }, 0},
        {"heading 0.0011 apart at 10", [](COptParamSet& s) { s.dHeading[1] = 10.0011; }, 0},
        {"position 0.002 apart", [](COptParamSet& s) { s.Position[1].x += 0.002; }, 0},
        {"impact point 1e-4 apart", [](COptParamSet& s) { s.ImpactPoint.x = 1e-4; }, 0},
        {"impact point 0.99e-4 apart", [](COptParamSet& s) { s.ImpactPoint.x = 0.99e-4; }, 1},
        {"contact angle", [](COptParamSet& s) { s.dContactAngle = 0.0011; }, 0},
        {"friction", [](COptParamSet& s) { s.dFriction = 0.0011; }, 0},
        {"restitution", [](COptParamSet& s) { s.dRestitution = 0.1 + 0.0011; }, 0},
        {"vehicle not in use", [](COptParamSet& s) { s.dSpeed[2] = 99; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptParamSet set = base;
        c.change(set);
        double error = -1;
        EXPECT_EQ(o.FindResult(set, &error), c.found);
        // A miss also writes the error: it becomes 1e30, the value m_dBestError starts with, so
        // the -1 set above never remains.
        EXPECT_EQ(error, c.found ? 0.25 : 1e30);
    }
    // Speeds exactly 0.01 apart differ.
    COptParamSet zero;
    // The base sets have to go first. Against a speed of 0 the difference is 0.01 without any
    // rounding, which shows that the speed limit itself no longer matches, unlike the 0.001 for
    // headings.
    o.ClearResults();
    o.AddResult(zero, 0.5);
    COptParamSet faster;
    faster.dSpeed[0] = 0.01;
    double error = 0;
    EXPECT_EQ(o.FindResult(faster, &error), 0);
}

// One record of the result block for two vehicles, from its description.
std::string RecordBytes(const COptResult& r, bool withImpact)
{
    // The layout is one error, five doubles per vehicle, three shared values and the impact point:
    // 1 + 10 + 3 + 3 = 17 doubles or 136 bytes, and 14 doubles or 112 bytes without the impact
    // point.
    const COptParamSet& p = r.Params;
    std::string b = LeDouble(r.dError);
    for (int i = 0; i < 2; ++i)
        b += LeDouble(p.dHeading[i]) + LeDouble(p.dSpeed[i]) + LeDouble(p.Position[i].x) + LeDouble(p.Position[i].y) +
             LeDouble(p.Position[i].z);
    b += LeDouble(p.dFriction) + LeDouble(p.dRestitution) + LeDouble(p.dContactAngle);
    if (withImpact) b += LeDouble(p.ImpactPoint.x) + LeDouble(p.ImpactPoint.y) + LeDouble(p.ImpactPoint.z);
    return b;
}

// Builds a result whose values differ between the two vehicles and between heading and speed, so
// that a mix-up shows. Seed 1 gives headings 1 and 2, speeds 41 and 42, and an error of 0.1.
// Vehicles from index 2 on keep the values of a fresh set, as a record for two vehicles does not
// carry them.
COptResult SampleResult(double seed)
{
    COptResult r;
    COptParamSet& p = r.Params;
    r.dError = seed / 10;
    for (int i = 0; i < 2; ++i) {
        p.dHeading[i] = seed + i;
        p.dSpeed[i] = 40 + seed + i;
        p.Position[i] = {seed, -seed - i, 0.5 * i};
    }
    p.dFriction = 0.6;
    p.dRestitution = 0.1 * seed;
    p.dContactAngle = -0.25;
    p.ImpactPoint = {seed, 2, 0.4};
    return r;
}

// Compares all kOptCars entries, not just the two vehicles in the file, so a reader that leaves
// something in the unused entries fails too. Equality is exact because doubles are stored with all
// their bytes.
void ExpectSameSet(const COptParamSet& a, const COptParamSet& b)
{
    for (int i = 0; i < kOptCars; ++i) {
        EXPECT_EQ(a.dSpeed[i], b.dSpeed[i]) << i;
        EXPECT_EQ(a.dHeading[i], b.dHeading[i]) << i;
        EXPECT_EQ(a.Position[i], b.Position[i]) << i;
    }
    EXPECT_EQ(a.ImpactPoint, b.ImpactPoint);
    EXPECT_EQ(a.dContactAngle, b.dContactAngle);
    EXPECT_EQ(a.dRestitution, b.dRestitution);
    EXPECT_EQ(a.dFriction, b.dFriction);
}

TEST_F(Optimizer, ResultBlockRoundTripsAndReadsTheOlderRecord)
{
    // The written block starts with the record count and holds no vehicle count, so writing and
    // reading must happen under the same g_nCars.
    g_nCars = 2;
    const COptResult a = SampleResult(1);
    const COptResult b = SampleResult(2);
    opt->AddResult(a.Params, a.dError);
    opt->AddResult(b.Params, b.dError);
    {
        Zeichna::CBinOutputFile out;
        ASSERT_TRUE(out.Open(folder.Wide("results.pro")));
        opt->WriteResults(&out);
        // A null file is accepted and adds nothing: the size check below leaves room for one block
        // only.
        opt->WriteResults(nullptr);
        out.Close();
    }
    const std::string written = folder.Read("results.pro");
    EXPECT_EQ(written.size(), 4u + 2u * 136u);
    EXPECT_EQ(written, Le32(2) + RecordBytes(a, true) + RecordBytes(b, true));

    // Writes the bytes to a file, reads them into the given optimizer and returns how many bytes
    // are left over; 0 means the block was consumed exactly. The second call, with a null file,
    // must leave the list just read as it is.
    auto read = [&](const std::string& bytes, COptimizer& into, int32_t version) {
        folder.Write("in.pro", bytes);
        Zeichna::CBinInputFile in;
        EXPECT_TRUE(in.Open(folder.Wide("in.pro")));
        into.ReadResults(&in, version);
        into.ReadResults(nullptr, version);
        return in.GetRemaining();
    };
    COptimizer back;
    // An entry from before the read must be replaced, not added to: the count afterwards is 2, not
    // 3.
    back.AddResult(COptParamSet(), 9);
    EXPECT_EQ(read(written, back, kProVersionCurrent), 0u);
    ASSERT_EQ(Count(back), 2);
    EXPECT_EQ(back.g_OptResults->dError, a.dError);
    ExpectSameSet(back.g_OptResults->Params, a.Params);
    ExpectSameSet(back.g_OptResults->pNext->Params, b.Params);

    // Records of 112 bytes before the impact point was stored.
    COptimizer old;
    // The version number alone selects the shorter record. Reading an impact point here would run
    // past the 112 bytes, and the missing point comes back as zero.
    EXPECT_EQ(read(Le32(1) + RecordBytes(a, false), old, 0x1313138D), 0u);
    ASSERT_EQ(Count(old), 1);
    COptParamSet expected = a.Params;
    expected.ImpactPoint = V3d();
    ExpectSameSet(old.g_OptResults->Params, expected);

    // No record, or a negative count: an empty list.
    for (const int32_t count : {0, -5}) {
        COptimizer empty;
        empty.AddResult(COptParamSet(), 1);
        // The cast stores -5 as its 32-bit two's complement, FFFFFFFB in hexadecimal, which the
        // reader has to take as a signed count again.
        read(Le32(static_cast<uint32_t>(count)), empty, kProVersionCurrent);
        EXPECT_EQ(Count(empty), 0) << count;
    }
    EXPECT_TRUE(m_messages.service.shown.empty());
}

TEST_F(Optimizer, DamagedResultBlockFailsTheOpenAndKeepsTheList)
{
    g_nCars = 2;
    const std::string record = RecordBytes(SampleResult(1), true);
    struct Case {
        const char* name;
        std::string bytes;
        int32_t version;
    };
    // Each case promises more bytes than follow. Two older records, for instance, are 224 bytes
    // where two current ones need 272, and the last case claims over two thousand million records
    // but brings one.
    const Case cases[] = {
        {"count cut short", Le32(1).substr(0, 3), kProVersionCurrent},
        {"one record missing", Le32(2) + record, kProVersionCurrent},
        {"record cut short", Le32(1) + record.substr(0, 135), kProVersionCurrent},
        {"older records counted as newer", Le32(2) + record.substr(0, 112) + record.substr(0, 112), kProVersionCurrent},
        {"count no file can hold", Le32(0x7fffffff) + record, kProVersionCurrent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.service.shown.clear();
        COptimizer o;
        // This entry must survive the failed read, so the old list may be given up only once the
        // whole block has been read.
        o.AddResult(SampleResult(3).Params, 0.3);
        folder.Write("bad.pro", c.bytes);
        Zeichna::CBinInputFile in;
        ASSERT_TRUE(in.Open(folder.Wide("bad.pro")));
        EXPECT_THROW(o.ReadResults(&in, c.version), ProjectOpenFailed);
        // A failure is reported twice over, by the exception and by a single message to the user.
        // The messages are cleared for each case so that this count starts at zero.
        ASSERT_EQ(m_messages.service.shown.size(), 1u);
        EXPECT_EQ(m_messages.service.shown[0].text, LoadAppString(kStrProReadFailed));
        ASSERT_EQ(Count(o), 1);
        EXPECT_EQ(o.g_OptResults->dError, 0.3);
    }
}

TEST_F(Optimizer, TargetsAreAddressedByKindAndIndex)
{
    CCar& car = PlaceCar(0, 3, 4, 0.5, 0);
    // The start position and angles are what GetTargetPos falls back to when the addressed target
    // is missing or not valid.
    car.m_AxleData.startPhi = {0.1, 0.2, 0.5};
    car.m_AxleData.startPos = {3, 4, 0.7};
    struct Case {
        int kind;
        int index;
        CarTargetPos* slot;
    };
    // Kind 1 is the rest target and ignores the index, while kind 2 takes the slot from the index.
    // Kinds 4 and 12 name their slot themselves, 4 - 3 = 1 and 12 - 3 = 9, again whatever the
    // index. Other kinds, and an index outside 0 to 9, address nothing.
    const Case cases[] = {
        {1, 7, &car.m_RestTarget},  {2, 0, &car.m_Targets[0]}, {2, 9, &car.m_Targets[9]}, {4, 5, &car.m_Targets[1]},
        {12, 0, &car.m_Targets[9]}, {3, 0, nullptr},           {13, 0, nullptr},          {0, 0, nullptr},
        {2, 10, nullptr},           {2, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
        // Filled with nines so that the fallback has to be written into both outputs even though
        // the return value is 0.
        V3d pos(9, 9, 9), phi(9, 9, 9);
        EXPECT_EQ(car.GetTargetPos(pos, phi, c.kind, c.index), 0);
        EXPECT_EQ(pos, V3d(3, 4, 0.7));
        EXPECT_EQ(phi, V3d(0.1, 0.2, 0.5));

        car.SetTargetPos({1, 2, 3}, {0, 0, 1}, c.kind, c.index);
        EXPECT_EQ(car.IsTargetPosValid(c.kind, c.index), c.slot ? 1 : 0);
        if (!c.slot) {
            // Setting through an address that names no slot must not land anywhere else. This
            // check needs the earlier cases to have switched their targets off again, which the
            // ValidateTargetPos call below does.
            EXPECT_EQ(car.m_RestTarget.bValid, 0);
            for (const CarTargetPos& t : car.m_Targets) EXPECT_EQ(t.bValid, 0);
            continue;
        }
        EXPECT_EQ(c.slot->Pos, V3d(1, 2, 3));
        EXPECT_NE(car.GetTargetPos(pos, phi, c.kind, c.index), 0);
        EXPECT_EQ(pos, V3d(1, 2, 3));
        EXPECT_EQ(phi, V3d(0, 0, 1));
        car.ValidateTargetPos(0, c.kind, c.index);
        EXPECT_EQ(c.slot->bValid, 0);
        EXPECT_EQ(car.GetTargetPos(pos, phi, c.kind, c.index), 0);
        EXPECT_EQ(pos, V3d(3, 4, 0.7));
    }
}

TEST_F(Optimizer, MovingAndTurningTakesOnlyValidTargets)
{
    CCar& car = PlaceCar(0, 0, 0, 0, 0);
    car.SetTargetPos({2, 1, 0.5}, {0, 0, 0.25}, kTargetRest, 0);
    car.SetTargetPos({0.1, 0.2, 0}, {0, 0, 0}, kTargetIntermediate, 4);
    // Slot 5 gets a position but no valid flag, so neither the move nor the turn may touch it.
    car.m_Targets[5].Pos = {7, 7, 7};

    car.MoveAllTargetPos(1, -1);
    EXPECT_EQ(car.m_RestTarget.Pos, V3d(3, 0, 0.5));
    EXPECT_EQ(car.m_Targets[5].Pos, V3d(7, 7, 7));

    // A quarter turn about (1, 0): (3, 0) goes to (1, 2).
    car.RotateAllTargetPos(kPi / 2, Tensa::Vector2f(1, 0));
    // The turn passes x and y through single precision, hence the tolerance; z is left alone, and
    // the yaw grows by the angle in double precision.
    EXPECT_NEAR(car.m_RestTarget.Pos.x, 1, 1e-6);
    EXPECT_NEAR(car.m_RestTarget.Pos.y, 2, 1e-6);
    EXPECT_EQ(car.m_RestTarget.Pos.z, 0.5);
    EXPECT_DOUBLE_EQ(car.m_RestTarget.Phi.z, 0.25 + kPi / 2);
    EXPECT_EQ(car.m_Targets[5].Pos, V3d(7, 7, 7));
    EXPECT_EQ(car.m_Targets[5].Phi.z, 0);

    // No turn still keeps x and y in single precision.
    car.m_Targets[4].Pos = {1.1, 0.3, 0};
    car.RotateAllTargetPos(0, Tensa::Vector2f(5, 5));
    EXPECT_EQ(car.m_Targets[4].Pos.x, static_cast<double>(1.1f));
    EXPECT_EQ(car.m_Targets[4].Pos.y, static_cast<double>(0.3f));
    // The quarter turn before is still in the yaw, which began at 0; the zero turn adds nothing to
    // it.
    EXPECT_DOUBLE_EQ(car.m_Targets[4].Phi.z, kPi / 2);
}

TEST_F(Optimizer, EESAddsTheVehiclesShareOfTheStoredCollisions)
{
    PlaceCar(0, 0, 0, 0, 0);
    PlaceCar(1, 5, 0, 0, 0);
    PlaceCar(2, 9, 0, 0, 0);
    EXPECT_EQ(opt->GetCarEES(0), 0.0);

    auto store = [](int no, int car1, int car2, double ees1, double ees2) {
        CRurovData r;
        r.car1 = car1;
        r.car2 = car2;
        r.ees1 = ees1;
        r.ees2 = ees2;
        g_RurovList.SetRurov(no, &r, 0);
    };
    store(0, 0, 1, 3, 7);
    store(1, 2, 0, 11, 4);
    store(2, 0, 2, 100, 100);
    // Index of the last stored collision that counts, itself included: collisions 0 and 1 are
    // used, and the values of 100 in collision 2 stay out.
    g_LastRurovNo = 1;
    // A vehicle's values combine as the root of their summed squares. Vehicle 0 is car1 in
    // collision 0 with 3 and car2 in collision 1 with 4, so sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(opt->GetCarEES(0), 5.0);
    EXPECT_DOUBLE_EQ(opt->GetCarEES(1), 7.0);
    EXPECT_DOUBLE_EQ(opt->GetCarEES(2), 11.0);
    g_LastRurovNo = 0;
    EXPECT_DOUBLE_EQ(opt->GetCarEES(0), 3.0);
}

TEST_F(Optimizer, CompactingMovesValidTargetsDown)
{
    CCar& car = PlaceCar(0, 0, 0, 0, 0);
    car.SetTargetPos({0, 0, 0}, {0, 0, 0}, kTargetIntermediate, 0);
    car.SetTargetPos({2, 2, 2}, {0, 0, 2}, kTargetIntermediate, 2);
    car.SetTargetPos({9, 9, 9}, {0, 0, 9}, kTargetIntermediate, 9);
    // An unusual flag value shows that compacting moves the flag as it stands: slot 2 must end up
    // with 5, not 1.
    car.m_Targets[9].bValid = 5;
    car.SetTargetPos({8, 8, 8}, {0, 0, 8}, kTargetRest, 0);
    // The rest target lies outside the compacted slots, so even when switched off it must keep its
    // place and its position.
    car.m_RestTarget.bValid = 0;
    opt->CompactTargetPositions(0);
    const int valid[10] = {1, 1, 5, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(car.m_Targets[k].bValid, valid[k]) << k;
    EXPECT_EQ(car.m_Targets[1].Pos, V3d(2, 2, 2));
    EXPECT_EQ(car.m_Targets[1].Phi.z, 2);
    EXPECT_EQ(car.m_Targets[2].Pos, V3d(9, 9, 9));
    EXPECT_EQ(car.m_RestTarget.bValid, 0);
    EXPECT_EQ(car.m_RestTarget.Pos, V3d(8, 8, 8));
}

TEST_F(Optimizer, PathBackwardsRowsRunFromRestToStart)
{
    CCar& car = PlaceCar(0, 0, 0, 0, 0);
    CDataSet* first = car.CreateDataSet();
    first->pos = {1, 2, 0.5};
    first->phi = {0, 0, 0.1};
    car.AddDataSetAtEnd(first);
    car.SetInitialPos(first);
    // Seven valid targets, each yaw a whole turn away from the row before.
    for (int k = 0; k < 7; ++k)
        car.SetTargetPos({10.0 + k, 20.0 + k, 1}, {0, 0, 0.2 + 0.1 * k + 2 * kPi}, kTargetIntermediate, k + (k > 3));
    car.SetTargetPos({30, 40, 0}, {0, 0, 1.0 - 2 * kPi}, kTargetRest, 0);

    CKinPathBackwardsParams rows;
    // Recognisable values in every row show which fields get written and which stay, such as the
    // speed checked below.
    for (auto& r : rows.rows) r = {5, 5, 5, 5, 5, 1};
    opt->GetPathBackwardsPositions(0, &rows);
    opt->GetPathBackwardsPositions(0, nullptr);
    EXPECT_EQ(rows.rows[6].x, 1);
    EXPECT_EQ(rows.rows[6].y, 2);
    EXPECT_EQ(rows.rows[6].yaw, 0.1);
    EXPECT_EQ(rows.rows[6].active, 1);
    // Row 6 is the start and row 0 the rest position, which leaves five rows between them. The
    // first five valid targets fill rows 5 down to 1, and the last two of the seven find no row.
    // Each yaw loses its whole turn to lie near the row before, so 0.2 + 2 pi becomes 0.2.
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const auto& r = rows.rows[5 - k];
        EXPECT_EQ(r.x, 10.0 + k);
        EXPECT_EQ(r.y, 20.0 + k);
        EXPECT_NEAR(r.yaw, 0.2 + 0.1 * k, 1e-12);
        EXPECT_EQ(r.active, 1);
        // What the rows leave alone stays.
        EXPECT_EQ(r.speed, 5);
    }
    EXPECT_EQ(rows.rows[0].x, 30);
    EXPECT_NEAR(rows.rows[0].yaw, 1.0, 1e-12);
    EXPECT_EQ(rows.rows[0].active, 1);

    // Without a first data set (an undo snapshot without histories) the
    // start row stays cleared, and the rest yaw is taken near it.
    car.RemoveAllDataSets();
    car.InitDataSets();
    car.SetInitialPos(nullptr);
    // With no intermediate target left, rows 1 to 5 must lose the active flag the first call gave
    // them. The rest target is still valid, and its yaw of 0.5 + 2 pi is brought to 0.5, next to
    // the cleared start yaw of 0.
    for (CarTargetPos& t : car.m_Targets) t.bValid = 0;
    car.m_RestTarget.Phi.z = 0.5 + 2 * kPi;
    opt->GetPathBackwardsPositions(0, &rows);
    EXPECT_EQ(rows.rows[6].x, 0);
    EXPECT_EQ(rows.rows[6].yaw, 0);
    EXPECT_EQ(rows.rows[6].active, 0);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(rows.rows[k].active, 0) << k;
    EXPECT_NEAR(rows.rows[0].yaw, 0.5, 1e-12);
}

TEST_F(Optimizer, TargetPathIsDrawnFromTheStartThroughValidTargets)
{
    CCar& car = PlaceCar(0, 0, 0, 0, 0);
    car.m_Colors[0] = 0x123456;
    Zeichna::RecordingDrawContext dc;
    opt->DrawTargetPositions(dc, 0, 0);
    // With neither a start data set nor a target there is nothing to join, but the pen in the
    // vehicle's first colour is set all the same.
    ASSERT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.calls[0].op, "SetPen");
    EXPECT_EQ(dc.calls[0].pen.color, 0x123456u);

    CDataSet* first = car.CreateDataSet();
    first->pos = {1, 2, 0.5};
    car.AddDataSetAtEnd(first);
    car.SetInitialPos(first);
    car.SetTargetPos({3, 2, 0.25}, {}, kTargetIntermediate, 0);
    // Slot 1 stays empty, so the path has to run straight from slot 0 to slot 2: start, two
    // targets and rest make three lines.
    car.SetTargetPos({5, 4, 0}, {}, kTargetIntermediate, 2);
    car.SetTargetPos({6, 4, 0}, {}, kTargetRest, 0);
    dc.Clear();
    opt->DrawTargetPositions(dc, 0, 0);
    const auto lines = dc.Find("DrawLine");
    ASSERT_EQ(lines.size(), 3u);
    // The start is drawn at height 0 although its data set lies at 0.5, whereas the targets keep
    // their own heights.
    EXPECT_EQ(lines[0]->model[0], V3d(1, 2, 0));
    EXPECT_EQ(lines[0]->model[1], V3d(3, 2, 0.25));
    EXPECT_EQ(lines[1]->model[0], V3d(3, 2, 0.25));
    EXPECT_EQ(lines[1]->model[1], V3d(5, 4, 0));
    EXPECT_EQ(lines[2]->model[1], V3d(6, 4, 0));

    // As a spline: 100 points joined by 99 lines, from the start on.
    dc.Clear();
    opt->DrawTargetPositions(dc, 0, 1);
    const auto spline = dc.Find("DrawLine");
    ASSERT_EQ(spline.size(), 99u);
    EXPECT_EQ(spline[0]->model[0], V3d(1, 2, 0));
    // Each line must begin exactly where the one before ended, so the curve has no gaps.
    for (size_t j = 1; j < spline.size(); ++j) EXPECT_EQ(spline[j]->model[0], spline[j - 1]->model[1]);
}

} // namespace
