#pragma once
// Runs fn(0) .. fn(n - 1) on a few threads (at most 8, this one included) and returns when all
// have run. fn must be safe to run at the same time for different indices.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace lumo::exporter {

template <class F>
void ParallelFor(size_t n, F fn)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < n; i = next++)
            fn(i);
    };
    std::vector<std::thread> workers;
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    for (size_t t = 1; t < std::min(threads, n); ++t)
        workers.emplace_back(work);
    work();
    for (std::thread &t : workers)
        t.join();
}

}  // namespace lumo::exporter
