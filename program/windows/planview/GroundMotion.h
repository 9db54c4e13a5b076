#pragma once
// The ground-motion table: an acceleration pulse of the ground, one row of
// (x, y, z) per millisecond of simulated time, read from a text file.
#include <string>

inline constexpr int kGroundMotionRows = 10000;

// Makes a zeroed table the ground-motion table (g_pGroundMotion, whose old
// table the caller has freed) and fills it from the file: a heading line,
// then one "time x y z" line per row, the time unused. Rows after the last
// line read repeat it; lines beyond the table overwrite its last row; a line
// that does not parse leaves its row zero. False when the file does not open
// (the table stays zero).
bool ReadGroundMotionFile(const std::wstring& path);

// Frees the ground-motion table; the global is null afterwards.
void FreeGroundMotion();
