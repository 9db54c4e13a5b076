/*
 * Checks the operations that rearrange the global vehicle table g_Cars and its count g_nCars:
 * duplicating, copying, exchanging and deleting vehicles, and renumbering whatever refers to them.
 * The fixture tests fill the table through MakeCars, call the CCar functions or the free functions
 * ExchangeCars and DeleteCar, and read the outcome back from the globals. Vehicles are told apart
 * by name and mass, because the index is what these operations change. Sight lines and custom
 * positions are global too, so the test that uses them empties them before and after. The last
 * test works on a position list of its own and needs no vehicles.
 */
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicledata/CustomVehPositions.h"
#include "program/model/vehicledata/SightLines.h"
#include "tests/program/model/vehicle/CarTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class VehicleTable : public CarTest {
protected:
    // count vehicles named "Alpha", "Bravo", ... with a start phase and two braking phases.
    void MakeCars(int count)
    {
        static const wchar_t* names[] = {L"Alpha", L"Bravo", L"Charlie", L"Delta", L"Echo"};
        for (int i = 0; i < count; ++i) {
            CCar* car = list.AddCar(false);
            ASSERT_NE(car, nullptr);
            MakeCar(*car);
            // The five names cover the tests that look at names; from index 5 on the vehicles
            // share "Other".
            car->m_strName = car->m_strFileName = i < 5 ? names[i] : L"Other";
            // The mass identifies a vehicle even where names repeat: 1000 at index 0, 1004 at
            // index 4.
            car->m_dMass = 1000.0 + i;
            // The start phase has to be there before the braking phases are added, since
            // PhaseTypes compares the order as well as the number.
            car->InitSequences(0);
            CNewSeq50 braking;
            braking.type = SeqType::Braking;
            car->AddSequence(1001, braking);
            car->AddSequence(1002, braking);
        }
    }
    // Asks for index 0, 1, 2 and so on until GetSequence reports that there is no such phase, so a
    // second start phase or a lost braking phase changes the result.
    static std::vector<int> PhaseTypes(const CCar& car)
    {
        std::vector<int> types;
        CNewSeq50 seq;
        for (int i = 0; car.GetSequence(i, &seq); ++i) types.push_back(seq.type);
        return types;
    }

    // Adds to and clears the same table that g_Cars and g_nCars expose, which is why the tests
    // fill it here and read it there.
    CarList list;
};

const std::vector<int> kStartThenBraking = {SeqType::StartPoint, SeqType::Braking, SeqType::Braking};

TEST_F(VehicleTable, DuplicateAppendsACopyWithOneStartPhase)
{
    MakeCars(3);
    // The source is switched off so that the active copy further down shows that the flag is set
    // by duplicating and not carried over.
    g_Cars[0].Deactivate();
    g_Cars[0].m_nTowedTrailer = 1;
    g_Cars[0].m_dDrawbarLength = 2.5;
    // The second argument 1 asks for a fresh set of phases. The copy goes to the end of the table,
    // so with three vehicles it lands at index 3.
    ASSERT_EQ(CCar::DuplicateCar(0, 1), 1);
    ASSERT_EQ(g_nCars, 4);
    const CCar& copy = g_Cars[3];
    EXPECT_EQ(copy.m_strName, L"V Alpha");
    EXPECT_EQ(copy.m_strFileName, L"V Alpha");
    // The box name starts with the one-based number, so index 3 shows as 4.
    EXPECT_EQ(copy.m_strBoxName, L"4  V Alpha");
    EXPECT_EQ(copy.m_nIndex, 3);
    EXPECT_TRUE(copy.IsActive());
    EXPECT_EQ(copy.m_dMass, 1000.0);
    EXPECT_EQ(PhaseTypes(copy), kStartThenBraking);
    // The copy tows nothing; the rest of the coupling block comes along.
    EXPECT_EQ(copy.m_nTowedTrailer, -1);
    EXPECT_EQ(copy.m_dDrawbarLength, 2.5);
    // Without a fresh set the source's phases come as they are.
    ASSERT_EQ(CCar::DuplicateCar(1, 0), 1);
    // This second copy stands behind the first one, at index 4, and its source is Bravo at index
    // 1.
    EXPECT_EQ(PhaseTypes(g_Cars[4]), kStartThenBraking);
    EXPECT_EQ(g_Cars[4].m_strName, L"V Bravo");
}

