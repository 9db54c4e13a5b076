/*
 * These tests drive VehicleSheetData, the working copy behind the vehicle sheet, against the
 * global vehicle table. A typical case sets up g_Cars, calls LoadRecords to copy the cars into one
 * record per page and vehicle, edits records directly or through a page's bindings, and sets their
 * mark. A Store method or ApplyToVehicles then writes the records back, and the expectations read
 * the cars. Cars must therefore be prepared before LoadRecords, because a later change to a car is
 * not seen by the records until they are loaded again. The rule functions are checked separately,
 * by control number.
 */
#include "program/model/vehicledata/PageBindings.h"
#include "program/model/vehicle/CarDynamics.h"
#include "tests/program/model/vehicledata/VehicleSheetTestSupport.h"
#include "zeichna/entities/DxfLine.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

// RecordFit is a plain function with no object to keep its results in, so the cars it is called
// with are collected here. The pointers refer to elements of g_Cars and are only compared, not
// owned.
std::vector<CCar*> g_Fitted;
void RecordFit(CCar& car)
{
    g_Fitted.push_back(&car);
}

// Puts RecordFit in place for one test and restores the previous fitter at the end, so later tests
// do not record into g_Fitted. Clearing the list on entry makes its size the number of fits made
// within this scope.
class FitterScope {
public:
    FitterScope() : m_previous(SetModelBoxFitter(&RecordFit)) { g_Fitted.clear(); }
    ~FitterScope() { SetModelBoxFitter(m_previous); }

private:
    ModelBoxFitter m_previous;
};

bool Shown(const ControlRules& rules, int id)
{
    return FindRule(rules, id).shown;
}
bool Enabled(const ControlRules& rules, int id)
{
    return FindRule(rules, id).enabled;
}

} // namespace

// A page that reports true becomes pending, and one that reports false is done. The apply runs on
// the call that finishes the last pending page, and that call alone returns true.
TEST_F(VehicleSheetTest, ApplyRunsOnceAfterTheLastModifiedPageIsApplied)
{
    MakeCars(1);
    VehicleSheetData data;
    data.LoadRecords();
    // OK without an edit: every page reports it has nothing.
    for (int p = 0; p < kVehiclePageCount; ++p) EXPECT_FALSE(data.OnPageModified(p, false));
    EXPECT_EQ(data.ApplyCount(), 0);

    data.OnPageModified(kPageGeometry, true);
    data.OnPageModified(kPageLoad, true);
    // Bit 0 stands for the geometry page and bit 2 for the load page, 1 + 4 = 5.
    EXPECT_EQ(data.Mask(), 0b101u);
    EXPECT_FALSE(data.OnPageModified(kPageGeometry, false));
    // The suspension page was not pending, so its report changes nothing while the load page is
    // still outstanding.
    EXPECT_FALSE(data.OnPageModified(kPageSuspension, false));
    EXPECT_EQ(data.ApplyCount(), 0);
    EXPECT_TRUE(data.OnPageModified(kPageLoad, false));
    EXPECT_EQ(data.ApplyCount(), 1);
    // A second apply without edits.
    for (int p = 0; p < kVehiclePageCount; ++p) data.OnPageModified(p, false);
    EXPECT_EQ(data.ApplyCount(), 1);
}

// One apply covers the whole table: both vehicles get their ellipsoids back, yet the redraw
// callback runs once and not once per vehicle.
TEST_F(VehicleSheetTest, ApplyRebuildsEllipsoidsFillsBrakingAndRedraws)
{
    MakeCars(2);
    // A centre of gravity at height 0 marks the second car as planar, for which no braking
    // distribution is filled in.
    g_Cars[1].m_AxleData.cogHeight = 0.0;
    int redraws = 0;
    VehicleSheetData data;
    data.redrawAll = [&] { ++redraws; };
    data.LoadRecords();
    // The ellipsoids are removed after loading, so a count above zero can only come from the
    // apply.
    for (int i = 0; i < 2; ++i) g_Cars[i].m_Rollover.DeleteEllipsoids();
    data.ApplyToVehicles();
    EXPECT_GT(g_Cars[0].m_Rollover.GetCount(), 0u);
    EXPECT_GT(g_Cars[1].m_Rollover.GetCount(), 0u);
    EXPECT_TRUE(g_Cars[0].m_BrakeDist.IsValid());
    EXPECT_FALSE(g_Cars[1].m_BrakeDist.IsValid()); // planar: stays empty
    EXPECT_EQ(redraws, 1);
}

