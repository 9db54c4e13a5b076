#pragma once
// Stand-in for a vehicle's RUROV3 record until the collision subsystem builds
// it: the measuring points that the crush profile fills and the values the
// project file keeps with them.
#include <cstdint>

struct CRurov3Data {
    static constexpr int kMaxPoints = 12;
    static constexpr int kValues = 15;
    static constexpr int kTailValues = 3;
    double value[kValues] = {};        // the record's doubles 1 to 15
    int32_t count = 0;
    double position[kMaxPoints] = {};
    double crush[kMaxPoints] = {};
    int32_t word[2] = {};              // two of its three words
    double tail[kTailValues] = {};     // the doubles at the end of its value block
    int32_t source = 0;                // index of the chosen RUROV3 data source
};
