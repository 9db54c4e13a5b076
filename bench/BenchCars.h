#pragma once
// What the vehicle benchmarks share: a count of every heap allocation of the
// program, so that a benchmark can show what a step allocates, and the
// benches' car (tests/program/model/vehicle/BenchCar.h). Included by one source of
// each benchmark program (it replaces the program's operator new).
#include "program/model/vehicle/Car.h"

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> g_allocations{0};

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

#include "tests/program/model/vehicle/BenchCar.h"
