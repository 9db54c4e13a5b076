#include "program/scene/NameKey.h"

namespace dx {

uint32_t HashName(std::string_view name)
{
    // The name ends at its first NUL, as the engine's C strings did.
    name = name.substr(0, name.find('\0'));
    auto byte = [&name](size_t i) {
        return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
    };
    uint32_t h = 0;
    size_t i = 0;
    // Eight bytes a step: h * 17^8 plus the eight terms, the same sum modulo
    // 2^32 without the serial chain of multiplications.
    constexpr uint32_t p1 = 17u, p2 = p1 * 17u, p3 = p2 * 17u, p4 = p3 * 17u, p5 = p4 * 17u, p6 = p5 * 17u,
                       p7 = p6 * 17u, p8 = p7 * 17u;
    constexpr uint32_t bias = 32u * (1u + p1 + p2 + p3 + p4 + p5 + p6 + p7);
    for (; i + 8 <= name.size(); i += 8)
        h = h * p8 + byte(i) * p7 + byte(i + 1) * p6 + byte(i + 2) * p5 + byte(i + 3) * p4 + byte(i + 4) * p3 +
            byte(i + 5) * p2 + byte(i + 6) * p1 + byte(i + 7) - bias;
    for (; i < name.size(); ++i) h = h * 17u + byte(i) - 32u;
    return h ^ (h >> 16);
}

// Made before the program's main code runs, with the name first and then its hash.
const NameKey g_WheelNodeNames[kWheelNodeNames] = {
    NameKey("wheel_lf"),  NameKey("wheel_rf"),  NameKey("wheel_lr"),  NameKey("wheel_rr"),  NameKey("wheel_lr2"),
    NameKey("wheel_rr2"), NameKey("wheel_lr3"), NameKey("wheel_rr3"), NameKey("wheel_lr4"), NameKey("wheel_rr4"),
};

} // namespace dx
