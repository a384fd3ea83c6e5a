// Threads: how many a run uses, and work shared out over them.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace grovet {

// The cores this process may run on: the default number of threads.
int available_cores();

// The threads of a phase that runs on several: --threads when given (above
// 0), else every core the process may run on; never more than those cores,
// since the work is all computation and more threads only wait their turn
// (4,096 of them cost seconds to start for every k-means call).
int threads_in_effect(int requested);

// A thread that could not be started (too many for the limits the process
// runs under): the run fails with this message.
struct threads_not_started : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// work(t) for t = 0..threads-1, each on a thread of its own, joined before
// the call returns; threads_not_started, once the threads that did start
// are joined, when one cannot be started.
template <class Work>
void run_on_threads(int threads, Work work) {
    if (threads <= 1) {
        work(0);
        return;
    }
    std::vector<std::thread> pool;
    try {
        for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
    } catch (const std::system_error& e) {
        for (std::thread& thread : pool) thread.join();
        throw threads_not_started("Cannot start " + std::to_string(threads) + " threads (" + e.what() +
                                  "): fewer with --threads, or more memory for this run");
    }
    for (std::thread& thread : pool) thread.join();
}

}  // namespace grovet
