/*
 * Maps virtual time onto the host clock through one number, origin_, and hands queued keys and the
 * close to the program's sink. Restarting, forgiving lag and resuming elsewhere all just move
 * origin_, so ahead_ms stays the single formula.
 */
#include "pacer.h"

#include <chrono>

namespace console {

double Pacer::steady_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Pacer::Pacer(HostClock clock) : clock_(std::move(clock)) { origin_ = clock_(); }

void Pacer::restart() { origin_ = clock_(); }

double Pacer::ahead_ms(double virtual_ms) const { return origin_ + virtual_ms - clock_(); }

double Pacer::keep_pace(double virtual_ms) {
    const double ahead = ahead_ms(virtual_ms);
    if (ahead >= -max_lag_ms) return ahead;
    // ahead is negative here, so the origin moves later: origin 1000, virtual 100 and host 1500
    // give -400 and a new origin of 1400.
    origin_ -= ahead;
    return 0;
}

void Pacer::go_on_from(double virtual_ms) { origin_ = clock_() - virtual_ms; }

void Pacer::add_key(std::string text) {
    if (text.empty() || keys_.size() >= max_waiting_keys) return;
    keys_.push_back(std::move(text));
}

std::vector<std::string> Pacer::take_keys() {
    std::vector<std::string> out;
    out.swap(keys_);
    return out;
}

std::size_t Pacer::deliver(InputSink& sink, const KeySeen& on_key) {
    // Emptying the queue first means a key added from within on_key or the sink waits for the next
    // delivery.
    auto keys = take_keys();
    for (auto& k : keys) {
        if (on_key) on_key(k);
        sink.key(std::move(k));
    }
    if (closed_ && !close_sent_) {
        // Set before the call, so a deliver made from inside quit cannot send the close again.
        close_sent_ = true;
        sink.quit();
    }
    return keys.size();
}

}  // namespace console
