// Progress of the k-means search.
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace grovet {

namespace {

constexpr double kRefreshSeconds = 0.5;

}  // namespace

std::string clock_text(double seconds) {
    long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

search_progress::search_progress(std::ostream& err, progress_mode mode, int k_first, int k_last, int passes,
                                 int repeats)
    : err_(err), mode_(mode), k_first_(k_first), k_last_(k_last), passes_(passes), repeats_(repeats),
      start_(std::chrono::steady_clock::now()) {}

double search_progress::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// A pass costs about K distances per row and step. The K not yet decided are
// expected to take as many calls as the decided ones took on average (all
// of them before any is decided).
double search_progress::remaining_estimate(int K, int call, int booked) const {
    const double done = work_done_ + static_cast<double>(K) * ((call - 1) * static_cast<double>(passes_) + booked);
    if (done <= 0) return -1;
    const double rate = elapsed() / done;
    const double calls = k_decided_ > 0 ? calls_finished_ / k_decided_ : repeats_;
    double left = std::max(0.0, calls - call) * passes_ * K + (passes_ - booked) * static_cast<double>(K);
    for (int k = K + 1; k <= k_last_; ++k) left += calls * passes_ * k;
    return rate * left;
}

void search_progress::passes_booked(int K, int call, int booked) {
    if (mode_ != progress_mode::in_place) return;
    const double now = elapsed();
    if (last_shown_ >= 0 && now - last_shown_ < kRefreshSeconds) return;
    last_shown_ = now;
    std::string text = "k-means: " + std::to_string(K) + " groups (" + std::to_string(k_first_) + " to " +
                       std::to_string(k_last_) + "), call " + std::to_string(call) + " of at most " +
                       std::to_string(repeats_) + ", pass " + std::to_string(booked) + " of " +
                       std::to_string(passes_) + ", " + clock_text(now) + " elapsed";
    const double left = remaining_estimate(K, call, booked);
    if (left >= 0 && now >= 2) text += ", about " + clock_text(left) + " left";
    err_ << "\r" << text << "\033[K" << std::flush;
    line_shown_ = true;
}

void search_progress::groups_tried(int K, int calls, bool stable) {
    work_done_ += static_cast<double>(K) * calls * passes_;
    calls_finished_ += calls;
    ++k_decided_;
    if (mode_ != progress_mode::lines) return;
    err_ << "k-means: " << K << " groups (" << k_first_ << " to " << k_last_ << ") " << (stable ? "stable" : "unstable")
         << " after " << calls << (calls == 1 ? " call" : " calls") << " of " << passes_ << " passes, "
         << clock_text(elapsed()) << " elapsed";
    if (K < k_last_) {
        const double left = remaining_estimate(K + 1, 1, 0);
        if (left >= 0) err_ << ", about " << clock_text(left) << " left";
    }
    err_ << std::endl;
}

void search_progress::finish() {
    if (mode_ == progress_mode::in_place && line_shown_) err_ << "\r\033[K" << std::flush;
    line_shown_ = false;
}

}  // namespace grovet
