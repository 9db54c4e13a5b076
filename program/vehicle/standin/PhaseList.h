#pragma once
// Stand-in for the manoeuvre phases until the manoeuvre subsystem builds
// them: a phase with its type and per-wheel parameters, the list node and the
// phase-line record.
#include <cstdint>

struct CNewSeq50 {
    double p[50] = {};
    int16_t type = 0;
};

struct SeqList {
    CNewSeq50 seq;
    SeqList* next = nullptr;
    SeqList* prev = nullptr;
};

struct SeqLine {
    int32_t type = 0;
    double time = 0.0;
    double way = 0.0;
};
