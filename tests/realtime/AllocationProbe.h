#pragma once

#include <cstddef>

// Counts heap allocations and mutex locks made by the current thread while a
// probe is armed. The test binary replaces the global allocation functions and
// interposes pthread_mutex_lock to do so.
namespace probe
{
    struct Counts
    {
        std::size_t allocations = 0;
        std::size_t locks = 0;
    };

    void arm();
    Counts disarm();
}
