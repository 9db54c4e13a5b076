/*
 * Exercises the list that hands out slots of the global car table, keeps the current selection and
 * tells listeners of changes. The list and g_nCars must agree on the number of cars, and links
 * between towing and towed vehicles are stored as indices, so a removal has to renumber them. A
 * recording listener turns each notification into text, which lets the tests compare both the
 * content and the order of the calls.
 */
#include "program/model/vehicle/CarList.h"

#include "tests/program/model/vehicle/CarTestSupport.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Swapped indices are written without a separator, as in "swap 02", so the text is only clear for
// single digits.
class RecordingListener : public CarListener {
public:
    std::vector<std::string> calls;
    int throwOnAdd = 0;
    void CarAdded(int i) override
    {
        calls.push_back("add " + std::to_string(i));
        // The call is recorded before the throw, so a refused add still shows up in calls.
        if (throwOnAdd) throw std::runtime_error("refused");
    }
    void CarRemoved(int i) override { calls.push_back("remove " + std::to_string(i)); }
    void CarsSwapped(int a, int b) override { calls.push_back("swap " + std::to_string(a) + std::to_string(b)); }
    void CurrentCarChanged(int i) override { calls.push_back("current " + std::to_string(i)); }
};

class CarListTest : public CarTest {
protected:
    // Declared first: the list tells it of the removals when it goes.
    RecordingListener listener;
    CarList list;

    // The listener joins last, so the adds made here are not recorded. A failed assertion leaves
    // only this helper, not the test that called it.
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            CCar* car = list.AddCar(false);
            ASSERT_NE(car, nullptr);
            car->Activate();
        }
        list.AddListener(&listener);
    }
};

TEST_F(CarListTest, AddCarInitialisesTheNextSlotAndSelects)
{
    g_Cars[0].m_nTowingVehicle = 7; // left from an earlier vehicle in this record
    g_Cars[0].m_dStopSpeed = 9.0;
    list.AddListener(&listener);
    CCar* car = list.AddCar(true);
    ASSERT_EQ(car, &g_Cars[0]);
    EXPECT_EQ(g_nCars, 1);
    EXPECT_NEAR(car->m_dStopSpeed, 0.5 / 3.6, 1e-12);
    EXPECT_EQ(car->m_nTowingVehicle, -1);
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    // Listeners hear of the new car before it is selected, so they know the index when it becomes
    // current.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"add 0", "current 0"}));
    EXPECT_EQ(g_pCarList, &list);
    EXPECT_EQ(list.IndexOf(car), 0);
    // Slot 5 lies in the table but past the count, so it is not in the list.
    EXPECT_EQ(list.IndexOf(&g_Cars[5]), -1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
}

TEST_F(CarListTest, AddCarRefusesAFullTableAndUndoesAThrowingListener)
{
    Fill(2);
    listener.throwOnAdd = 1;
    RecordingListener first;
    // Adding the throwing listener again puts it behind the other one, which has then already
    // heard of the car when the exception comes.
    list.RemoveListener(&listener);
    list.AddListener(&first);
    list.AddListener(&listener);
    EXPECT_THROW(list.AddCar(true), std::runtime_error);
    EXPECT_EQ(g_nCars, 2);
    EXPECT_EQ(list.GetCount(), 2);
    // The listener that accepted index 2 is told to drop it again. The exception comes before the
    // selection, so no car becomes current.
    EXPECT_EQ(first.calls, (std::vector<std::string>{"add 2", "remove 2"}));
    EXPECT_EQ(list.GetCurrentIndex(), -1);

    listener.throwOnAdd = 0;
    while (g_nCars < kMaxCars) ASSERT_NE(list.AddCar(false), nullptr);
    EXPECT_EQ(list.AddCar(true), nullptr);
    EXPECT_EQ(g_nCars, kMaxCars);
    EXPECT_EQ(list.GetCount(), kMaxCars);
    // This listener dies before the fixture's list, which would otherwise call it when reporting
    // its removals.
    list.RemoveListener(&first);
}

TEST_F(CarListTest, RemovingVehicle2Of5RenumbersStoredIndices)
{
    Fill(5);
    // Index 0 tows 1 and 1 tows 2; 3 tows 4. The caller has moved 2, 3 and 4 down already.
    g_Cars[0].m_nTowedTrailer = 1;
    // The records are already shifted: slot 1 holds the former vehicle 2, whose towing vehicle was
    // 1, and slot 3 the former 4, towed by 3.
    g_Cars[1].m_nTowingVehicle = 1;
    g_Cars[2].m_nTowedTrailer = 4;
    g_Cars[3].m_nTowingVehicle = 3;
    list.SetCurrentCar(4);
    listener.calls.clear();
    list.RemoveCar(1, false);
    EXPECT_EQ(g_nCars, 4);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(g_bCarChanged[1], 1);
    // Links to the removed index 1 become -1 and higher ones drop by one, so 4 turns into 3 and 3
    // into 2.
    EXPECT_EQ(g_Cars[0].m_nTowedTrailer, -1);
    EXPECT_EQ(g_Cars[1].m_nTowingVehicle, -1);
    EXPECT_EQ(g_Cars[2].m_nTowedTrailer, 3);
    EXPECT_EQ(g_Cars[3].m_nTowingVehicle, 2);
    // The selection follows its vehicle from 4 to 3. It is still the same vehicle, so no "current"
    // call is made.
    EXPECT_EQ(list.GetCurrentIndex(), 3);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"remove 1"}));
}

