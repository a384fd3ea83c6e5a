// Work shared out over threads: work(t) for t = 0..threads-1, each on a
// thread of its own, joined before the call returns.
#pragma once

#include <thread>
#include <vector>

namespace grovet {

template <class Work>
void run_on_threads(int threads, Work work) {
    if (threads <= 1) {
        work(0);
        return;
    }
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
    for (std::thread& thread : pool) thread.join();
}

}  // namespace grovet
