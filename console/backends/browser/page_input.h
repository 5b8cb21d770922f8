// What the page gives besides key events: text typed on a phone's keyboard
// in one go (dictation, a paste, a swipe), and a tap on a line of the screen
// that shows an entry of a menu.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// Text given in one go, held and handed to the program one key at a time
// as it reads them, as a person typing slower would: the PC's keyboard
// buffer of 15 keys would drop the rest.
class TypedText {
public:
    // Held at most; what a page gives beyond it is dropped, as a full
    // buffer drops it.
    static constexpr std::size_t max_held = 4096;

    // Each character its key as the US keyboard types it (a line break is
    // Enter; a character with no code page 437 code is skipped).
    void add(std::string_view utf8);
    bool empty() const { return keys_.empty(); }
    // The next key, when the program's keyboard buffer is empty.
    std::optional<std::string> next(bool buffer_empty);
    void clear() { keys_.clear(); }

private:
    std::deque<std::string> keys_;
};

// The key of the entry a screen row shows, as a menu lists its entries:
// the key (one of `keys`) alone, then a name of three characters or more,
// then at least two blanks and
// what the entry is ("  b  scores    the best scores"). 0 for any other row.
char entry_key_on_row(std::string_view row, std::string_view keys);

}  // namespace console
