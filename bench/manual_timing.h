// The time of each iteration of a benchmark that uses manual time, measured around one step;
// the mean over the iterations.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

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