// Moving the centre of gravity within the car must not move the car on the ground. The start
// position refers to that centre, so it has to travel along with it, while the drawing, held
// relative to it, shifts the opposite way.
TEST_F(VehicleSheetTest, GeometryKeepsTheBodyWhereItStands)
{
    FitterScope fitter;
    MakeCars(1);
    CCar& car = g_Cars[0];
    car.m_AxleData.axleDist[0] = 2.6;
    car.m_AxleData.cogPos = 50.0;
    car.m_AxleData.startPos = {10.0, 5.0, 0.0};
    car.m_AxleData.startPhi = {0.0, 0.0, kPi / 2};
    car.GetDynParams().SetPhiZ(kPi / 2);
    const std::vector<Tensa::Vector3f> line = {{0, 0, 0}, {1, 0, 0}};
    // The line runs from x = 0 to x = 1, so the drawing's minimum x is 0 before the store.
    car.m_DxfTime.AddDrawing()->AddEntityImpl(new Zeichna::CDxfLine(line.data(), line.size(), false), false);
    VehicleSheetData data;
    data.LoadRecords();
    // The car holds the centre as a percentage of the wheelbase and the record as a distance
    // behind the front axle: 50 % of 2.6 m is 1.3 m.
    EXPECT_DOUBLE_EQ(data.geometry[0].cogDistance, 1.3);
    data.geometry[0].cogDistance = 1.0;
    data.geometry[0].mark = 1;
    data.StoreGeometry();
    // The centre moves 1.3 - 1.0 = 0.3 m towards the front. The car is turned by 90 degrees, so
    // its forward direction is the world's y axis: x stays 10 and y goes from 5.0 to 5.3.
    EXPECT_NEAR(car.m_AxleData.startPos.x, 10.0, 1e-12);
    EXPECT_NEAR(car.m_AxleData.startPos.y, 5.3, 1e-12);
    EXPECT_NEAR(car.m_AxleData.cogPos, 100.0 / 2.6, 1e-12); // 38.4615...
    // Seen from the new centre everything lies 0.3 m further back. The bounds are single
    // precision, hence the wider tolerance.
    EXPECT_NEAR(car.m_DxfTime.FindDrawing(0)->GetBounds().minimum.x, -0.3f, 1e-6);
    // Storing clears the mark, and the changed vehicle gets its model box fitted exactly once.
    EXPECT_EQ(data.geometry[0].mark, 0);
    ASSERT_EQ(g_Fitted.size(), 1u);
    EXPECT_EQ(g_Fitted[0], &car);
}

TEST_F(VehicleSheetTest, GeometryStoresTrailerRules)
{
    MakeCars(2);
    g_Cars[0].m_nType = 5;
    g_Cars[1].m_nType = 6;
    // Values at both ends of the steering table show that the whole range is cleared, not just the
    // first entry.
    g_Cars[1].m_Sim.steer[0] = 0.2;
    g_Cars[1].m_Sim.steer[39] = 0.1;
    VehicleSheetData data;
    data.LoadRecords();
    // A single-axle trailer: wheelbase 1 m whatever the edit holds.
    data.geometry[0].axles = 1;
    data.geometry[0].wheelbase[0] = 3.0;
    // With the forced wheelbase of 1 m this gives 100 * 0.4 / 1 = 40 %. The 3 m in the edit would
    // have given 13.3 %.
    data.geometry[0].cogDistance = 0.4;
    data.geometry[0].mark = 1;
    // A steered trailer becomes an unsteered one.
    data.geometry[1].type = 5;
    data.geometry[1].mark = 1;
    data.StoreGeometry();
    EXPECT_DOUBLE_EQ(g_Cars[0].m_AxleData.axleDist[0], 1.0);
    EXPECT_NEAR(g_Cars[0].m_AxleData.cogPos, 40.0, 1e-12);
    EXPECT_EQ(g_Cars[1].m_nType, 5);
    EXPECT_EQ(g_Cars[1].m_Sim.steer[0], 0.0);
    EXPECT_EQ(g_Cars[1].m_Sim.steer[39], 0.0);
}

