// Splitting a loop over many items across the machine's cores: contiguous ranges, each item in
// exactly one, the calling thread taking its share. Each range's results land in their own
// places, so the outcome is the same as one loop's.
//
// The ranges run on a pool of threads started at the first call and kept for the life of the
// program: starting a thread costs tens of microseconds (about 60 on a virtual machine), which
// for a call of a millisecond or less is as much as the work itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>

namespace qv {

// The machine's cores (at least 1), asked once: the library reads a file of the system for
// them, which costs about 20 microseconds here.
inline std::size_t coreCount() {
    static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return cores;
}

// How many ranges count items make when each should hold at least minimum of them (never more
// than the cores, at least 1).
inline std::size_t rangeCount(std::size_t count, std::size_t minimum) {
    return std::clamp<std::size_t>(count / std::max<std::size_t>(minimum, 1), 1, coreCount());
}

// The same for work whose items differ widely in cost (paths tested against obstructions):
// four times as many ranges, which the threads take in turn as they finish theirs.
inline std::size_t unevenRangeCount(std::size_t count, std::size_t minimum) {
    const std::size_t parts = rangeCount(count, minimum);
    return parts > 1 ? 4 * parts : 1;
}

// One range of [0, count): the work's begin and end.
using RangeWork = void (*)(const void* work, std::size_t begin, std::size_t end);

// Runs work over parts ranges of [0, count) on the pool, the calling thread among its threads
// (one job at a time; a call made while another runs, or from inside a range, runs its ranges
// on the calling thread). The first
// exception a range throws is thrown again once every range has ended.
void runRangesOnPool(std::size_t count, std::size_t parts, RangeWork run, const void* work);

// work(begin, end) for parts ranges of [0, count).
template <class Work>
void runRanges(std::size_t count, std::size_t parts, const Work& work) {
    parts = std::max<std::size_t>(1, std::min(parts, count));
    if (parts <= 1) {
        work(std::size_t{0}, count);
        return;
    }
    runRangesOnPool(
        count, parts,
        [](const void* w, std::size_t begin, std::size_t end) {
            (*static_cast<const Work*>(w))(begin, end);
        },
        &work);
}

}  // namespace qv
