#pragma once
// Stand-in for the values window until it is built: the flags of the
// sections it shows, which the project file keeps.
#include <cstdint>

inline int32_t g_nValuesWndSections = 0;