// An occupant has no centre height of its own here: the 0.9 m set on the car is shown as 0 and
// also stored as 0. The name is cut from 50 to 40 characters on its way through the edit, and the
// shortened name goes to the file name and the box name as well.
TEST_F(VehicleSheetTest, GeometryBindingsShowAnOccupantOnTheGround)
{
    MakeCars(1);
    g_Cars[0].m_nType = kTypeOccupant;
    g_Cars[0].m_AxleData.cogHeight = 0.9;
    g_Cars[0].m_strName = std::wstring(50, L'n');
    VehicleSheetData data;
    data.LoadRecords();
    GeometryBindings bind(data);
    bind.Pre(0);
    EXPECT_EQ(bind.cogHeight.m_value, 0.0);
    EXPECT_EQ(bind.name.m_value.size(), 40u);
    EXPECT_EQ(bind.axles.GetMinimum(), 2);
    // Post moves the edits' values back into the record, and StoreGeometry then takes the record
    // to the car, so both steps are needed before the car can be checked.
    bind.Post(0);
    data.geometry[0].mark = 1;
    data.StoreGeometry();
    EXPECT_EQ(g_Cars[0].m_AxleData.cogHeight, 0.0);
    EXPECT_EQ(g_Cars[0].m_strName, std::wstring(40, L'n'));
    EXPECT_EQ(g_Cars[0].m_strFileName, std::wstring(40, L'n'));
    EXPECT_EQ(g_Cars[0].GetBoxName(), L"1  " + std::wstring(40, L'n'));
}

// The rules are worked out from the records and not from the cars, so an edit that has not been
// stored yet already changes which controls are shown.
TEST_F(VehicleSheetTest, GeometryRulesFollowHeightAxlesTypeAndStart)
{
    MakeCars(2);
    g_Cars[0].m_AxleData.cogHeight = 0.0;
    g_Cars[0].m_AxleData.axles = 3;
    LeaveStart(g_Cars[1]);
    VehicleSheetData data;
    data.LoadRecords();
    ControlRules rules = GeometryRules(data, 0);
    for (int id : {1262, 1263, 1268, 1267, 2200, 2201}) EXPECT_FALSE(Shown(rules, id)) << id;
    EXPECT_TRUE(Shown(rules, 1253));
    EXPECT_FALSE(Shown(rules, 1285));
    EXPECT_TRUE(Shown(rules, 1274));
    EXPECT_FALSE(Shown(rules, 1273));
    // Only the record gets a height; the car still has 0. The six controls hidden before must now
    // appear.
    data.geometry[0].cogHeight = 0.5;
    rules = GeometryRules(data, 0);
    for (int id : {1262, 1263, 1268, 1267, 2200, 2201}) EXPECT_TRUE(Shown(rules, id)) << id;

    // Out of its start position: everything but name and driver disabled, and
    // nothing but the towed-trailer index written.
    rules = GeometryRules(data, 1);
    for (int id : {1352, 1248, 1249, 1250, 1251, 1254, 1255, 1256, 1252, 1258, 1259, 1260, 1261, 1264, 1265, 1266})
        EXPECT_FALSE(Enabled(rules, id)) << id;
    EXPECT_TRUE(Enabled(rules, 1351));
    EXPECT_TRUE(Enabled(rules, 1353));
    data.geometry[1].length = 9.0;
    data.geometry[1].towedTrailer = 0;
    data.geometry[1].mark = 1;
    data.StoreGeometry();
    // The 9 m from the record is dropped and the car keeps its 4.5 m, while the towed-trailer
    // index from the same record gets through.
    EXPECT_EQ(g_Cars[1].m_dLength, 4.5);
    EXPECT_EQ(g_Cars[1].m_nTowedTrailer, 0);
}

// Three trailers form a chain, 0 towing 1 towing 2. Copying one vehicle's values over the range
// must leave the chain as it is: had the links been copied along, all three would end up towing
// the same trailer.
TEST_F(VehicleSheetTest, RangeCopyKeepsEveryElementsOwnLinks)
{
    MakeCars(3);
    for (int i = 0; i < 3; ++i) g_Cars[i].m_nType = 5;
    g_Cars[0].m_nTowedTrailer = 1;
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[1].m_nTowedTrailer = 2;
    g_Cars[2].m_nTowingVehicle = 1;
    VehicleSheetData data;
    data.LoadRecords();
    data.geometry[0].length = 12.0;
    data.geometry[0].mark = 1;
    // The arguments are the source, the first and the last target, with the last included: 0 to 2
    // covers all three vehicles. The source may lie inside the range. Only the source is marked by
    // hand, yet the copied values reach the other cars too.
    data.AssignGeometryRange(0, 0, 2);
    data.coupling[1].drawbar = 3.5;
    data.coupling[1].mark = 1;
    data.AssignCouplingRange(1, 0, 2);
    data.ApplyToVehicles();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g_Cars[i].m_dLength, 12.0) << i;
        EXPECT_EQ(g_Cars[i].m_dDrawbarLength, 3.5) << i;
    }
    EXPECT_EQ(g_Cars[0].m_nTowedTrailer, 1);
    EXPECT_EQ(g_Cars[1].m_nTowedTrailer, 2);
    EXPECT_EQ(g_Cars[2].m_nTowedTrailer, -1);
    EXPECT_EQ(g_Cars[0].m_nTowingVehicle, -1);
    EXPECT_EQ(g_Cars[1].m_nTowingVehicle, 0);
    EXPECT_EQ(g_Cars[2].m_nTowingVehicle, 1);
}

