/*
 * Checks the vehicle record as a whole: its object name and resource group, defaults, assignment,
 * exchange of two slots, derived sizes, trailer links, status backup and box name. The tests work
 * on the global g_Cars, where vehicles refer to each other by index and g_nCars limits which
 * indices count. Assignment is looked at twice, once with lists and ellipsoids that the target
 * holds, and once member by member through the kMembers table. Exchange builds on it, using an
 * extra slot as buffer, so a change in what assignment copies can show up there too.
 */
#include "program/core/ProgramSettings.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/scene/Resource.h"
#include "program/scene/ResourceGroup.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <type_traits>

namespace {

// h := h·17 + c − 32 over the name, then h XOR (h >> 16), in 32 bits.
uint32_t ExpectedHash(const std::string& name)
{
    uint32_t h = 0;
    // The unsigned char keeps bytes above 127 positive, and the unsigned sum wraps by definition.
    // For "ab": 65, then 65 * 17 + 66 = 1171, which the final shift leaves unchanged.
    for (unsigned char c : name) h = h * 17u + c - 32u;
    return h ^ (h >> 16);
}

using CarRecord = CarTest;

TEST_F(CarRecord, ObjectNameCarriesTheWholeAddress)
{
    // Both objects are alive together, so their addresses, and with them names and hashes, have to
    // differ.
    auto a = std::make_unique<CCar>();
    auto b = std::make_unique<CCar>();
    char expected[40];
    // 08 is only a minimum width, so a 64-bit address prints in full; "car", 16 digits and the
    // terminator fit easily into 40 characters.
    std::snprintf(expected, sizeof expected, "car%08" PRIxPTR, reinterpret_cast<uintptr_t>(a.get()));
    EXPECT_EQ(a->m_strObjectName, expected);
    EXPECT_NE(a->m_strObjectName, b->m_strObjectName);
    EXPECT_EQ(a->m_nObjectHash, ExpectedHash(a->m_strObjectName));
    EXPECT_NE(a->m_nObjectHash, b->m_nObjectHash);
}

// Counts how many of its kind are alive.
class CountedResource : public dx::Resource {
public:
    explicit CountedResource(const std::string& name) : dx::Resource(dx::NameKey(name), nullptr) { ++alive; }
    ~CountedResource() override { --alive; }
    static inline int alive = 0;

protected:
    void LoadImpl() override {}
    void UnloadImpl() override {}
};

TEST_F(CarRecord, VehicleGroupFollowsTheEngineRootWhenThereIsOne)
{
    // The first half needs a state without a manager; one left over from another test would make
    // the check of the early vehicle meaningless.
    ASSERT_EQ(dx::g_pResourceGroupManager, nullptr);
    {
        // Made before any root: usable, and no group is touched.
        CCar early;
        early.FreeAll();
    }
    dx::ResourceGroupManager groups;
    const size_t before = groups.GetGroupCount();
    {
        CCar temporary;
        dx::ResourceGroup* group = groups.GetGroup(dx::NameKey(temporary.m_strObjectName));
        // The group owns the resource from here on; nothing in the test deletes it, and FreeAll
        // has to bring the counter back to 0.
        group->Add(new CountedResource("mesh"));
        EXPECT_EQ(CountedResource::alive, 1);
        temporary.FreeAll();
        EXPECT_EQ(CountedResource::alive, 0);
        EXPECT_EQ(group->GetCount(), 0u);
        // FreeAll emptied the group but kept it, so the same name can be added again. This second
        // resource is left for the destructor.
        group->Add(new CountedResource("mesh"));
    }
    // Destroying the vehicle removed its group and released what it held.
    EXPECT_EQ(CountedResource::alive, 0);
    EXPECT_EQ(groups.GetGroupCount(), before);
    // A temporary vehicle leaves a live vehicle's group alone.
    dx::ResourceGroup* live = groups.GetGroup(dx::NameKey(g_Cars[0].m_strObjectName));
    live->Add(new CountedResource("wheel"));
    {
        CCar temporary;
    }
    EXPECT_EQ(live->GetCount(), 1u);
    // Releases "wheel" while the manager still exists, so that the shared counter ends at 0.
    groups.DestroyAllGroups();
    EXPECT_EQ(CountedResource::alive, 0);
}

TEST_F(CarRecord, ConstructorDefaults)
{
    const CCar& car = g_Cars[0];
    EXPECT_EQ(car.m_nTowingVehicle, -1);
    EXPECT_EQ(car.m_nTowedTrailer, -1);
    EXPECT_DOUBLE_EQ(car.m_dStopSpeed, 0.5 / 3.6);
    EXPECT_DOUBLE_EQ(car.m_dSteeringRatio, 20.0);
    EXPECT_DOUBLE_EQ(car.m_dMaxSteerAngle, 0.4363323);
    EXPECT_EQ(car.m_Shape.type, -1);
    EXPECT_FLOAT_EQ(car.m_fSensorRange, 20.0f);
    EXPECT_EQ(car.m_PID[1].coeff[0], 1.0);
    EXPECT_TRUE(car.GetShowTireMarks(39));
    EXPECT_EQ(car.GetDynParams().GetFlags(), 15);
}

TEST_F(CarRecord, SetDefaultValuesTakesAbsFromProgramSettings)
{
    CCar& car = g_Cars[0];
    // The settings object outlives this test, so the switch is put back right after the call and
    // before the first expectation.
    GetProgramSettings()->m_bABS = 1;
    car.m_strName = L"old";
    car.m_AxleData.loads.push_back({1.0, 0, 0, 50.0, L"box"});
    car.m_ContactOutline.PushBack({1, 1});
    car.m_Rollover.m_bLoaded = 1;
    car.m_Rollover.AddEllipsoid(CROEllipsoid());
    car.SetShowTireMarks(3, false);
    // Wheel 10 is the left wheel of axle 5. 300 gives the roll stiffness 150, whereas the wheel
    // default 10 would give 5, so the result shows which value was read.
    car.m_WheelData[10].stiffness = 300.0;
    car.SetDefaultValues();
    GetProgramSettings()->m_bABS = 0;
    EXPECT_EQ(car.m_bABS, 1);
    EXPECT_TRUE(car.m_strName.empty());
    EXPECT_TRUE(car.m_AxleData.loads.empty());
    EXPECT_TRUE(car.m_ContactOutline.Empty());
    EXPECT_EQ(car.m_Rollover.m_bLoaded, 0);
    EXPECT_EQ(car.m_Rollover.GetCount(), 0u);
    EXPECT_TRUE(car.GetShowTireMarks(3));
    EXPECT_DOUBLE_EQ(car.m_dTireRadius[19], 0.31);
    EXPECT_DOUBLE_EQ(car.m_WheelData[39].fyMax, 1.1);
    EXPECT_DOUBLE_EQ(car.m_WheelData[0].inertia, 2.0);
    // Half the spring stiffness of each axle's left wheel, taken before the wheel defaults.
    EXPECT_DOUBLE_EQ(car.m_dRollStiffness[5], 150.0);
    EXPECT_DOUBLE_EQ(car.m_WheelData[10].stiffness, 10.0);
}

TEST_F(CarRecord, AssignmentFreesTargetAndKeepsItsOwnParts)
{
    // The source gets values that differ from the target's in nearly every respect checked below,
    // so a kept value and a copied one cannot be confused.
    CCar& src = g_Cars[0];
    CCar& dst = g_Cars[1];
    MakeCar(src);
    src.m_strName = L"source";
    src.m_strText[1] = L"text";
    src.m_nType = 1;
    src.m_dStopSpeed = 3.0;
    // The link is copied as a plain index, so source and target name the same trailer afterwards.
    src.m_nTowedTrailer = 2;
    CROEllipsoid one;
    one.SetSemiAxisA(1);
    src.m_Rollover.DeleteEllipsoids();
    src.m_Rollover.AddEllipsoid(one);

    dst.m_strName = L"target";
    dst.m_strFileName = L"target.dat";
    dst.m_strBoxName = L"2  target";
    dst.m_Path.AddTrackPoint({1, 1});
    // The car takes over the list. Assignment must clear both pointers as well as the data sets; a
    // stale one would still point into the old list.
    dst.m_pSeqs = new SeqList;
    dst.m_pActSeq = dst.m_pSeqs;
    dst.AddDataSetAtEnd(dst.CreateDataSet());
    // Semi-axis 9 marks the target's ellipsoid and 1 the source's, while both sets have one entry,
    // so the count alone would not tell them apart.
    CROEllipsoid nine;
    nine.SetSemiAxisA(9);
    dst.m_Rollover.DeleteEllipsoids();
    dst.m_Rollover.AddEllipsoid(nine);

    dst = src;
    EXPECT_EQ(dst.m_strName, L"target");
    EXPECT_EQ(dst.m_strFileName, L"target.dat");
    EXPECT_EQ(dst.m_strBoxName, L"2  target");
    EXPECT_EQ(dst.m_strText[1], L"text");
    EXPECT_EQ(dst.m_Path.GetNumTrackPoints(), 1u);
    EXPECT_EQ(dst.m_pSeqs, nullptr);
    EXPECT_EQ(dst.m_pActSeq, nullptr);
    EXPECT_EQ(dst.m_pFirstSet, nullptr);
    EXPECT_EQ(dst.m_pCurrentSet, nullptr);
    EXPECT_EQ(dst.m_nSets, 0);
    EXPECT_EQ(dst.m_nType, 1);
    EXPECT_DOUBLE_EQ(dst.m_AxleData.axleDist[0], 2.7);
    EXPECT_EQ(dst.m_nTowedTrailer, 2);
    // The stop speed stays the target's own.
    EXPECT_DOUBLE_EQ(dst.m_dStopSpeed, 0.5 / 3.6);
    // The source's set was not loaded: the target's ellipsoids stay.
    ASSERT_EQ(dst.m_Rollover.GetCount(), 1u);
    EXPECT_EQ(dst.m_Rollover.GetAt(0).m_dA, 9);

    // With the loaded flag set, the same assignment now replaces the ellipsoids. The set must
    // still name dst as its owner, since an owner copied along would tie it to the source.
    src.m_Rollover.m_bLoaded = 1;
    dst = src;
    EXPECT_EQ(dst.m_Rollover.m_bLoaded, 1);
    ASSERT_EQ(dst.m_Rollover.GetCount(), 1u);
    EXPECT_EQ(dst.m_Rollover.GetAt(0).m_dA, 1);
    EXPECT_EQ(dst.m_Rollover.GetOwner(), &dst);
    EXPECT_NE(dst.m_strObjectName, src.m_strObjectName);
}

// One member of every group of the record: set to 0 in the target and to 1 in
// the source, it reads 1 after the assignment when copied and 0 when kept.
struct MemberCase {
    const char* name;
    // Plain function pointers are enough because the lambdas capture nothing; values pass as
    // double so that one table serves every member type.
    void (*set)(CCar&, double);
    double (*get)(const CCar&);
    bool copied;
};

// Expands to the first three initialisers of a MemberCase, the text, setter and getter, and so
// works only inside the braces of a row. The cast to the member's own type lets flags, integers
// and enumerations take 0 and 1.
#define MEMBER(expr)                                                                                                   \
#expr, [](CCar& c, double v) { c.expr = static_cast<std::remove_reference_t<decltype(c.expr)>>(v); }, \
        [](const CCar& c) { return static_cast<double>(c.expr); }
// For texts the length stands for the value: 0 gives an empty text, 1 gives L"x", and the getter
// returns the size.
#define TEXT(expr)                                                                                                     \
#expr,                                                                                                             \
        [](CCar & c,                                                                                                   \
           double                                                                                                      \
               v) { c.expr.assign(static_cast<size_t>(v), L'x'); },                                                    \
                                                                 [](const CCar&                                        \
                                                                        c) { return static_cast<double>(               \
                                                                                 c.expr.size()); }

constexpr bool kCopied = true, kKept = false;

// Many rows pick the last element of an array, such as [39] or [19], so a copy that stops early is
// noticed. A member without a row is not covered here; one added to the record needs its own row
// stating whether assignment copies or keeps it.
const MemberCase kMembers[] = {
    // 1 Stability control.
    {MEMBER(m_bESP), kCopied},
    {MEMBER(m_dEspLevel[39]), kCopied},
    {MEMBER(m_dEspLatAccPerMu), kCopied},
    // 2 Identity and texts.
    {MEMBER(m_nIndex), kCopied},
    {MEMBER(m_nStepCount), kCopied},
    {TEXT(m_strText[2]), kCopied},
    {MEMBER(m_BodyColors[1]), kCopied},
    {MEMBER(m_SavedPos[1].time), kKept},
    {MEMBER(m_nValueAfterSaved), kKept},
    {TEXT(m_strName), kKept},
    {TEXT(m_strFileName), kKept},
    {TEXT(m_strBoxName), kKept},
    {MEMBER(m_nValuesAfterTexts[1]), kKept},
    {MEMBER(m_bShowTireMarks[3]), kKept},
    // 3 Geometry and masses.
    {MEMBER(m_bABS), kCopied},
    {MEMBER(m_WheelData[39].twinSpacing), kCopied},
    {MEMBER(m_nTyreModel), kCopied},
    {MEMBER(m_dStaticLoad[39]), kCopied},
    {MEMBER(m_dInitSteer), kKept},
    {MEMBER(m_dAbsHeldForce[0]), kKept},
    {MEMBER(m_nTyreValue), kKept},
    // 4 Run values.
    {MEMBER(m_dEES), kCopied},
    {MEMBER(m_dRunValues[3]), kCopied},
    // 5, 6 Simulation state.
    {MEMBER(m_Sim.wheelOffset[39].z), kCopied},
    {MEMBER(m_dStateValue), kCopied},
    {MEMBER(m_SimStatus), kCopied},
    {"m_DynParams", [](CCar& c, double v) { c.GetDynParams().SetPos(0, 0, v); },
     [](const CCar& c) { return c.GetCOGPos().z; }, kCopied},
    {MEMBER(m_WheelState[39].fz), kKept},
    // 7 Axles and masses, the load items one by one.
    {"m_AxleData.loads",
     [](CCar& c, double v) {
         // Both cars get two items, even for the value 0, so back() has an element to read, and
         // the last item shows that the copy went beyond the first.
         c.m_AxleData.loads.assign(2, CLoadObject{v, 0, 0, v, L"item"});
     },
     [](const CCar& c) { return c.m_AxleData.loads.back().mass; }, kCopied},
    {MEMBER(m_AxleData.absCycleTime), kCopied},
    // 8 Further blocks.
    {MEMBER(m_ImpactVel.x), kKept},
    {MEMBER(m_dImpactValues[14]), kKept},
    {MEMBER(m_Shape.height[7]), kCopied},
    {MEMBER(m_nObjectHash), kKept},
    {MEMBER(m_SoilEntry[39].y), kCopied},
    {MEMBER(m_dMinSpeed), kKept},
    {MEMBER(m_nValueAfterEngine), kCopied},
    {MEMBER(m_Rollover.m_dRefDeflection), kCopied},
    {MEMBER(m_Rollover.m_dHysteresis), kCopied},
    {MEMBER(m_Rollover.m_dFriction), kCopied},
    {MEMBER(m_Rollover.m_bLoaded), kCopied},
    {MEMBER(m_Rollover.m_dStoredValues[0]), kKept},
    {MEMBER(m_dAfterRollover[2]), kCopied},
    {MEMBER(m_fSensorApex[0]), kKept},
    {MEMBER(m_fSensorRange), kKept},
    {MEMBER(m_bSteeredAxles), kCopied},
    {MEMBER(m_bDriveForwards), kKept},
    {MEMBER(m_dStopSpeed), kKept},
    {MEMBER(m_nTowingVehicle), kCopied},
    {MEMBER(m_nTowedTrailer), kCopied},
    {MEMBER(m_TrackParams.point), kCopied},
    {MEMBER(m_nDriverModel), kKept},
    {MEMBER(m_PID[1].coeff[2]), kKept},
    {MEMBER(m_dMaxSteerAngle), kCopied},
    {MEMBER(m_dSix[5]), kKept},
    {MEMBER(m_nValueAfterRurov), kKept},
    {MEMBER(m_Targets[9].bValid), kCopied},
    {MEMBER(m_dAbsTimer), kKept},
    {TEXT(m_strExtra), kKept},
    {MEMBER(m_dPOIHeight), kCopied},
    {MEMBER(m_dRollStiffness[19]), kCopied},
    {MEMBER(m_dWayOffset), kKept},
    {MEMBER(m_KinBackwards.omega[5]), kCopied},
    {MEMBER(m_HitchSumTowing.z), kKept},
    {MEMBER(m_nEndValues[3]), kKept},
    {MEMBER(m_Wind.cl), kKept},
};

#undef MEMBER
#undef TEXT

TEST_F(CarRecord, AssignmentCopiesTheListedMembersAndKeepsTheRest)
{
    for (const MemberCase& m : kMembers) {
        SCOPED_TRACE(m.name);
        // Each row starts afresh, so that values set for an earlier member cannot influence this
        // one.
        Reset();
        CCar& src = g_Cars[0];
        CCar& dst = g_Cars[1];
        m.set(dst, 0);
        m.set(src, 1);
        // Shows that setter and getter reach the same member before the result is relied on.
        ASSERT_EQ(m.get(dst), 0);
        dst = src;
        EXPECT_EQ(m.get(dst), m.copied ? 1 : 0);
        // Also guards the kept rows: had the setter done nothing to the source, a 0 in the target
        // would prove nothing.
        EXPECT_EQ(m.get(src), 1);
    }
}

TEST_F(CarRecord, ExchangeThroughSlot32)
{
    g_nCars = 2;
    MakeCar(g_Cars[0]);
    g_Cars[0].m_nType = 1;
    g_Cars[1].m_nType = 4;
    // Whatever the buffer slot held is lost. After the exchange it must be back at its defaults,
    // type 0 and no axle distance, while its object name stays its own.
    g_Cars[kExchangeSlot].m_nType = 7;
    const std::string bufferName = g_Cars[kExchangeSlot].m_strObjectName;

    EXPECT_TRUE(ExchangeCars(0, 1));
    EXPECT_EQ(g_Cars[0].m_nType, 4);
    EXPECT_EQ(g_Cars[1].m_nType, 1);
    EXPECT_DOUBLE_EQ(g_Cars[1].m_AxleData.axleDist[0], 2.7);
    EXPECT_EQ(g_Cars[kExchangeSlot].m_nType, 0);
    EXPECT_EQ(g_Cars[kExchangeSlot].m_AxleData.axleDist[0], 0.0);
    EXPECT_EQ(g_Cars[kExchangeSlot].m_strObjectName, bufferName);

    // The buffer slot is refused on either side, as are equal and negative indices; a refused
    // exchange returns false and leaves slot 0 at type 4.
    EXPECT_FALSE(ExchangeCars(0, 32));
    EXPECT_FALSE(ExchangeCars(32, 1));
    EXPECT_FALSE(ExchangeCars(3, 3));
    EXPECT_FALSE(ExchangeCars(-1, 2));
    EXPECT_EQ(g_Cars[0].m_nType, 4);
}

TEST_F(CarRecord, UpDateCarSizeFillsOnlyZeroDimensionsInOrder)
{
    CCar& car = g_Cars[0];
    car.m_AxleData.axles = 2;
    car.m_AxleData.axleDist[0] = 2.0;
    car.m_AxleData.track[0] = 1.5;
    // The length has to be filled first, because height and front overhang are shares of it: 0.3 *
    // 3.4 = 1.02 and 0.22 * 3.4 = 0.748.
    car.UpDateCarSize();
    EXPECT_DOUBLE_EQ(car.m_dLength, 3.4);
    EXPECT_DOUBLE_EQ(car.m_dWidth, 1.65);
    EXPECT_DOUBLE_EQ(car.m_dHeight, 0.3 * 3.4);
    EXPECT_DOUBLE_EQ(car.m_dFrontOverhang, 0.22 * 3.4);

    CCar& single = g_Cars[1];
    single.m_AxleData.axles = 1;
    // A width already entered must survive, while the length, still zero, becomes 5.0 for a single
    // axle.
    single.m_dWidth = 0.7;
    single.UpDateCarSize();
    EXPECT_DOUBLE_EQ(single.m_dLength, 5.0);
    EXPECT_DOUBLE_EQ(single.m_dWidth, 0.7);

    CCar& many = g_Cars[2];
    many.m_AxleData.axles = 4;
    // With four axles and no distances entered the length stays 0.
    many.UpDateCarSize();
    EXPECT_EQ(many.m_dLength, 0.0);
}

TEST_F(CarRecord, CentreOfGravityPositionWithZeroWheelbase)
{
    CCar& car = g_Cars[0];
    // No wheelbase is set yet. The expected 50.0 equals 0.005 / 0.01 * 100, a percentage of a tiny
    // length instead of a division by zero.
    car.SetCOGPosition(0.005);
    EXPECT_DOUBLE_EQ(car.m_AxleData.cogPos, 50.0);
    // Read back times the wheelbase 0.
    EXPECT_EQ(car.GetCOGPosition(1), 0.0);
    car.m_AxleData.axleDist[0] = 2.0;
    // Set again because the stored value is relative to the wheelbase; 0.8 m now comes back
    // unchanged.
    car.SetCOGPosition(0.8);
    EXPECT_DOUBLE_EQ(car.GetCOGPosition(1), 0.8);
}

// Type 9 on the foremost vehicle makes the whole chain count: slot 2 leads to 1 and on to 0. Once
// slot 0 changes to type 0, the same walk gives 0.
TEST_F(CarRecord, TramWayFollowsTheTowingChain)
{
    g_nCars = 3;
    g_Cars[0].m_nType = 9;
    g_Cars[1].m_nType = 5;
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[2].m_nType = 5;
    g_Cars[2].m_nTowingVehicle = 1;
    EXPECT_EQ(g_Cars[2].IsTramWay(), 1);
    EXPECT_EQ(g_Cars[1].IsTrailer(), 1);
    g_Cars[0].m_nType = 0;
    EXPECT_EQ(g_Cars[2].IsTramWay(), 0);
    // A cycle and an index beyond the vehicles in use end the walk.
    g_Cars[0].m_nTowingVehicle = 2;
    EXPECT_EQ(g_Cars[2].IsTramWay(), 0);
    g_Cars[0].m_nTowingVehicle = 17;
    // Slot 17 would qualify by its type, but only three vehicles are in use, so the walk must stop
    // before reading it.
    g_Cars[17].m_nType = 9;
    EXPECT_EQ(g_Cars[2].IsTramWay(), 0);
}

TEST_F(CarRecord, RepairTrailerLinksRemovesBadIndicesAndCycles)
{
    g_nCars = 4;
    g_Cars[0].m_nTowingVehicle = 0; // itself
    g_Cars[0].m_nTowedTrailer = 9;  // not in use
    g_Cars[1].m_nTowingVehicle = 2; // 1 -> 2 -> 3 -> 1
    g_Cars[2].m_nTowingVehicle = 3;
    g_Cars[3].m_nTowingVehicle = 1;
    g_Cars[2].m_nTowedTrailer = -7;
    // The cycle is opened at its lowest slot only: vehicle 1 loses its link, and 2 -> 3 -> 1
    // remains as a valid chain. Indices outside the vehicles in use, such as 9 and -7, become -1.
    RepairTrailerLinks();
    EXPECT_EQ(g_Cars[0].m_nTowingVehicle, -1);
    EXPECT_EQ(g_Cars[0].m_nTowedTrailer, -1);
    EXPECT_EQ(g_Cars[1].m_nTowingVehicle, -1);
    EXPECT_EQ(g_Cars[2].m_nTowingVehicle, 3);
    EXPECT_EQ(g_Cars[3].m_nTowingVehicle, 1);
    EXPECT_EQ(g_Cars[2].m_nTowedTrailer, -1);
}

TEST_F(CarRecord, SimStatusBackupRestoresOnDestruction)
{
    g_nCars = 2;
    {
        // Restoring happens in the destructor, so the inner braces decide when it takes place, and
        // Save has to run before the states change.
        SimStatusBackup backup;
        backup.Save();
        g_Cars[0].Deactivate();
        g_Cars[1].SetSimStatus(CCar::SwitchedOff);
    }
    EXPECT_TRUE(g_Cars[0].IsActive());
    EXPECT_TRUE(g_Cars[1].IsActive());
}

TEST_F(CarRecord, BoxNameFromListPositionAndFileName)
{
    CCar& car = g_Cars[0];
    car.m_strFileName = L"golf.v4.dat";
    // The list position counts from 0 and is shown from 1, followed by two spaces. The file name
    // is cut at its first dot, so "golf.v4.dat" gives "golf" and not "golf.v4".
    car.MakeBoxName(2);
    EXPECT_EQ(car.m_strBoxName, L"3  golf");
    EXPECT_EQ(car.m_strName, L"3  golf");
    // A name already entered is not replaced, unlike in the first call, where the box name was
    // taken over.
    car.m_strName = L"Mine";
    car.MakeBoxName(0);
    EXPECT_EQ(car.m_strName, L"Mine");
}

} // namespace
