// The pace every real-time back-end keeps: a program's virtual time 0 is the
// host time it started at; a program that falls far behind real time is let
// go rather than hurried; keys the host delivers faster than the program
// reads them wait in a short queue; a close (the window shut, the terminal
// gone) reaches the program once. Times in host milliseconds from the clock
// given, which only needs to be steady.
#pragma once

#include <console_backend>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace console {

class Pacer {
public:
    // Keys that wait for the program at most; the core's own keyboard
    // buffer drops what it cannot hold.
    static constexpr std::size_t max_waiting_keys = 64;
    // A program that falls this far behind real time is not hurried to catch up.
    static constexpr double max_lag_ms = 250;

    using HostClock = std::function<double()>;
    // The process's steady clock in milliseconds.
    static double steady_ms();

    explicit Pacer(HostClock clock = steady_ms);

    double now_ms() const { return clock_(); }

    // A program starts: its virtual time 0 is now.
    void restart();
    // How far virtual time virtual_ms lies ahead of real time (negative: behind).
    double ahead_ms(double virtual_ms) const;
    // ahead_ms, after letting go of a program more than max_lag_ms behind:
    // real time then goes on from virtual_ms as from now, and this is 0.
    double keep_pace(double virtual_ms);
    // Real time goes on from virtual_ms as from now.
    void go_on_from(double virtual_ms);

    // A key for the program; dropped when empty or when the queue is full.
    void add_key(std::string text);
    bool keys_waiting() const { return !keys_.empty(); }
    void drop_keys() { keys_.clear(); }
    // The waiting keys, in order; the queue is empty after.
    std::vector<std::string> take_keys();

    // The program is to end as if its window closed.
    void close() { closed_ = true; }
    bool closed() const { return closed_; }

    // The waiting keys, then the close, once; each key is shown to on_key
    // (when given) just before the sink gets it. Returns the keys delivered.
    using KeySeen = std::function<void(const std::string&)>;
    std::size_t deliver(InputSink& sink, const KeySeen& on_key = {});

private:
    HostClock clock_;
    double origin_ = 0;  // host time of virtual time 0
    std::vector<std::string> keys_;
    bool closed_ = false;
    bool close_sent_ = false;
};

}  // namespace console
