#pragma once

// The time between two readings of the performance counter, for the timers of the benchmarks.
// <windows.h> comes first in each of them.

inline long long Microseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return (end.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart;
}