// A vehicle may choose trailers that are free or already its own. Cars and trucks are not offered,
// nor are trailers coupled to another vehicle, nor the vehicle itself.
TEST_F(VehicleSheetTest, TrailerListLeavesOutTowedTractorsAndTheTrainAbove)
{
    // 0 car towing 1 (type 5); 2 truck; 3 trailer towed by 4 (a car);
    // 5 semitrailer A, untowed, towing 6 (type 5, trailer B).
    MakeCars(7);
    const int types[7] = {0, 5, 1, 5, 0, 7, 5};
    for (int i = 0; i < 7; ++i) g_Cars[i].m_nType = static_cast<uint16_t>(types[i]);
    g_Cars[0].m_nTowedTrailer = 1;
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[4].m_nTowedTrailer = 3;
    g_Cars[3].m_nTowingVehicle = 4;
    g_Cars[5].m_nTowedTrailer = 6;
    g_Cars[6].m_nTowingVehicle = 5;
    VehicleSheetData data;
    data.LoadRecords();
    // Vehicle 0 keeps its own trailer 1 and may take the free 5. Number 3 belongs to vehicle 4 and
    // number 6 to vehicle 5, so both are left out.
    EXPECT_EQ(data.TrailerCandidates(0), (std::vector<int>{1, 5}));
    EXPECT_EQ(data.TrailerCandidates(4), (std::vector<int>{3, 5}));
    EXPECT_EQ(data.TrailerCandidates(6), std::vector<int>{}); // not A: a loop
    EXPECT_EQ(data.TrailerCandidates(5), (std::vector<int>{6}));
}

// Uncoupling has to clear two indices, the towed one on the front vehicle and the towing one on
// the trailer. Whether the trailer's side is written depends on the trailer still standing in its
// start position; the front vehicle's side does not depend on its own.
TEST_F(VehicleSheetTest, NoTrailerAfterACoupledOneClearsBothLinks)
{
    MakeCars(2);
    g_Cars[1].m_nType = 5;
    g_Cars[0].m_nTowedTrailer = 1;
    g_Cars[1].m_nTowingVehicle = 0;
    LeaveStart(g_Cars[0]);
    VehicleSheetData data;
    data.LoadRecords();
    data.ChooseTrailer(0, -1);
    data.ApplyToVehicles();
    EXPECT_EQ(g_Cars[0].m_nTowedTrailer, -1); // written although not at its start
    EXPECT_EQ(g_Cars[1].m_nTowingVehicle, -1);

    // The trailer out of its start position keeps its towing index.
    g_Cars[0].m_nTowedTrailer = 1;
    g_Cars[1].m_nTowingVehicle = 0;
    LeaveStart(g_Cars[1]);
    // The links were set again directly on the cars, so the records must be read afresh; they
    // still describe the uncoupled state.
    data.LoadRecords();
    data.ChooseTrailer(0, -1);
    data.ApplyToVehicles();
    EXPECT_EQ(g_Cars[0].m_nTowedTrailer, -1);
    EXPECT_EQ(g_Cars[1].m_nTowingVehicle, 0);
}

