#include "program/scene/NameKey.h"

namespace dx {

uint32_t HashName(std::string_view name)
{
    uint32_t h = 0;
    for (const char c : name) {
        if (c == 0) break;
        h = h * 17u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c))) - 32u;
    }
    return h ^ (h >> 16);
}

// Made before the program's main code runs, with the name first and then its hash.
const NameKey g_WheelNodeNames[kWheelNodeNames] = {
    NameKey("wheel_lf"),  NameKey("wheel_rf"),  NameKey("wheel_lr"),  NameKey("wheel_rr"),  NameKey("wheel_lr2"),
    NameKey("wheel_rr2"), NameKey("wheel_lr3"), NameKey("wheel_rr3"), NameKey("wheel_lr4"), NameKey("wheel_rr4"),
};

} // namespace dx
