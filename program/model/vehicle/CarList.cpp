/*
 * Keeps the list of vehicles in step with the global table: entry i points to g_Cars[i], and
 * g_nCars is set along with the list's size. Adding and removing work at the end of the table,
 * then correct the stored indices and tell the listeners. The free functions read the published
 * list, or the table itself while there is none, except UncoupleAllTrailers, which goes by the
 * table.
 */
#include "program/model/vehicle/CarList.h"

#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"

#include <algorithm>

CarList* g_pCarList = nullptr;

namespace {

void AnnounceUncoupled(int vehicle)
{
    ShowAppMessage(LoadAppString(kStrTrailerUncoupled) + g_Cars[vehicle].m_strBoxName, true);
    MessageBeep();
}

// The message boxes and the refresh flags below the model reach the vehicles
// through these, set as the model's library loads.
const bool g_coreHooksSet = [] {
    SetVehicleStateStore(&WriteDataSetAllCars);
    SetBodyStyleChanged(&UpdateAllNormalCars);
    return true;
}();

} // namespace

CarList::CarList() : m_pPrevious(g_pCarList)
{
    m_Cars.reserve(kMaxCars);
    g_pCarList = this;
}

CarList::~CarList()
{
    // The listeners are told of each removal here, while the list is still published, so those
    // still registered must be alive at this point.
    RemoveAll();
    if (g_pCarList == this) g_pCarList = m_pPrevious;
}

CCar* CarList::AddCar(bool select)
{
    const int n = g_nCars;
    if (n < 0 || n >= kMaxCars) return nullptr;
    CCar* car = &g_Cars[n];
    // Counts the listeners already informed, so that a rollback takes the news back from exactly
    // those, in reverse order.
    size_t told = 0;
    try {
        g_nCars = static_cast<int16_t>(n + 1);
        car->InitRurov(n);
        m_Cars.push_back(car);
        car->AddNotify();
        for (; told < m_Listeners.size(); ++told) m_Listeners[told]->CarAdded(n);
    } catch (...) {
        while (told > 0) m_Listeners[--told]->CarRemoved(n);
        // The last entry is this vehicle only if push_back was reached; after a failed InitRurov
        // just the count has to be restored.
        if (!m_Cars.empty() && m_Cars.back() == car) {
            car->RemoveNotify();
            m_Cars.pop_back();
        }
        g_nCars = static_cast<int16_t>(n);
        throw;
    }
    if (select && m_nCurrent != n) {
        m_nCurrent = n;
        for (CarListener* l : m_Listeners) l->CurrentCarChanged(n);
    }
    return car;
}

void CarList::RemoveCar(int index, bool select)
{
    if (index < 0 || index >= GetCount()) return;
    g_bCarChanged[index] = 1;
    // With the records already moved down, the surplus one is the last. Removing 1 of 0..3 leaves
    // the former 2 and 3 at 1 and 2, and record 3 is freed.
    CCar* last = m_Cars.back();
    last->RemoveNotify();
    last->FreeAll();
    m_Cars.pop_back();
    g_nCars = static_cast<int16_t>(m_Cars.size());

    // Corrects an index stored elsewhere: after removing 1, a stored 1 becomes -1, 3 becomes 2,
    // and 0 and -1 stay.
    const auto follow = [index](auto& stored) {
        if (stored == index)
            stored = -1;
        else if (stored > index)
            --stored;
    };
    for (CCar* car : m_Cars) {
        follow(car->m_nTowingVehicle);
        follow(car->m_nTowedTrailer);
    }
    // Kept because the correction turns the index of a removed current vehicle into -1, and the
    // choice below needs the old value.
    const int before = m_nCurrent;
    follow(m_nCurrent);
    for (CarListener* l : m_Listeners) l->CarRemoved(index);

    if (select) {
        // The vehicle that moved into the freed index takes over, else the new last one.
        const int wanted = std::min(GetCount() - 1, before == -1 || before == index ? index : m_nCurrent);
        if (wanted != m_nCurrent) {
            m_nCurrent = wanted;
            for (CarListener* l : m_Listeners) l->CurrentCarChanged(wanted);
        }
    }
}

void CarList::RemoveAll()
{
    // Going from the end, the removed record is the last one each time, so no records have to be
    // moved down first as RemoveCar otherwise expects.
    for (int i = GetCount() - 1; i >= 0; --i) RemoveCar(i, false);
}

void CarList::NotifySwap(int a, int b)
{
    // The selection stays with the same vehicle under its new index, so CurrentCarChanged is not
    // sent. The list's pointers stay as they are, since they stand for places in the table.
    if (m_nCurrent == a)
        m_nCurrent = b;
    else if (m_nCurrent == b)
        m_nCurrent = a;
    for (CarListener* l : m_Listeners) l->CarsSwapped(a, b);
}

void CarList::SetCurrentCar(int index)
{
    // The index is not checked against the count; GetCar returns null for one outside the list.
    if (index == m_nCurrent) return;
    m_nCurrent = index;
    for (CarListener* l : m_Listeners) l->CurrentCarChanged(index);
}

int CarList::IndexOf(const CCar* car) const
{
    if (!car) return -1;
    const auto it = std::find(m_Cars.begin(), m_Cars.end(), car);
    return it == m_Cars.end() ? -1 : static_cast<int>(it - m_Cars.begin());
}

CCar* CarList::GetCar(int index) const
{
    return index >= 0 && index < GetCount() ? m_Cars[index] : nullptr;
}

int CarList::GetActiveCount() const
{
    return static_cast<int>(std::count_if(m_Cars.begin(), m_Cars.end(), [](const CCar* c) { return c->IsActive(); }));
}

void CarList::DeactivateAll()
{
    for (CCar* car : m_Cars) car->Deactivate();
}

void CarList::RemoveListener(CarListener* listener)
{
    // Call this outside a notification, because erasing shifts the vector that the notifying loops
    // walk through. An unknown listener is ignored.
    const auto it = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (it != m_Listeners.end()) m_Listeners.erase(it);
}

int ListedCarCount()
{
    if (g_pCarList) return g_pCarList->GetCount();
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

CCar* ListedCar(int index)
{
    if (g_pCarList) return g_pCarList->GetCar(index);
    return index >= 0 && index < ListedCarCount() ? &g_Cars[index] : nullptr;
}

void WriteDataSetAllCars()
{
    for (int i = 0; i < ListedCarCount(); ++i)
        if (CCar* car = ListedCar(i)) car->WriteDataSet(0, true);
}

void UncoupleAllTrailers()
{
    const int count = std::clamp<int>(g_nCars, 0, kMaxCars);
    for (int i = 0; i < count; ++i) {
        CCar& car = g_Cars[i];
        // For each vehicle that is not a trailer, its own link is cleared first, then the links of
        // others that hold its index.
        if (car.IsTrailer()) continue;
        if (car.m_nTowingVehicle >= 0) AnnounceUncoupled(i);
        car.m_nTowingVehicle = -1;
        for (int j = 0; j < count; ++j) {
            CCar& other = g_Cars[j];
            if (other.m_nTowedTrailer != i) continue;
            AnnounceUncoupled(j);
            other.m_nTowedTrailer = -1;
        }
    }
}
