/*
 * Pairs two plain functions, ticks per second and current ticks, as a MeterCounter; readings
 * become seconds only when divided by the frequency.
 */
#include "performance_counter.h"

#include <windows.h>

namespace {

std::int64_t PerformanceFrequency()
{
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

std::int64_t PerformanceReading()
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

}  // namespace

MeterCounter PerformanceCounter()
{
    return {&PerformanceFrequency, &PerformanceReading};
}
