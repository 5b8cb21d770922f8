/*
 * Turns a key script, text with tokens in angle brackets, into a list of keys, waits and snaps,
 * each with the byte offset where it begins. read_key_script loads the file under a size limit and
 * hands the text to parse_key_script, which walks it once and sends each token that is no wait or
 * snap to key_for_name. That strips at most one modifier and passes the remainder to modified_char
 * or base_key. An unknown name comes back as an empty optional; the parser adds line and column to
 * it, and the reader adds the path.
 */
#include "keyscript.h"

#include <quoted_text.h>

#include <console_keys>

#include "cp437.h"
#include "number_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace console {

namespace {

using keys::character;
using keys::extended;
using Mod = keys::Modifier;

// The sizes are compared first because std::equal takes no end for b and would read past a shorter
// one.
bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A modifier that a branch doesn't test for falls through to the plain key, so Shift-Enter gives
// the same as Enter, while Ctrl-Esc is refused outright.
std::optional<std::string> base_key(std::string_view name, Mod mod) {
    using namespace keys;
    // Function keys.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && std::isdigit(static_cast<unsigned char>(name[1]))) {
        int n = 0;
        auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
        // from_chars stops at the first non-digit, so p must have reached the end: F12 passes,
        // F1x, F0 and F13 do not.
        if (ec != std::errc() || p != name.data() + name.size() || n < 1 || n > 12) return std::nullopt;
        return extended(function_key(n, mod));
    }
    // These keys have no separate code for Shift, which gives the plain one.
    for (const auto& k : nav_keys) {
        if (!iequal(name, k.name)) continue;
        return extended(mod == Mod::alt ? k.alt : mod == Mod::ctrl ? k.ctrl : k.plain);
    }
    if (iequal(name, "Esc")) {
        if (mod == Mod::alt) return extended(alt_esc);
        if (mod == Mod::ctrl) return std::nullopt;
        return character(esc);
    }
    if (iequal(name, "Enter")) {
        if (mod == Mod::ctrl) return character(ctrl_enter);
        if (mod == Mod::alt) return extended(alt_enter);
        return character(enter);
    }
    if (iequal(name, "Tab")) {
        if (mod == Mod::shift) return extended(shift_tab);
        if (mod == Mod::ctrl) return extended(ctrl_tab);
        if (mod == Mod::alt) return extended(alt_tab);
        return character(tab);
    }
    if (iequal(name, "Backspace")) {
        if (mod == Mod::ctrl) return character(ctrl_backspace);
        if (mod == Mod::alt) return extended(alt_backspace);
        return character(backspace);
    }
    if (iequal(name, "Space")) return character(space);
    return std::nullopt;
}

