#pragma once
// Stand-in for the side view of the plan view until that view is built: the
// values of it that the project file stores.
#include <cstdint>

struct SideViewValues {
    double range[4] = {-20, 20, 5, -0.2}; // [m]
    double length = 0;                    // [m]
    double value = 0;
    double further[2] = {};
    int32_t furtherInt = 0;
};

inline SideViewValues g_SideView;