// Pre fills the edits from the records of the chosen trailer and kind, and Post writes them back.
// After a change of trailer or kind, Pre comes before the next Post, so that the edits hold values
// belonging to the new choice.
TEST_F(VehicleSheetTest, CouplingBindingsCarryTypeKindsAndUnits)
{
    MakeCars(2);
    g_Cars[1].m_nType = 5;
    VehicleSheetData data;
    data.LoadRecords();
    data.ChooseTrailer(0, 1);
    CouplingBindings bind(data);
    bind.trailer = 1;
    bind.Pre();
    // The list position is not the vehicle type: type 5 is entry 0, and entry 2 chosen below
    // becomes type 7.
    EXPECT_EQ(bind.trailerType.m_value, 0);
    EXPECT_FALSE(bind.drawbar.GetStyle() & Tavlin::DDXEdit::Blank);
    bind.trailerType.m_value = 2; // semitrailer
    bind.stiffness.m_value = 1000.0;
    bind.Post();
    // The trailer type belongs to the geometry record, so a change made on the coupling page has
    // to mark that record too, or the new type would be left out of the store.
    EXPECT_TRUE(bind.typeChanged);
    EXPECT_EQ(data.geometry[1].type, 7);
    EXPECT_EQ(data.geometry[1].mark, 1);
    // Another kind and back keeps the first kind's value.
    bind.kind = 1;
    bind.Pre();
    EXPECT_EQ(bind.stiffness.m_value, data.coupling[1].stiffness[1].stiffness);
    // A different value is posted under the second kind, so the 1000 expected further down can
    // only come from the first kind's own slot.
    bind.stiffness.m_value = 5.0;
    bind.Post();
    bind.kind = 0;
    bind.Pre();
    EXPECT_EQ(bind.stiffness.m_value, 1000.0);
    // No trailer: the edits show nothing, periodic angles stay periodic.
    bind.trailer = -1;
    bind.Pre();
    EXPECT_TRUE(bind.phi0.GetStyle() & Tavlin::DDXEdit::Blank);
    EXPECT_TRUE(bind.phi0.GetStyle() & Tavlin::DDXEdit::Periodic);

    // The hitch height only for a towing vehicle with a height.
    EXPECT_TRUE(Shown(CouplingRules(data, 0, 1), 1246));
    EXPECT_TRUE(Enabled(CouplingRules(data, 0, 1), 5002));
    EXPECT_FALSE(Enabled(CouplingRules(data, 0, -1), 5002));
    data.geometry[0].cogHeight = 0.0;
    for (int id : {1246, 167, 5017}) EXPECT_FALSE(Shown(CouplingRules(data, 0, 1), id)) << id;

    SetUnits(true);
    // The factor is right without a call to Pre, so it is set when the bindings are built; this
    // object is therefore created after the switch of units. Stiffness goes from Nm to foot-pounds
    // and from per radian to per degree: 3.28084 * 0.224734 * pi / 180 = 0.01287. The fixture's
    // destructor puts the metric units back.
    CouplingBindings imperial(data);
    EXPECT_NEAR(1000.0 * imperial.stiffness.GetConvFactor(), 12.87, 0.005);
    EXPECT_DOUBLE_EQ(imperial.stiffness.GetConvFactor(), g_m2Ft * kPi / 180.0 * g_N2Lbf);
}

