// The keyboard buffer and the three ways the programs read it.
#include "core.h"

#include <algorithm>
#include <cmath>

namespace console {

void Core::key(std::string text) {
    if (text.empty()) return;
    if (keyboard_limit != 0 && keys.size() >= keyboard_limit) return;  // buffer full: the key is lost
    keys.push_back(std::move(text));
}

void Core::quit() { closed = true; }

void Core::poll(bool looking) {
    poll_moment = {now, looking, keys.empty()};
    backend.poll_input(*this);
    if (closed) stop(ProgramStop::Reason::window_closed, 0);
}

namespace {

// The clock after n polls of `cost` ms, rounded exactly as n additions one
// at a time round it. While the clock stays between two powers of two, adding
// a power of two no smaller than its last place is exact, so those additions
// are made at once and only the one that passes a power of two is rounded.
double after_polls(double t, double cost, long n) {
    int cost_exp = 0;
    const bool power_of_two = std::frexp(cost, &cost_exp) == 0.5;
    while (n > 0) {
        int exp = 0;
        std::frexp(t, &exp);  // t in [2^(exp-1), 2^exp)
        if (!power_of_two || t < 0 || cost < std::ldexp(1.0, exp - 53)) return t + static_cast<double>(n) * cost;
        const double room = std::ldexp(1.0, exp) - t;
        const long inside = std::min(n, static_cast<long>(std::ceil(room / cost)) - 1);
        t += static_cast<double>(inside) * cost;
        n -= inside;
        if (n > 0) {
            t += cost;
            --n;
        }
    }
    return t;
}

}  // namespace

void Core::check_exhausted() {
    if (keys.empty() && backend.input_exhausted()) stop(ProgramStop::Reason::script_done, 0);
}

void Core::wait_poll() {
    const double cost = op_cost_ms(Op::key_poll);
    if (!backend.realtime()) {
        // A program blocked in a read does nothing until its next key: the
        // polls before that pass at once, all but the last two, which are made
        // one by one so that the key comes exactly when it came poll by poll.
        if (const auto due = backend.next_input_ms()) {
            const double polls = std::floor((*due - now) / cost) - 2;
            if (polls >= 1) {
                now = after_polls(now, cost, static_cast<long>(std::min(polls, 1e15)));
                advance(0);
            }
        }
    }
    charge(Op::key_poll);
}

std::string Console::read_key() {
    Core& c = *core_;
    c.poll(true);
    if (!c.keys.empty()) {
        std::string k = std::move(c.keys.front());
        c.keys.pop_front();
        c.exhausted_since = -1;
        c.charge(Op::key_read);
        return k;
    }
    if (c.backend.input_exhausted()) {
        // A used-up script ends the run after one virtual second of empty polls.
        if (c.exhausted_since < 0) {
            c.exhausted_since = c.now;
        } else if (c.now - c.exhausted_since >= 1000.0) {
            c.stop(ProgramStop::Reason::script_done, 0);
        }
    }
    c.charge(Op::key_poll);
    return {};
}

std::string Console::wait_key() {
    Core& c = *core_;
    for (;;) {
        c.poll(true);
        if (!c.keys.empty()) {
            std::string k = std::move(c.keys.front());
            c.keys.pop_front();
            c.charge(Op::key_read);
            // An extended key reads as NUL; the rest of that keystroke is dropped.
            return k.substr(0, 1);
        }
        c.check_exhausted();
        c.wait_poll();
    }
}

std::string Console::input_line(std::string_view prompt) {
    Core& c = *core_;
    print_text(prompt);
    std::string line;
    const bool was_shown = c.cursor_shown;
    c.cursor_shown = true;
    for (;;) {
        c.poll(true);
        if (c.keys.empty()) {
            c.check_exhausted();
            c.wait_poll();
            continue;
        }
        std::string k = std::move(c.keys.front());
        c.keys.pop_front();
        c.charge(Op::key_read);
        if (k.size() != 1) continue;  // extended keys do not edit the line
        const auto ch = static_cast<std::uint8_t>(k[0]);
        if (ch == 13) break;
        if (ch == 8) {
            if (line.empty()) continue;
            line.pop_back();
            // Step back one cell (to the end of the row above after a wrap)
            // and blank it.
            if (c.wrap_pending) {
                c.wrap_pending = false;
            } else if (c.col > 1) {
                --c.col;
            } else if (c.row > 1) {
                --c.row;
                c.col = c.cols;
            }
            c.put_glyph(c.row, c.col, ' ');
            continue;
        }
        if (ch < 32 || line.size() >= 255) continue;
        line += static_cast<char>(ch);
        c.print_byte(ch);
    }
    c.cursor_shown = was_shown;
    c.line_end();
    return line;
}

}  // namespace console
