// The time of each iteration of a benchmark that uses manual time, measured around one step;
// the mean over the iterations.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

template <class Step>
double timedIterations(benchmark::State& state, Step step) {
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        step();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    return total / static_cast<double>(state.iterations());
}

// The processor time of the calling thread, in seconds (for parts of an iteration timed in turn).
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs first and then second in each iteration, adding the processor time of each to its total
// (the iteration's time is their wall time), so that the load's drift over a run weighs on both
// alike.
template <class First, class Second>
void timedInTurn(benchmark::State& state, First first, Second second, double& firstSeconds,
                 double& secondSeconds) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double t0 = threadSeconds();
        first();
        const double t1 = threadSeconds();
        second();
        const double t2 = threadSeconds();
        firstSeconds += t1 - t0;
        secondSeconds += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