// Choosing a class derives springs and dampers from the static axle loads. The numbers follow the
// load from a single car to a car with a trailer, then to the trailer itself, and on to a trailer
// that keeps its given loads.
TEST_F(VehicleSheetTest, SuspensionClassDefaultsFromTheAxleLoads)
{
    MakeCars(2);
    CCar& car = g_Cars[0];
    car.m_AxleData.emptyMass = 1500.0;
    car.m_AxleData.axleDist[0] = 2.6;
    car.m_AxleData.cogPos = 50.0;
    car.m_dLength = 4.5;
    car.m_dFrontOverhang = 0.9;
    CCar& trailer = g_Cars[1];
    trailer.m_nType = 5;
    trailer.m_AxleData.axles = 1;
    trailer.m_AxleData.emptyMass = 1000.0;
    VehicleSheetData data;
    data.LoadRecords();
    // The trailer's centre lies 0.2 m ahead of its only axle, hence the minus sign. With 2 m of
    // drawbar the hitch carries 9810 * 0.2 / 2.0 = 981 N.
    data.geometry[1].cogDistance = -0.2;
    data.coupling[1].drawbar = 2.0;
    data.coupling[1].hitchOverhang = 0.5;

    // The car weighs 1500 * 9.81 = 14715 N with its centre in the middle, so each axle bears
    // 7357.5 N. Over 0.2 m that is 36787.5 N/m for each spring; damping is a tenth of it and roll
    // stiffness half.
    data.ApplyClass(0, 0);
    // This is a reference into the records, so it also shows the results of the later ApplyClass
    // calls for the same vehicle. The same goes for t below.
    const SuspensionRecord& s = data.suspension[0];
    EXPECT_EQ(s.cls, 0);
    for (int a = 0; a < 2; ++a) {
        EXPECT_DOUBLE_EQ(s.springLeft[a], 36787.5);
        EXPECT_DOUBLE_EQ(s.springRight[a], 36787.5);
        EXPECT_DOUBLE_EQ(s.dampLeft[a], 3678.75);
        EXPECT_DOUBLE_EQ(s.roll[a], 18393.75);
    }
    // The car has two axles; the springs of axles three to five are set to zero.
    for (int a = 2; a < 5; ++a) EXPECT_EQ(s.springLeft[a], 0.0);

    // Towing the trailer: hitch load 981 N at 0.9 + 1.3 - 4.5 - 0.5 = -2.8 m.
    // Front (1.3 + 1.3) L0 = 14715 * 1.3 - 981 * 1.5 -> L0 = 6791.54, rear
    // 14715 + 981 - L0 = 8904.46; each spring the axle load over 0.2 m.
    data.ChooseTrailer(0, 1);
    data.ApplyClass(0, 0);
    EXPECT_NEAR(s.springLeft[0], 33957.69, 0.01);
    EXPECT_NEAR(s.springLeft[1], 44522.31, 0.01);

    // The trailer itself: Q = 9810 - 981 = 8829 N on its one axle.
    data.ApplyClass(1, 0);
    const SuspensionRecord& t = data.suspension[1];
    EXPECT_NEAR(t.springLeft[0], 44145.0, 1e-9);
    EXPECT_NEAR(t.dampLeft[0], 4414.5, 1e-9);

    // A towed load trailer keeps its present static loads: Q = 5000 N.
    data.geometry[1].type = 10;
    // Both loads are added up although the trailer has a single axle: 5000 N over 0.2 m gives
    // 25000 N/m, and a tenth of that is the damping.
    trailer.m_dStaticLoad[0] = 2000.0;
    trailer.m_dStaticLoad[1] = 3000.0;
    data.ApplyClass(1, 0);
    EXPECT_DOUBLE_EQ(t.springLeft[0], 25000.0);
    EXPECT_DOUBLE_EQ(t.dampRight[0], 2500.0);
    // Untowed it is computed like the others.
    data.ChooseTrailer(0, -1);
    data.ApplyClass(1, 0);
    EXPECT_NEAR(t.springLeft[0], 44145.0, 1e-9);
    // Axles 6 to 20 keep the roll stiffness they were loaded with.
    data.suspension[0].roll[7] = 123.0;
    data.ApplyClass(0, 2);
    EXPECT_EQ(data.suspension[0].roll[7], 123.0);
}

// The number of axles comes from the geometry record, so it has to be on the car before
// LoadRecords. Controls for the fourth and fifth axle must stay hidden with three axles.
TEST_F(VehicleSheetTest, SuspensionRulesShowTheAxlesThereAre)
{
    MakeCars(1);
    g_Cars[0].m_AxleData.axles = 3;
    VehicleSheetData data;
    data.LoadRecords();
    const ControlRules rules = SuspensionRules(data, 0);
    for (int id : {410, 425, 413, 428, 435, 1811}) EXPECT_TRUE(Shown(rules, id)) << id;
    for (int id : {414, 429, 415, 430, 436, 1812, 416, 431, 417, 432, 437, 1813}) EXPECT_FALSE(Shown(rules, id)) << id;
    // The stabiliser check box does not govern the roll-stiffness edits.
    data.suspension[0].stabiliser = 0;
    EXPECT_TRUE(Enabled(SuspensionRules(data, 0), 433));
    EXPECT_EQ(SuspensionPicture(1), 202);
    EXPECT_EQ(SuspensionPicture(11), 216);
    EXPECT_EQ(SuspensionPicture(7), 215);
}

