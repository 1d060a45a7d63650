#pragma once
// Heap allocations through operator new, counted while counting is on. Linking
// countedAllocations.cpp into a benchmark replaces the global operator new and delete.

#include <atomic>

extern std::atomic<bool> countingAllocations;
extern std::atomic<long> allocationCount;