TEST_F(VehicleTable, DuplicateAtIndexOneOrTwoGetsOnlyOneStartPhase)
{
    // The copy's index equals the number of vehicles before the call, so the two passes put it at
    // index 1 and at index 2.
    for (int before : {1, 2}) {
        SCOPED_TRACE(before);
        list.RemoveAll();
        MakeCars(before);
        ASSERT_EQ(CCar::DuplicateCar(0, 1), 1);
        EXPECT_EQ(PhaseTypes(g_Cars[before]), kStartThenBraking);
    }
}

TEST_F(VehicleTable, CopyAndDuplicateRefuseWhatTheyCannotDo)
{
    MakeCars(kMaxCars);
    // Kept to show that duplicating in a full table does not overwrite the vehicle at index 31.
    const double mass = g_Cars[31].m_dMass;
    EXPECT_EQ(CCar::DuplicateCar(0, 1), 0);
    EXPECT_EQ(g_nCars, kMaxCars);
    EXPECT_EQ(g_Cars[31].m_dMass, mass);
    // Refused in turn are a vehicle copied onto itself, a target beyond the table and a negative
    // source. The mass of vehicle 4, still 1000 + 4, shows that the last call did not touch its
    // target.
    EXPECT_EQ(CCar::CopyCar(5, 5), 0);
    EXPECT_EQ(CCar::CopyCar(5, 33), 0);
    EXPECT_EQ(CCar::CopyCar(-1, 4), 0);
    EXPECT_EQ(g_Cars[4].m_dMass, 1004.0);
}

TEST_F(VehicleTable, CopyGivesTheTargetDrawingsOfItsOwn)
{
    MakeCars(2);
    g_Cars[0].m_DxfTime.AddDrawing();
    g_Cars[0].m_DxfTime.SetDrawingName(0, L"body");
    g_Cars[0].m_nTowedTrailer = 1;
    ASSERT_EQ(CCar::CopyCar(0, 1), 1);
    // Unlike a duplicate, the target takes the name without the "V " prefix and also takes over
    // the trailer link. Its own index stays.
    EXPECT_EQ(g_Cars[1].m_strName, L"Alpha");
    EXPECT_EQ(g_Cars[1].m_nIndex, 1);
    EXPECT_EQ(g_Cars[1].m_nTowedTrailer, 1);
    ASSERT_EQ(g_Cars[1].m_DxfTime.DrawingCount(), 1);
    // If both vehicles shared one drawing, this new name would also appear in the source.
    g_Cars[1].m_DxfTime.SetDrawingName(0, L"renamed");
    EXPECT_EQ(g_Cars[0].m_DxfTime.GetDrawingName(0), L"body");
    EXPECT_EQ(g_Cars[1].m_DxfTime.GetDrawingName(0), L"renamed");
    EXPECT_EQ(PhaseTypes(g_Cars[1]), kStartThenBraking);
}

// The target's contact set is made from the copied data, or copied with the
// source's when that one was loaded.
TEST_F(VehicleTable, CopyGivesTheTargetTheContactSetOfItsData)
{
    MakeCars(2);
    // Differs from the 1001 of the target, so the stiffness below tells whose mass was used.
    g_Cars[0].m_dMass = 2000;
    // With the target's set emptied, the ellipsoids found after the copy must come from the copy
    // itself.
    g_Cars[1].m_Rollover.DeleteEllipsoids();
    ASSERT_EQ(CCar::CopyCar(0, 1), 1);
    // The reference stays on the target's own detector, so the checks after the second copy see
    // its new content.
    CRolloverDetector& r = g_Cars[1].m_Rollover;
    ASSERT_GE(r.GetCount(), 4u);
    // The copied mass gives 2000 × 9.81 / 0.05 = 392400; the target's old mass of 1001 would give
    // 196396.2.
    EXPECT_DOUBLE_EQ(r.GetAt(0).m_dStiffness, 2000 * 9.81 / 0.05);
    EXPECT_EQ(r.GetOwner(), &g_Cars[1]);

    CROEllipsoid ball;
    ball.SetShape(0.3, 0.3, 0.3, 2);
    ball.m_nWheelIndex = CROEllipsoid::kBodyEllipsoid;
    g_Cars[0].m_Rollover.DeleteEllipsoids();
    g_Cars[0].m_Rollover.AddEllipsoid(ball);
    // Marks the source's set as loaded. The single sphere must then arrive as it is, instead of a
    // set of four or more made from the data.
    g_Cars[0].m_Rollover.m_bLoaded = 1;
    ASSERT_EQ(CCar::CopyCar(0, 1), 1);
    EXPECT_EQ(r.m_bLoaded, 1);
    ASSERT_EQ(r.GetCount(), 1u);
    EXPECT_EQ(r.GetAt(0).m_dA, 0.3);
}

