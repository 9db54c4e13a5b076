#pragma once
// The project's sight lines: each joins a point fixed on one vehicle with a
// point fixed on another, so that the plan view shows what one driver could
// see of the other. The project file keeps them, the plan view draws them.
#include "platform/tensa/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct CSightLine {
    int32_t car1 = 0, car2 = 0;     // vehicle table indices, from 0
    Tensa::Vector3d point1, point2; // [m], each in its vehicle's frame relative to the centre of gravity
};

class CSightLineVector {
public:
    // Appends a copy of the record.
    void Insert(const CSightLine& line) { m_lines.push_back(line); }
    // Removes the record at index and moves the following ones down; false for no such record.
    bool Erase(size_t index);
    void RemoveAll() { m_lines.clear(); }

    size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    CSightLine& operator[](size_t i) { return m_lines[i]; }
    const CSightLine& operator[](size_t i) const { return m_lines[i]; }
    std::vector<CSightLine>::iterator begin() { return m_lines.begin(); }
    std::vector<CSightLine>::iterator end() { return m_lines.end(); }
    std::vector<CSightLine>::const_iterator begin() const { return m_lines.begin(); }
    std::vector<CSightLine>::const_iterator end() const { return m_lines.end(); }

private:
    std::vector<CSightLine> m_lines;
};

extern CSightLineVector g_SightLines;

class CCar;

// The point of the vehicle's frame under the world point (x, y) [m], its
// height z kept: where a pick in the plan view puts a line's end.
Tensa::Vector3d SightPointUnder(const CCar& car, double x, double y, double z);