// Deflection and stiffness are two views of one value, tied together by the vehicle's weight:
// stiffness = weight / deflection.
TEST_F(VehicleSheetTest, ImpactChassisConversionsAndClasses)
{
    MakeCars(1);
    VehicleSheetData data;
    data.LoadRecords();
    data.geometry[0].mass = 1000.0;
    // The class brings a deflection of 0.1 m, and 1000 kg weigh 9810 N, so the stiffness is 9810 /
    // 0.1 = 98100 N/m.
    data.ApplyChassisClass(0, 2);
    EXPECT_DOUBLE_EQ(data.impact[0].deflection, 0.1);
    EXPECT_DOUBLE_EQ(data.impact[0].stiffness, 98100.0);
    data.ApplyChassisClass(0, 0);
    // The way back: 9810 / 98100 = 0.1 m. The class chosen just before stays at 0, although
    // loading a car with this deflection would give class 2.
    data.StiffnessEntered(0, 98100.0);
    EXPECT_DOUBLE_EQ(data.impact[0].deflection, 0.1);
    EXPECT_EQ(data.impact[0].cls, 0);

    // Loading has no stored class to read and derives it from the deflection. The samples place
    // one border between 0.02 and 0.035 m and the other between 0.075 and 0.08 m.
    const struct {
        double deflection;
        int cls;
    } cases[] = {{0.02, 0}, {0.035, 1}, {0.075, 1}, {0.08, 2}};
    for (const auto& c : cases) {
        g_Cars[0].m_Rollover.m_dRefDeflection = c.deflection;
        data.LoadImpact();
        EXPECT_EQ(data.impact[0].cls, c.cls) << c.deflection;
    }
    // Restitution is stored as its square, in both models.
    data.impact[0].restitution = 0.3;
    data.impact[0].fixed[0] = 0;
    data.impact[0].mark = 1;
    data.StoreImpact();
    // 0.3 * 0.3 = 0.09.
    EXPECT_DOUBLE_EQ(g_Cars[0].m_Rollover.m_dHysteresis, 0.09);
    EXPECT_DOUBLE_EQ(g_Cars[0].m_ContactMesh.m_dElasticShare, 0.09);
    const ControlRules rules = ImpactRules(data, 0);
    EXPECT_FALSE(Enabled(rules, 1625));
    EXPECT_TRUE(Enabled(rules, 1624));
}

// ApplyShapeDefaults returns true and marks the record only if a value really changed, so
// repeating it does not make the page look modified.
TEST_F(VehicleSheetTest, ShapeDefaultsFollowTypeAndGeometry)
{
    MakeCars(2);
    g_Cars[0].m_dLength = 4.11;
    g_Cars[1].m_nType = 1;
    VehicleSheetData data;
    data.LoadRecords();
    data.shape[0].shape.type = 2;
    data.shape[0].shape.height[7] = 0.77;
    EXPECT_TRUE(data.ApplyShapeDefaults(0));
    // A reference into the record, so it must be read after the defaults have been applied, as it
    // is here.
    const VehShapeParams& p = data.shape[0].shape;
    EXPECT_NEAR(p.dist[1], 0.06, 1e-12);
    EXPECT_NEAR(p.dist[2], 0.18, 1e-12);
    EXPECT_NEAR(p.dist[3], 0.72, 1e-12);
    // The defaults for this shape leave the eighth height alone; the odd value put there
    // beforehand proves it.
    EXPECT_EQ(p.height[7], 0.77);
    EXPECT_EQ(data.shape[0].mark, 1);
    EXPECT_FALSE(data.ApplyShapeDefaults(0)); // nothing changes a second time
    data.shape[1].shape.type = 7;
    EXPECT_FALSE(data.ApplyShapeDefaults(1));
    for (const ControlRule& r : ShapeRules(data, 1)) EXPECT_FALSE(r.enabled) << r.id;
    EXPECT_TRUE(Enabled(ShapeRules(data, 0), 1135));
}

TEST_F(VehicleSheetTest, FrontOccupantsMoveTheStartSoTheBodyStays)
{
    MakeCars(1);
    CCar& car = g_Cars[0];
    car.m_AxleData.startPos = {20.0, 3.0, 0.0};
    car.UserToModel();
    // The old percentage and front end are taken here, before StoreLoad changes the values they
    // are built from.
    const double wheelbase = car.m_AxleData.axleDist[0];
    const double oldPercent = car.m_AxleData.loadedCogPos;
    const double frontEnd = car.m_AxleData.startPos.x + car.m_dFrontOverhang + oldPercent / 100.0 * wheelbase;
    VehicleSheetData data;
    data.LoadRecords();
    data.load[0].front = 80.0;
    data.load[0].mark = 1;
    data.StoreLoad();
    const double newPercent = car.m_AxleData.loadedCogPos;
    EXPECT_LT(newPercent, oldPercent);
    EXPECT_NEAR(car.m_AxleData.startPos.x, 20.0 + (oldPercent - newPercent) / 100.0 * wheelbase, 1e-9);
    EXPECT_NEAR(car.m_AxleData.startPos.x + car.m_dFrontOverhang + newPercent / 100.0 * wheelbase, frontEnd, 1e-9);
    EXPECT_DOUBLE_EQ(car.m_AxleData.startPos.y, 3.0);
}

