// Fuzz entry for key scripts: arbitrary bytes as a script. The parser must
// either refuse it with a place inside it or give items that keep to the
// notation; a parsed script then drives a program on a headless console to
// its end, every wait costing the clock at least its length.
#include "headless_backend.h"
#include "keyscript.h"

#include <console>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_refusal(std::string_view script, const console::ScriptError& e) {
    const auto lines = std::count(script.begin(), script.end(), '\n') + 1;
    check(e.line >= 1 && e.line <= lines);
    check(e.column >= 1 && static_cast<std::size_t>(e.column) <= script.size());
    check(!e.message.empty());
}

// Every item where the script has it, in order, as the notation allows.
double check_items(std::string_view script, const std::vector<console::ScriptItem>& items) {
    double waits = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const console::ScriptItem& it = items[i];
        check(it.offset < script.size() && (i == 0 || it.offset > last));
        last = it.offset;
        switch (it.kind) {
            case console::ScriptItem::Kind::key:
                // A character, or NUL and a scan code.
                check(it.text.size() == 1 || (it.text.size() == 2 && it.text[0] == '\0'));
                break;
            case console::ScriptItem::Kind::wait:
                check(std::isfinite(it.wait_ms) && it.wait_ms >= 0 && it.wait_ms <= console::max_wait_ms);
                check(script[it.offset] == '<');
                waits += it.wait_ms;
                break;
            case console::ScriptItem::Kind::snap:
                check(!it.text.empty() && it.text[0] != '.' && script[it.offset] == '<');
                break;
        }
    }
    return waits;
}

// Reads keys, and lines now and then, until the script is used up.
void reader(console::Console& con) {
    for (int i = 0;; ++i) {
        if (i % 5 == 4) {
            con.input_line(">");
        } else {
            con.wait_key();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    console::ParsedScript parsed = console::parse_key_script(script);
    if (parsed.error) {
        check(parsed.items.empty());
        check_refusal(script, *parsed.error);
        return 0;
    }
    const double waits = check_items(script, parsed.items);

    console::HeadlessBackend backend(std::move(parsed.items), size);
    console::Console con(backend, {});
    console::ProgramStop stop;
    try {
        reader(con);
    } catch (const console::ProgramStop& s) {
        stop = s;
    }
    check(stop.reason == console::ProgramStop::Reason::script_done);
    check(backend.input_exhausted());
    check(con.now_ms() >= waits);
    return 0;
}
