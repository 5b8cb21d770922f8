/*
 * Splits text that arrives whole into single key texts, queues them and gives out one per call
 * while the program's buffer is empty. Apart from that queue, a stateless scan finds the menu key
 * that a screen row shows.
 */
#include "page_input.h"

#include "cp437.h"
#include "key_names.h"

namespace console {

void TypedText::add(std::string_view utf8) {
    std::size_t pos = 0;
    while (pos < utf8.size() && keys_.size() < max_held) {
        const std::size_t start = pos;
        const auto cp = utf8_decode(utf8, pos);
        if (!cp) {
            // A failed decode may leave pos where it was; without this step the loop would never
            // end.
            if (pos == start) ++pos;  // a malformed byte: skipped
            continue;
        }
        const std::string_view one = utf8.substr(start, pos - start);
        const auto press = pc_keyboard::press_named(*cp == '\n' ? std::string_view("Enter") : one);
        if (!press) continue;
        std::string text = pc_keyboard::key_text(*press);
        if (!text.empty()) keys_.push_back(std::move(text));
    }
}

std::optional<std::string> TypedText::next(bool buffer_empty) {
    if (!buffer_empty || keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

char entry_key_on_row(std::string_view row, std::string_view keys) {
    auto blanks = [&](std::size_t at) {
        std::size_t n = 0;
        while (at + n < row.size() && row[at + n] == ' ') ++n;
        return n;
    };
    std::size_t at = blanks(0);
    if (at >= row.size() || keys.find(row[at]) == std::string_view::npos) return 0;
    const char key = row[at++];
    std::size_t gap = blanks(at);
    if (gap == 0) return 0;
    at += gap;
    const std::size_t name = at;
    while (at < row.size() && row[at] != ' ') ++at;
    if (at - name < 3) return 0;
    gap = blanks(at);
    // In "  b  scores    the best" the gap after "scores" is 4 and text follows, so b is returned;
    // a row that ends in blanks gives 0.
    return gap >= 2 && at + gap < row.size() ? key : 0;
}

}  // namespace console
