// The keyboard buffer and the three ways the programs read it.
#include "core.h"

namespace console {

void Core::key(std::string text) {
    if (text.empty()) return;
    if (keyboard_limit != 0 && keys.size() >= keyboard_limit) return;  // buffer full: the key is lost
    keys.push_back(std::move(text));
}

void Core::quit() { closed = true; }

void Core::poll(bool looking) {
    backend.poll_input(*this, now, looking, keys.empty());
    if (closed) stop(ProgramStop::Reason::window_closed, 0);
}

namespace {

// Ends the run when the key script is used up and the program waits.
void check_exhausted_now(Core& c) {
    if (c.keys.empty() && c.backend.input_exhausted()) c.stop(ProgramStop::Reason::script_done, 0);
}

}  // namespace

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
        check_exhausted_now(c);
        c.charge(Op::key_poll);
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
            check_exhausted_now(c);
            c.charge(Op::key_poll);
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
