#pragma once

#include <cstddef>

// Counts the bytes live on the C heap of this process (malloc and everything built on it: operator
// new, Qt containers, OpenSSL), so a benchmark can report the peak one operation needs.
namespace norvale::bench {

// Starts a new peak at the current level and returns that level.
std::size_t heapMeterReset();
// The highest level since the last reset.
std::size_t heapMeterPeak();

} // namespace norvale::bench
