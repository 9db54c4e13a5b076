#pragma once
// The user-defined vehicle positions: moments of the simulation at which the
// plan view and the 3D view show a chosen set of vehicles. The project file
// keeps them.
#include <cstdint>
#include <string>
#include <vector>

struct CCustomVehPos {
    double time = 0;        // [s]
    uint32_t mask = 0xFFFF; // bit i: vehicle i is shown
    std::wstring name;

    // Bit i of the mask, i taken modulo 32.
    bool IsCarIncluded(int i) const { return (mask >> (static_cast<unsigned>(i) % 32u)) & 1u; }
    void SetCarIncluded(int i, bool on)
    {
        const uint32_t bit = 1u << (static_cast<unsigned>(i) % 32u);
        mask = on ? mask | bit : mask & ~bit;
    }
};

class CCustomVehPosList {
public:
    // A record at t with the default mask and no name.
    void Add(double t);
    void Append(const CCustomVehPos& pos) { m_positions.push_back(pos); }
    void ShiftTimes(double dt);
    void RemoveAll() { m_positions.clear(); }
    CCustomVehPos& GetAt(size_t i) { return m_positions[i]; }
    const CCustomVehPos& GetAt(size_t i) const { return m_positions[i]; }
    size_t GetCount() const { return m_positions.size(); }
    const std::vector<CCustomVehPos>& Records() const { return m_positions; }

    // The vehicle table lost vehicle i (the bits above move down) or
    // exchanged vehicles a and b.
    void VehicleDeleted(int i);
    void VehiclesExchanged(int a, int b);

private:
    std::vector<CCustomVehPos> m_positions;
};

// The program's one list; never null.
extern CCustomVehPosList* const g_pCustomVehPositions;
