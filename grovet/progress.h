// Progress of the k-means search on standard error: rewritten in place on a
// terminal, a line per number of groups tried when asked for (logs).
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "pipeline/search_cost.h"

namespace grovet {

enum class progress_mode { off, in_place, lines };

class search_progress {
public:
    // The search of the model: K from its k_first to k_last, at most its
    // repeats calls of its passes each; the time left comes from its costs.
    search_progress(std::ostream& err, progress_mode mode, const search_cost_model& model);

    // Passes booked so far in call `call` for K groups.
    void passes_booked(int K, int call, int booked);

    // K is decided: `calls` calls were made.
    void groups_tried(int K, int calls, bool stable);

    // Clears the line written in place.
    void finish();

private:
    double elapsed() const;
    double remaining_estimate(int K, int call, int booked) const;

    std::ostream& err_;
    progress_mode mode_;
    const search_cost_model& model_;
    int k_first_, k_last_, passes_, repeats_;
    std::chrono::steady_clock::time_point start_;
    double last_shown_ = -1;
    double modelled_done_ = 0;   // modelled wall seconds of the K decided
    bool line_shown_ = false;
};

// Progress of a long phase before the search (loading, cleaning, the
// correspondence analysis), under the same rules: rewritten in place on a
// terminal, a line at the end of each phase when asked for, else nothing.
class phase_progress {
public:
    // `poll`, when set, is called at every step told (see driver.h's
    // console); it may throw.
    phase_progress(std::ostream& err, progress_mode mode, std::function<void()> poll = nullptr);

    // The phase has done `done` of `total` of its work (total 0: it cannot
    // tell). A new `stage` text restarts the clock of the time left.
    void advanced(const std::string& stage, double done, double total);

    // The phase is over; `summary` says what it did ("cleaning: 10000 sequences").
    void finished(const std::string& summary);

private:
    double since(std::chrono::steady_clock::time_point t) const;

    std::ostream& err_;
    progress_mode mode_;
    std::function<void()> poll_;
    std::chrono::steady_clock::time_point phase_start_, stage_start_;
    std::string stage_;
    double last_shown_ = -1;
    bool started_ = false;
    bool line_shown_ = false;
};

// "1:05", "1:02:05".
std::string clock_text(double seconds);

}  // namespace grovet