// A modifier with one character: <Ctrl-C>, <Alt-=>, <Shift-a>.
std::optional<std::string> modified_char(char ch, Mod mod) {
    using namespace keys;
    // The character functions are undefined for negative values, which a plain char above 127 can
    // have.
    const auto u = static_cast<unsigned char>(ch);
    const bool letter = std::isalpha(u) != 0;
    switch (mod) {
        case Mod::none: return character(u);
        case Mod::shift:
            if (letter) return character(std::toupper(u));
            return character(u);
        case Mod::ctrl:
            // Letters count from 1 in either case: for c, 'C' - 'A' + 1 = 3.
            if (letter) return character(std::toupper(u) - 'A' + 1);
            if (ch == '[') return character(27);
            if (ch == '\\') return character(28);
            if (ch == ']') return character(29);
            // 6 and ^ share a key on a US keyboard, so either spelling gives the same code; the
            // same goes for the pairs below.
            if (ch == '6' || ch == '^') return character(30);
            if (ch == '-' || ch == '_') return character(31);
            if (ch == '2' || ch == '@') return extended(ctrl_2);
            return std::nullopt;
        case Mod::alt:
            if (letter) return extended(alt_letter[static_cast<std::size_t>(std::toupper(u) - 'A')]);
            if (ch == '-') return extended(alt_minus);
            if (ch == '=') return extended(alt_equals);
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> key_for_name(std::string_view name) {
    Mod mod = Mod::none;
    std::string_view rest = name;
    const std::pair<const char*, Mod> prefixes[] = {{"Shift-", Mod::shift}, {"Ctrl-", Mod::ctrl}, {"Alt-", Mod::alt}};
    for (const auto& [p, m] : prefixes) {
        const std::string_view ps(p);
        // The strict comparison strips a prefix only when something follows it, so "Ctrl-" alone
        // is looked up as a whole name.
        if (rest.size() > ps.size() && iequal(rest.substr(0, ps.size()), ps)) {
            mod = m;
            rest.remove_prefix(ps.size());
            break;
        }
    }
    if (rest.empty()) return std::nullopt;
    // Alt and a number typed on the numeric keypad: that character code.
    if (mod == Mod::alt &&
        std::all_of(rest.begin(), rest.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
        // Three digits at most always fit an int, so the result of from_chars needs no check.
        // Alt-65 gives code 65 and Alt-256 is refused. Since this comes before the
        // single-character case, Alt-5 is code 5.
        if (rest.size() > 3) return std::nullopt;
        int n = 0;
        std::from_chars(rest.data(), rest.data() + rest.size(), n);
        if (n > 255) return std::nullopt;
        return character(n);
    }
    if (rest.size() == 1 && mod != Mod::none) return modified_char(rest[0], mod);
    if (mod == Mod::none && iequal(rest, "lt")) return character('<');
    return base_key(rest, mod);
}

// Lines and columns count from 1, offsets from 0 in bytes. On an error the items are cleared, so a
// caller never gets half a script.
ParsedScript parse_key_script(std::string_view s) {
    ParsedScript out;
    int line = 1, column = 1;
    auto fail = [&](int l, int c, std::string msg) {
        out.items.clear();
        out.error = ScriptError{l, c, std::move(msg)};
        return out;
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // Line ends type nothing; a script has to write <Enter>. A carriage return leaves the
        // column alone, so both styles of line end report the same positions.
        if (b == '\n') {
            ++line;
            column = 1;
            ++i;
            continue;
        }
        if (b == '\r') {
            ++i;
            continue;
        }
        if (b == '<') {
            // A token ends on its own line; looking no further than its end or
            // the line's keeps the whole parse linear in the script's length.
            const std::size_t close = s.find_first_of(">\n", i + 1);
            if (close == std::string_view::npos || s[close] != '>') {
                return fail(line, column, "unterminated '<': write <lt> for a literal '<'");
            }
            const std::string_view body = s.substr(i + 1, close - i - 1);
            ScriptItem item;
            item.offset = i;
            // The wait and snap prefixes are matched in lower case only, unlike key names;
            // <Wait:5> would be looked up as a key.
            if (body.rfind("wait:", 0) == 0) {
                const auto ms = parse_decimal(body.substr(5));
                if (!ms || *ms > max_wait_ms) {
                    return fail(line, column,
                                "bad wait: <wait:MS> takes a number of milliseconds from 0 to " +
                                    std::to_string(static_cast<long>(max_wait_ms)));
                }
                item.kind = ScriptItem::Kind::wait;
                item.wait_ms = *ms;
            } else if (body.rfind("snap:", 0) == 0) {
                const std::string_view name = body.substr(5);
                // all_of is true for an empty range, hence the separate test for an empty name,
                // which also guards name[0] below.
                const bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
                    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' || ch == '.';
                });
                if (!ok || name[0] == '.')
                    return fail(line, column, "bad snap name: use letters, digits, '-', '_' and '.'");
                item.kind = ScriptItem::Kind::snap;
                item.text = std::string(name);
            } else {
                auto k = key_for_name(body);
                if (!k) return fail(line, column, "unknown key <" + zorblatt::quoted_text(body) + ">");
                // kind keeps ScriptItem's initial value for keys, here and for plain characters
                // below, so both depend on that value.
                item.text = *k;
            }
            out.items.push_back(std::move(item));
            // Counts the brackets too: <wait:50> at column 1 has close - i = 8, so the next column
            // is 10.
            column += static_cast<int>(close - i + 1);
            i = close + 1;
            continue;
        }
        // A plain character, UTF-8 in the file, typed as its code page 437 code.
        std::size_t pos = i;
        // pos moves past the whole character while the column grows by one: é takes two bytes but
        // one column.
        auto cp = utf8_decode(s, pos);
        if (!cp) return fail(line, column, "not valid UTF-8");
        auto code = unicode_to_cp437(*cp);
        if (!code) return fail(line, column, "character has no code page 437 code");
        ScriptItem item;
        item.offset = i;
        item.text = character(*code);
        out.items.push_back(std::move(item));
        ++column;
        i = pos;
    }
    return out;
}

// The string alternative is a complete error message; a script that parsed comes back as a
// ScriptFile.
std::variant<ScriptFile, std::string> read_key_script(const std::string& path) {
    auto cannot = [&](int error) {
        return "cannot read the key script " + zorblatt::quoted_text(path) + ": " + std::strerror(error);
    };
    // Closes the descriptor on every way out, including the early error returns.
    struct File {
        int fd;
        ~File() {
            if (fd >= 0) ::close(fd);
        }
    } file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return cannot(errno);
    // Read no more than the limit allows, so that an endless or huge file is
    // refused rather than read; a folder fails its first read.
    std::string script;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, block, sizeof block);
        // A read interrupted by a signal has failed with nothing lost, so it is simply tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return cannot(errno);
        if (n == 0) break;
        // Tested before appending, so script never grows past the limit; a file of exactly
        // max_script_bytes is accepted.
        if (script.size() + static_cast<std::size_t>(n) > max_script_bytes) {
            return "key script " + zorblatt::quoted_text(path) + " is longer than " + std::to_string(max_script_bytes) +
                   " bytes";
        }
        script.append(block, static_cast<std::size_t>(n));
    }
    ParsedScript parsed = parse_key_script(script);
    if (parsed.error) {
        return "key script " + zorblatt::quoted_text(path) + ", line " + std::to_string(parsed.error->line) +
               ", column " + std::to_string(parsed.error->column) + ": " + parsed.error->message;
    }
    // The size is in bytes like the items' offsets, so it can stand for the position after the
    // last item.
    return ScriptFile{std::move(parsed.items), script.size()};
}

}  // namespace console