TEST_F(CarListTest, RemoveWithSelectPicksTheNeighbour)
{
    struct Case {
        const char* name;
        int current, removed, expected;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"current removed: its successor takes the index", 1, 1, 1, {"remove 1", "current 1"}},
        {"last removed while current: the new last", 2, 2, 1, {"remove 2", "current 1"}},
        {"none current: the removed index", -1, 0, 0, {"remove 0", "current 0"}},
        {"current behind follows", 2, 0, 1, {"remove 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        {
            CarList local;
            for (int i = 0; i < 3; ++i) local.AddCar(false);
            local.SetCurrentCar(c.current);
            RecordingListener l;
            local.AddListener(&l);
            local.RemoveCar(c.removed, true);
            EXPECT_EQ(local.GetCurrentIndex(), c.expected);
            EXPECT_EQ(l.calls, c.calls);
            // The listener is declared after the list and dies first, so it has to leave before
            // the block ends.
            local.RemoveListener(&l);
        }
        // The list it replaced is published again.
        EXPECT_EQ(g_pCarList, &list);
        // Two cars were left in the local list; its destructor gave their slots back.
        EXPECT_EQ(g_nCars, 0);
    }
}

TEST_F(CarListTest, BadRemoveIndexChangesNothing)
{
    Fill(2);
    list.RemoveCar(-1, true);
    // 2 equals the count and is thus the first index past the end.
    list.RemoveCar(2, true);
    EXPECT_EQ(g_nCars, 2);
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(CarListTest, SwapCurrentAndActivity)
{
    Fill(3);
    list.SetCurrentCar(0);
    list.NotifySwap(0, 2);
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    list.NotifySwap(1, 2);
    EXPECT_EQ(list.GetCurrentIndex(), 1);
    // Car 1 is already current after the second swap, so selecting it again reports nothing.
    list.SetCurrentCar(1);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"current 0", "swap 02", "swap 12"}));

    g_Cars[1].SetSimStatus(CCar::SwitchedOff);
    EXPECT_EQ(list.GetActiveCount(), 2);
    list.DeactivateAll();
    EXPECT_EQ(list.GetActiveCount(), 0);
    // DeactivateAll also overrides SwitchedOff, which is why the status has to be saved beforehand
    // if it is to come back.
    EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::Deactivated);
}

TEST_F(CarListTest, StatusBackupWalksTheList)
{
    Fill(2);
    SimStatusBackup backup;
    // Two different states show that the backup keeps one status per car and not a common one.
    g_Cars[1].SetSimStatus(CCar::SwitchedOff);
    backup.Save();
    list.DeactivateAll();
    backup.Restore();
    EXPECT_EQ(g_Cars[0].GetSimStatus(), CCar::Active);
    EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::SwitchedOff);
}

} // namespace
