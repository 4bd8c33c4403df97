// Counts every heap allocation made on the calling thread while armed:
// malloc, calloc, realloc, the aligned allocators and every form of
// operator new, whoever calls them (engine, C library, C++ library).
#ifndef VAYLO_TESTS_ALLOC_COUNTER_H
#define VAYLO_TESTS_ALLOC_COUNTER_H

#include <stdint.h>

namespace alloc_counter {

// Starts counting allocations on this thread from zero.
void Arm();
// Stops counting and answers the number of allocations since Arm.
uint64_t Disarm();

}  // namespace alloc_counter

#endif  // VAYLO_TESTS_ALLOC_COUNTER_H
