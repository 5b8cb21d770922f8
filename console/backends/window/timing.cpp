/*
 * Moves key times through three lists, arrived, delivered and measured, so that a frame counts
 * only keys the program already had, and each of them once.
 */
#include "timing.h"

#include <algorithm>
#include <cstdio>

namespace console {

void WindowTiming::program_started(std::string_view name, double now_ms) {
    starting_ = std::string(name);
    start_ms_ = now_ms;
}

void WindowTiming::key_event(double event_ms) { arrived_.push_back(event_ms); }

void WindowTiming::keys_delivered() {
    delivered_.insert(delivered_.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
}

std::string WindowTiming::frame_presented(double now_ms) {
    // Comes before the early return, so keys are measured on frames without a pending start too.
    for (const double t : delivered_) latencies_.push_back(now_ms - t);
    delivered_.clear();
    if (start_ms_ < 0) return {};
    char line[160];
    std::snprintf(line, sizeof line, "timing: %s started, first frame after %.2f ms", starting_.c_str(),
                  now_ms - start_ms_);
    // Negative means no start is pending; later frames give "" until the next program_started.
    start_ms_ = -1;
    return line;
}

std::string WindowTiming::key_report() const {
    if (latencies_.empty()) return {};
    std::vector<double> sorted = latencies_;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        // Nearest rank, halves rounded up: of 4 keys the median is index 2 (0.5 * 3 + 0.5).
        const auto i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(i, sorted.size() - 1)];
    };
    char line[160];
    std::snprintf(line, sizeof line, "timing: key to screen over %zu keys: median %.2f ms, 99th percentile %.2f ms",
                  sorted.size(), at(0.5), at(0.99));
    return line;
}

}  // namespace console
