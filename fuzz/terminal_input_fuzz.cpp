// Fuzz entry for a terminal's input: arbitrary bytes as what the terminal
// sends, split at an arbitrary place as two reads would. The parser takes
// only whole sequences unless told the timeout passed, then takes all;
// every key gives no text or one key text of the PC (a character, or NUL
// and a scan code), through the Ctrl-] prompt too; replies only fill in
// what the terminal offers.
#include "pc_keyboard.h"
#include "term_input.h"
#include "term_probe.h"
#include "term_prompt.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_key_text(const std::string& text) {
    check(text.empty() || text.size() == 1 || (text.size() == 2 && text[0] == '\0'));
}

// The key texts and replies of the input read in two parts, the first with
// the rest yet to come.
std::vector<std::string> read_in_two(std::string_view bytes, std::size_t cut, console::term::Capabilities& caps) {
    console::term::KeyPrompt prompt;
    std::vector<std::string> typed;
    std::string pending(bytes.substr(0, cut));
    for (const bool flush : {false, true}) {
        if (flush) pending += bytes.substr(cut);
        const console::term::ParsedInput parsed = console::term::parse_input(pending, flush);
        check(parsed.used <= pending.size());
        if (flush) check(parsed.used == pending.size());  // after the timeout, every byte is taken
        for (const auto& e : parsed.events) {
            if (console::term::take_reply(caps, e)) continue;
            check_key_text(console::pc_keyboard::key_text(e.key));
            const auto step = prompt.press(e.key);
            if (step.what == console::term::KeyPrompt::Step::Do::type) {
                check_key_text(step.key);
                typed.push_back(step.key);
            }
            check(prompt.line(true).size() < 200);
        }
        pending.erase(0, parsed.used);
    }
    return typed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    console::term::Capabilities split_caps, whole_caps;
    // A read that ends inside a sequence changes nothing: the rest completes it.
    check(read_in_two(bytes, cut, split_caps) == read_in_two(bytes, 0, whole_caps));
    for (const auto& caps : {split_caps, whole_caps}) {
        check(caps.cell_px_w >= 0 && caps.cell_px_w < 1000 && caps.cell_px_h >= 0 && caps.cell_px_h < 1000);
    }
    return 0;
}