// Only some of the block has edits. The level set here has none in this test and must still come
// through loading, editing and storing unchanged.
TEST_F(VehicleSheetTest, StabilityControlCarriesTheWholeBlock)
{
    MakeCars(1);
    g_Cars[0].m_dEspLevel[3] = 0.4;
    VehicleSheetData data;
    data.LoadRecords();
    StabCtrlBindings bind(data, 180.0 / kPi);
    bind.Pre(0);
    EXPECT_DOUBLE_EQ(bind.threshold.GetConvFactor(), 180.0 / kPi);
    bind.on.m_value = 0;
    bind.Post(0);
    EXPECT_FALSE(Enabled(StabCtrlRules(data, 0), 1646));
    EXPECT_TRUE(Enabled(StabCtrlRules(data, 0), 1648));
    data.stabCtrl[0].mark = 1;
    // The car is switched on again after loading, so the 0 found at the end must have been written
    // by the store.
    g_Cars[0].m_bESP = 1;
    data.StoreStabCtrl();
    EXPECT_EQ(g_Cars[0].m_bESP, 0);
    EXPECT_EQ(g_Cars[0].m_dEspLevel[3], 0.4);
}

// Values from a damaged file must not spread. Zero invites division by zero, NaN passes through
// arithmetic and fails comparisons, and 1e308 is finite but overflows with the next larger factor.
// After a full apply the results must be finite and the axle count within its range.
TEST_F(VehicleSheetTest, DamagedVehiclesNeitherCrashNorGetNonFiniteValues)
{
    const double bad[] = {0.0, std::nan(""), 1e308, -1e308};
    for (double b : bad) {
        SCOPED_TRACE(b);
        // Each value starts from a fresh table, so nothing left by the previous one can hide or
        // cause a failure.
        Reset();
        MakeCars(4);
        for (int i = 0; i < 4; ++i) {
            CCar& car = g_Cars[i];
            car.m_AxleData.axleDist[0] = b;
            car.m_AxleData.emptyMass = b;
            car.m_dLength = b;
            car.m_Shape.type = 9;
            car.m_BrakeDist = {b, -b, 7.0};
        }
        g_Cars[0].m_AxleData.axles = 0;
        g_Cars[1].m_AxleData.axles = 20;
        // Links that form a circle would keep a walk along the train going forever unless it is
        // bounded, and indices past the table must not be followed.
        g_Cars[0].m_nTowingVehicle = 0; // itself
        g_Cars[1].m_nTowingVehicle = 2; // each other
        g_Cars[2].m_nTowingVehicle = 1;
        g_Cars[3].m_nTowingVehicle = 40; // beyond the table
        g_Cars[0].m_nTowedTrailer = 31;
        VehicleSheetData data;
        data.LoadRecords();
        // These calls only have to return. They run on the damaged records before the apply, as
        // choices made on the pages would.
        for (int v = 0; v < 4; ++v) {
            (void)data.TrailerCandidates(v);
            (void)GeometryRules(data, v);
            data.ApplyClass(v, 1);
            data.ApplyChassisClass(v, 0);
            (void)data.InitFromGeometry(v);
            (void)data.ApplyShapeDefaults(v);
            // Every page's record is marked, so that each store has to deal with the bad values.
            data.geometry[size_t(v)].mark = data.suspension[size_t(v)].mark = data.load[size_t(v)].mark = 1;
            data.brakeDist[size_t(v)].mark = data.coupling[size_t(v)].mark = data.shape[size_t(v)].mark = 1;
            data.impact[size_t(v)].mark = data.stabCtrl[size_t(v)].mark = 1;
        }
        data.ApplyToVehicles();
        for (int i = 0; i < 4; ++i) {
            const CCar& car = g_Cars[i];
            int field = 0;
            for (double x : {car.m_AxleData.startPos.x, car.m_AxleData.startPos.y, car.m_AxleData.cogPos,
                             car.m_WheelData[0].stiffness, car.m_WheelData[0].damping, car.m_dRollStiffness[0],
                             car.m_Rollover.m_dRefDeflection, car.m_ContactMesh.m_dAreaStiffness})
                EXPECT_TRUE(std::isfinite(x)) << "vehicle " << i << " field " << field++;
            EXPECT_GE(car.m_AxleData.axles, 1);
            EXPECT_LE(car.m_AxleData.axles, kMaxAxles);
        }
    }
}
