// Pure rules of DOS names, wildcard patterns and the command tail.
#include "dos.h"

#include <cstring>

namespace dos {

// Brings names and patterns to one padded form in capitals, eight places for the name and three
// for the extension without its dot, so that matching compares place by place. eleven builds that
// form with two calls of fill_part; dos_name uses it only as a test, while matches compares two of
// them. The other functions cut paths, join and split the command tail and find a key in raw
// terminal bytes. No state is kept between calls.
std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

namespace {

bool name_character(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Fills one part (8 or 3 places) of the 11-character form from text.
bool fill_part(std::string_view text, std::size_t places, bool wildcards, std::string& out) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (wildcards && c == '*') {
            for (std::size_t k = i + 1; k < text.size(); ++k)
                if (!name_character(text[k]) && text[k] != '?' && text[k] != '*') return false;
            out.append(places - used, '?');
            return true;
        }
        if (!(name_character(c) || (wildcards && c == '?'))) return false;
        // A ninth or fourth character fails the whole name; nothing is cut to fit.
        if (used == places) return false;
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        ++used;
    }
    out.append(places - used, ' ');
    return true;
}

std::optional<std::string> eleven(std::string_view text, bool wildcards) {
    std::size_t dot = text.find('.');
    std::string_view name = text.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos) return std::nullopt;
    std::string out;
    if (!fill_part(name, 8, wildcards, out) || !fill_part(ext, 3, wildcards, out)) return std::nullopt;
    return out;
}

}  // namespace

// The result keeps its dot and has no padding: "readme.txt" gives "README.TXT". Names like ".txt"
// and "name." are refused up front, since eleven would take them as blank parts.
std::optional<std::string> dos_name(std::string_view host_name) {
    std::size_t dot = host_name.find('.');
    std::size_t name_length = dot == std::string_view::npos ? host_name.size() : dot;
    if (name_length == 0) return std::nullopt;
    if (dot != std::string_view::npos && dot + 1 == host_name.size()) return std::nullopt;
    if (!eleven(host_name, false)) return std::nullopt;
    return upper(host_name);
}

std::optional<std::string> pattern_form(std::string_view pattern) { return eleven(pattern, true); }

bool matches(std::string_view pattern, std::string_view name) {
    auto p = pattern_form(pattern);
    std::optional<std::string> n;
    // eleven would make "." all blanks and refuse "..", so both are padded by hand; "*.*" then
    // matches them.
    if (name == "." || name == "..")
        n = std::string(name) + std::string(11 - name.size(), ' ');
    else
        n = eleven(name, false);
    if (!p || !n) return false;
    // A '?' also matches a padding blank, so "A?.TXT" matches "A.TXT".
    for (std::size_t i = 0; i < 11; ++i)
        if ((*p)[i] != '?' && (*p)[i] != (*n)[i]) return false;
    return true;
}

bool has_wildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// Only the part before the first dot counts: "nul.txt" is a device too.
bool is_device_name(std::string_view name) {
    const std::string base = upper(name.substr(0, name.find('.')));
    for (const char* device : {"NUL", "CON", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"})
        if (base == device) return true;
    return false;
}

std::size_t name_start(std::string_view path) {
    std::size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    for (std::size_t i = start; i < path.size(); ++i)
        if (is_separator(path[i])) start = i + 1;
    return start;
}

// Arguments are joined without quotes, so one holding a space comes back from split_tail as two
// words.
std::string command_tail(const std::vector<std::string>& arguments) {
    std::string tail;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i) tail.push_back(' ');
        tail += arguments[i];
    }
    std::size_t end = tail.find_first_of("\r\n");
    if (end != std::string::npos) tail.resize(end);
    return tail;
}

std::vector<std::string> split_tail(std::string_view tail) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        std::size_t begin = i;
        while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
        if (i > begin) words.emplace_back(tail.substr(begin, i - begin));
    }
    return words;
}

// Gives end_of_input when the bytes hold only NULs and escape sequences; read_reply_key then waits
// for more. An ESC that is the last byte counts as the key itself, 27.
int first_key(std::string_view bytes) {
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < bytes.size()) {
        if (at(i) == 0) {
            ++i;
        } else if (at(i) == 27 && i + 1 < bytes.size()) {
            if (at(i + 1) == '[') {
                // Skips parameters up to the final byte, so ESC [ 3 ~ goes as a whole.
                i += 2;
                while (i < bytes.size() && !(at(i) >= 0x40 && at(i) <= 0x7e)) ++i;
                ++i;
            } else if (at(i + 1) == 'O') {
                i += 3;
            } else {
                i += 2;  // Alt and a key
            }
        } else {
            return at(i);
        }
    }
    return end_of_input;
}

}  // namespace dos