TEST_F(VehicleTable, ExchangeRenumbersEveryTrailerLink)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> tows;     // towing vehicle, trailer, before
        std::vector<std::pair<int, int>> expected; // after ExchangeCars(1, 2)
    };
    const Case cases[] = {
        {"a third vehicle tows one of the pair", {{0, 2}, {1, 3}}, {{0, 1}, {2, 3}}},
        {"the pair tows each other", {{1, 2}}, {{2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.RemoveAll();
        MakeCars(4);
        for (auto [towing, trailer] : c.tows) {
            // A link is held at both ends, so the trailer has to name its towing vehicle as well.
            g_Cars[towing].m_nTowedTrailer = trailer;
            g_Cars[trailer].m_nTowingVehicle = towing;
        }
        ASSERT_TRUE(ExchangeCars(1, 2));
        EXPECT_EQ(g_Cars[1].m_strName, L"Charlie");
        EXPECT_EQ(g_Cars[2].m_strName, L"Bravo");
        // Counting the links also catches one left over beside the expected ones.
        int links = 0;
        for (int i = 0; i < 4; ++i) {
            // If the pair tows each other, moving the records alone would link a vehicle to
            // itself: vehicle 1 with trailer 2 moves to index 2 and must then name 1.
            EXPECT_NE(g_Cars[i].m_nTowedTrailer, i);
            EXPECT_NE(g_Cars[i].m_nTowingVehicle, i);
            links += g_Cars[i].m_nTowedTrailer != -1;
        }
        EXPECT_EQ(links, static_cast<int>(c.expected.size()));
        for (auto [towing, trailer] : c.expected) {
            EXPECT_EQ(g_Cars[towing].m_nTowedTrailer, trailer);
            EXPECT_EQ(g_Cars[trailer].m_nTowingVehicle, towing);
        }
    }
    EXPECT_FALSE(ExchangeCars(3, 3));
    EXPECT_FALSE(ExchangeCars(1, 32));
}

TEST_F(VehicleTable, ExchangeKeepsTheCurrentVehicle)
{
    MakeCars(3);
    list.SetCurrentCar(1);
    ASSERT_TRUE(ExchangeCars(1, 2));
    // The selection follows Bravo from index 1 to index 2 instead of staying at the index.
    EXPECT_EQ(list.GetCurrentIndex(), 2);
}

TEST_F(VehicleTable, DeleteMovesTheFollowingVehiclesDown)
{
    MakeCars(4);
    // Alpha tows Delta, whose number must drop from 3 to 2. Charlie tows Bravo, which is about to
    // be deleted, so that link must end as -1.
    g_Cars[0].m_nTowedTrailer = 3;
    g_Cars[3].m_nTowingVehicle = 0;
    g_Cars[2].m_nTowedTrailer = 1;
    EXPECT_EQ(DeleteCar(1), 1);
    ASSERT_EQ(g_nCars, 3);
    EXPECT_EQ(g_Cars[1].m_strName, L"Charlie");
    EXPECT_EQ(g_Cars[2].m_strName, L"Delta");
    EXPECT_EQ(g_Cars[1].m_nIndex, 1);
    EXPECT_EQ(g_Cars[0].m_nTowedTrailer, 2);
    EXPECT_EQ(g_Cars[2].m_nTowingVehicle, 0);
    EXPECT_EQ(g_Cars[1].m_nTowedTrailer, -1);

    list.RemoveAll();
    // With an empty table, index -1 is accepted: the call returns 1 and the count stays 0.
    EXPECT_EQ(DeleteCar(-1), 1);
    EXPECT_EQ(g_nCars, 0);
}

// Sight lines and positions name vehicles by index and by bit: they follow
// the vehicles through a delete and an exchange.
TEST_F(VehicleTable, LinesAndPositionsFollowTheirVehicles)
{
    MakeCars(4);
    g_SightLines.RemoveAll();
    g_pCustomVehPositions->RemoveAll();
    // The lines join Charlie with Delta, Alpha with Bravo, and Delta with Alpha. The middle one
    // loses an end when Bravo is deleted and has to go.
    g_SightLines.Insert({2, 3, {}, {}});
    g_SightLines.Insert({0, 1, {}, {}});
    g_SightLines.Insert({3, 0, {}, {}});
    g_pCustomVehPositions->Add(1.0);
    g_pCustomVehPositions->GetAt(0).mask = 0b1010; // Bravo, Delta
    g_pCustomVehPositions->Add(2.0);
    g_pCustomVehPositions->GetAt(1).mask = 0b1101; // Alpha, Charlie, Delta

    ASSERT_EQ(DeleteCar(1), 1);      // Alpha, Charlie, Delta
    ASSERT_TRUE(ExchangeCars(0, 2)); // Delta, Charlie, Alpha
    ASSERT_EQ(g_Cars[0].m_strName, L"Delta");
    ASSERT_EQ(g_SightLines.size(), 2u);
    // The line {2, 3} becomes {1, 2} by the delete and {1, 0} by the exchange; {3, 0} becomes {2,
    // 0} and then {0, 2}.
    EXPECT_EQ(g_SightLines[0].car1, 1);
    EXPECT_EQ(g_SightLines[0].car2, 0);
    EXPECT_EQ(g_SightLines[1].car1, 0);
    EXPECT_EQ(g_SightLines[1].car2, 2);
    // Deleting bit 1 turns 0b1010 into 0b100, and exchanging bits 0 and 2 gives 0b001. The other
    // mask, 0b1101, becomes 0b111, which the exchange leaves alone.
    EXPECT_EQ(g_pCustomVehPositions->GetAt(0).mask, 0b001u);
    EXPECT_EQ(g_pCustomVehPositions->GetAt(1).mask, 0b111u);
    g_SightLines.RemoveAll();
    g_pCustomVehPositions->RemoveAll();
}

TEST(CustomVehPositions, RecordsAndTheirMasks)
{
    CCustomVehPosList list;
    list.Add(1.5);
    list.Add(-1.0);
    ASSERT_EQ(list.GetCount(), 2u);
    // A new record includes vehicles 0 to 15 and leaves out those from 16 up.
    EXPECT_EQ(list.GetAt(0).mask, 0xFFFFu);
    EXPECT_EQ(list.GetAt(0).name, L"");
    list.ShiftTimes(0.5);
    EXPECT_EQ(list.GetAt(0).time, 2.0);
    EXPECT_EQ(list.GetAt(1).time, -0.5);

    CCustomVehPos& pos = list.GetAt(0);
    EXPECT_TRUE(pos.IsCarIncluded(15));
    EXPECT_FALSE(pos.IsCarIncluded(16));
    // Index 33 reaches bit 33 - 32 = 1, so 0xFFFF becomes 0xFFFD.
    pos.SetCarIncluded(33, false);
    EXPECT_FALSE(pos.IsCarIncluded(1));
    EXPECT_EQ(pos.IsCarIncluded(33), pos.IsCarIncluded(1));
    pos.SetCarIncluded(31, true);
    EXPECT_EQ(pos.mask, 0x8000FFFDu);

    // The last vehicle's bit goes and nothing comes in from above.
    list.VehicleDeleted(31);
    EXPECT_EQ(list.GetAt(0).mask, 0x0000FFFDu);
    // Bit 0 is removed and the bits above move down by one: 0xFFFD becomes 0x7FFE.
    list.VehicleDeleted(0);
    EXPECT_EQ(list.GetAt(0).mask, 0x00007FFEu);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);
}

} // namespace
