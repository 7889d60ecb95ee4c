// The pool that spreads a loop's ranges over the cores: every item exactly once, a range's
// failure thrown to the caller after the others end, calls from inside a range or from two
// threads at once each complete.
#include "photometrics/parallel_ranges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Each item's count after running count items in parts ranges.
std::vector<int> visits(std::size_t count, std::size_t parts) {
    std::vector<std::atomic<int>> seen(count);
    qv::runRanges(count, parts, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
    });
    return {seen.begin(), seen.end()};
}

TEST(ParallelRanges, EveryItemExactlyOnce) {
    struct Case {
        std::size_t count, parts;
    };
    // More ranges than items or than threads, uneven last ranges, the same pool job after job.
    for (const Case c : {Case{1, 8}, Case{7, 3}, Case{1000, 4}, Case{1001, 60}, Case{5, 5},
                         Case{100000, 15}, Case{3, 1}}) {
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(visits(c.count, c.parts), std::vector<int>(c.count, 1))
                << c.count << " items in " << c.parts << " ranges";
    }
}

TEST(ParallelRanges, AFailureIsThrownAfterEveryRangeEnds) {
    std::atomic<int> ended{0};
    EXPECT_THROW(qv::runRanges(64, 8,
                               [&](std::size_t begin, std::size_t) {
                                   if (begin == 24)
                                       throw std::runtime_error("range failed");
                                   ended.fetch_add(1);
                               }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 7);
    // The pool serves the next job.
    EXPECT_EQ(visits(64, 8), std::vector<int>(64, 1));
}

TEST(ParallelRanges, NestedAndConcurrentCallsComplete) {
    std::atomic<long> total{0};
    auto nested = [&] {
        qv::runRanges(40, 4, [&](std::size_t begin, std::size_t end) {
            qv::runRanges(end - begin, 4, [&](std::size_t b, std::size_t e) {
                total.fetch_add(static_cast<long>(e - b));
            });
        });
    };
    std::thread other(nested);
    nested();
    other.join();
    EXPECT_EQ(total.load(), 80);
}

}  // namespace
