// Timings the window back-end reports when asked (ZORBLATT_DEBUG_TIMING):
// how long a program start takes to its first frame, and how long a key
// takes from the desktop's event to the first frame presented after the
// program got it. Times in milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace console {

class WindowTiming {
public:
    // A program starts at host time now_ms.
    void program_started(std::string_view name, double now_ms);
    // A key event of host time event_ms gave the program a key.
    void key_event(double event_ms);
    // The keys so far reached the program.
    void keys_delivered();
    // A frame was presented at host time now_ms. Gives the report line of
    // a program's first frame, else "".
    std::string frame_presented(double now_ms);
    // Median and 99th percentile of the key latencies, or "" without keys.
    std::string key_report() const;

    const std::vector<double>& key_latencies() const { return latencies_; }

private:
    std::string starting_;
    double start_ms_ = -1;
    std::vector<double> arrived_;    // keys not yet handed to the program
    std::vector<double> delivered_;  // keys the program has, their frame not yet presented
    std::vector<double> latencies_;
};

}  // namespace console
