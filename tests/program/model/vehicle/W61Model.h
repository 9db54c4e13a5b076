#pragma once
// The small W61 model the vehicle model's and the 3D window's tests load:
// 2 m long (x from -1 to 1), 1 m wide and 1 m high, two triangles, the
// second glass.
#include <string>

namespace test_vehicle {

inline std::string W61Model()
{
    std::string s = "V62CAR\n4 2 2\n0.5 0.5 0.25\n--\n";
    s += "0.5 0 -1\n-0.5 0 -1\n0.5 1 1\n-0.5 1 1\n--\n";
    s += "0 0 1\n0 0 1\n0 1 0\n0 1 0\n--\n";
    s += "0 1 2 0.1 0.2 0.3 0.25 0.5 0.75\n";
    s += "1 3 2 0 0 0 0 0 0\n";
    return s;
}

} // namespace test_vehicle
