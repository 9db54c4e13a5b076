/*
 * Loads a text file of ground accelerations into a global table with one row per millisecond, and
 * frees that table.
 */
#include "program/windows/planview/GroundMotion.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "program/model/vehicle/Car.h"

#include <cstdio>
#include <fstream>

void FreeGroundMotion()
{
    delete[] g_pGroundMotion;
    g_pGroundMotion = nullptr;
}

bool ReadGroundMotionFile(const std::wstring& path)
{
    FreeGroundMotion();
    // The trailing () zeroes each row, and the table becomes the global one before the file is
    // opened, so a failed open still leaves a valid table of zeros.
    double(*table)[3] = new double[kGroundMotionRows][3]();
    g_pGroundMotion = table;

    std::ifstream file(fw::ToUtf8(path), std::ios::binary);
    if (!file) return false;
    std::string line;
    std::getline(file, line);

    const KZVLib::ScopedCLocale cLocale;
    int last = -1;
    // c stops at the last row, 9999, so the 10001st data line overwrites what the 10000th wrote.
    for (int c = 0; std::getline(file, line); c = c < kGroundMotionRows - 1 ? c + 1 : c) {
        double t = 0, x = 0, y = 0, z = 0;
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &t, &x, &y, &z) == 4) {
            table[c][0] = x;
            table[c][1] = y;
            table[c][2] = z;
        }
        last = c;
    }
    // Only the rows after the last line read repeat it, whether or not the
    // file ends with a line break.
    for (int r = last + 1; last >= 0 && r < kGroundMotionRows; ++r)
        for (int k = 0; k < 3; ++k) table[r][k] = table[last][k];
    return true;
}
