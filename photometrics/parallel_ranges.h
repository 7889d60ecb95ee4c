// Splitting a loop over many items across the machine's cores: contiguous ranges, each item in
// exactly one, the calling thread taking the first range. Each range's results land in their
// own places, so the outcome is the same as one loop's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace qv {

// How many ranges count items make when each should hold at least minimum of them (never more
// than the cores, at least 1).
inline std::size_t rangeCount(std::size_t count, std::size_t minimum) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(count / std::max<std::size_t>(minimum, 1), 1, cores);
}

// work(begin, end) for parts ranges of [0, count), on parts threads; the first exception a
// range throws is thrown again once every range has ended.
template <class Work>
void runRanges(std::size_t count, std::size_t parts, const Work& work) {
    parts = std::max<std::size_t>(1, std::min(parts, count));
    if (parts <= 1) {
        work(std::size_t{0}, count);
        return;
    }
    const std::size_t step = (count + parts - 1) / parts;
    std::vector<std::exception_ptr> failures(parts);
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    auto range = [&](std::size_t part) {
        try {
            const std::size_t begin = part * step;
            work(begin, std::min(count, begin + step));
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    for (std::size_t part = 1; part < parts && part * step < count; ++part)
        threads.emplace_back(range, part);
    range(0);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

}  // namespace qv
