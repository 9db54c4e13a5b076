#pragma once
// The vehicles of the project: the first g_nCars records of the table. The
// list adds and removes them, keeps the current one and tells the windows
// that show per-vehicle data.
#include <vector>

class CCar;

class CarListener {
public:
    virtual ~CarListener() = default;
    virtual void CarAdded(int index) = 0;
    virtual void CarRemoved(int index) = 0;
    virtual void CarsSwapped(int a, int b) = 0;
    virtual void CurrentCarChanged(int index) = 0;
};

// A list publishes itself in g_pCarList while it lives; the one it replaced
// is published again when it goes.
class CarList {
public:
    CarList();
    ~CarList();
    CarList(const CarList&) = delete;
    CarList& operator=(const CarList&) = delete;

    // Null when the table is full. Restores the count and the list when the
    // initialisation or a listener throws, and passes the exception on.
    CCar* AddCar(bool select);
    // The caller has moved the records behind index down by one already.
    void RemoveCar(int index, bool select);
    void RemoveAll();
    void NotifySwap(int a, int b);
    void SetCurrentCar(int index);
    int GetCurrentIndex() const { return m_nCurrent; }
    int IndexOf(const CCar* car) const;
    int GetCount() const { return static_cast<int>(m_Cars.size()); }
    CCar* GetCar(int index) const;
    int GetActiveCount() const;
    void DeactivateAll();
    void AddListener(CarListener* listener) { m_Listeners.push_back(listener); }
    void RemoveListener(CarListener* listener);

private:
    std::vector<CCar*> m_Cars;
    int m_nCurrent = -1;
    std::vector<CarListener*> m_Listeners;
    // The list published before this one, published again when this one goes.
    CarList* m_pPrevious = nullptr;
};

extern CarList* g_pCarList;

// The vehicles in use in list order: those of the list, or the table's
// first g_nCars records while there is no list.
int ListedCarCount();
CCar* ListedCar(int index);

// Every vehicle of the list stores its current state as a data set.
void WriteDataSetAllCars();
// Removes every trailer coupling and announces each uncoupled vehicle.
void UncoupleAllTrailers();
