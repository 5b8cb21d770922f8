/*
 * text_ is both the state and the data: without a value the prompt is closed and presses go to the
 * program, with one it is open and holds the name so far. press() tests the special keys before
 * plain characters, and each way of closing is a reset of text_.
 */
#include "term_prompt.h"

#include "keyscript.h"
#include "term_input.h"

#include <console_keys>

namespace console::term {

using pc_keyboard::Place;

KeyPrompt::Step KeyPrompt::press(const pc_keyboard::Press& k) {
    using Do = Step::Do;
    if (!text_) {
        if (ctrl_character(k, U']')) {
            text_ = std::string();
            // Closing leaves error_ as it was, so a refusal from an earlier prompt is cleared
            // here.
            error_.clear();
            return {Do::nothing, {}, true};
        }
        return {Do::type, pc_keyboard::key_text(k), false};
    }
    // A reference into text_: not to be used after a reset.
    std::string& text = *text_;
    Step step{Do::nothing, {}, true};
    if (k.place == Place::escape) {
        text_.reset();
    } else if (k.place == Place::enter && !k.ctrl) {
        if (text.empty()) {
            text_.reset();
        } else if (auto key = key_for_name(text)) {
            step = {Do::type, *key, true};
            text_.reset();
        } else {
            error_ = "no key \"" + text + "\"";
            step.refused = text;
            if (fresh_after_refusal_) text.clear();
        }
    } else if (view_keys_ && text.empty() && k.place == Place::navigation && (k.number == 1 || k.number == 6)) {
        step.what = k.number == 1 ? Do::scroll_up : Do::scroll_down;  // keys::nav_keys: Up, Down
        text_.reset();
    } else if (k.place == Place::backspace) {
        // Dropping one byte drops one character, since only codes 33-126 are added.
        if (!text.empty()) text.pop_back();
        error_.clear();
    } else if (k.place == Place::main && k.host_char == U']' && k.ctrl) {  // with Alt too
        // Ctrl-] is ']' (93) & 31 = 29; a name already begun is dropped.
        step = {Do::type, keys::character(29), true};
        text_.reset();
    } else if (const char32_t ch = plain_character(k)) {
        // Only as the first character: later in a name q is a letter.
        if (text.empty() && (ch == U'q' || ch == U'Q')) {
            step.what = Do::leave;
            text_.reset();
        } else if (view_keys_ && text.empty() && (ch == U'z' || ch == U'Z')) {
            step.what = Do::zoom;
            text_.reset();
        } else {
            if (text.size() < max_name) text += static_cast<char>(ch);
            error_.clear();
        }
    }
    return step;
}

std::string KeyPrompt::line(bool scrolls) const {
    if (!text_) return {};
    std::string line = error_.empty() ? " key name: " : " " + error_ + "; key name: ";
    if (!view_keys_) return line + *text_ + "_   (Enter types it, Esc cancels; q alone leaves)";
    if (scrolls) return line + *text_ + "_  (Enter types it, Esc cancels; q leaves, z zooms, Up/Down scroll)";
    return line + *text_ + "_   (Enter types it, Esc cancels; q alone leaves, z alone zooms)";
}

}  // namespace console::term
