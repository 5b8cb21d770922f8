// The terminal's own key, Ctrl-], and the prompt it opens on the last row: a
// PC key typed by its key-script name (for keys a terminal cannot send),
// Ctrl-] itself by pressing it twice, q alone to leave, z alone to switch
// graphics modes between scaled to fit and their smallest size, Up and Down
// alone to scroll a screen taller than the terminal. A pure state machine:
// presses in, what to do out. Where there is no view to change (the line
// mode), z is a letter like the others and Up and Down do nothing.
#pragma once

#include "pc_keyboard.h"

#include <optional>
#include <string>

namespace console::term {

class KeyPrompt {
public:
    struct Step {
        enum class Do { nothing, type, leave, zoom, scroll_up, scroll_down } what = Do::nothing;
        std::string key;      // type: the key text for the program
        bool redraw = false;  // the prompt opened, changed or closed
        std::string refused;  // a name that is no key, just refused
    };

    // view_keys: z zooms, Up and Down scroll. fresh_after_refusal: a refused
    // name is taken back whole, where the prompt cannot show it (the line mode).
    explicit KeyPrompt(bool view_keys = true, bool fresh_after_refusal = false)
        : view_keys_(view_keys), fresh_after_refusal_(fresh_after_refusal) {}

    // One key press: a key for the program while the prompt is closed,
    // else the prompt's editing.
    Step press(const pc_keyboard::Press& key);

    bool open() const { return text_.has_value(); }
    // The prompt's row, as long as it is open ("" when closed); scrolls:
    // it names the scrolling keys.
    std::string line(bool scrolls = false) const;

    static constexpr std::size_t max_name = 24;

private:
    bool view_keys_, fresh_after_refusal_;
    std::optional<std::string> text_;  // the name typed so far, while open
    std::string error_;
};

}  // namespace console::term
