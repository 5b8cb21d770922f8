/*
 * Reads and writes the window's settings as INI text, driven by one table that ties a section and
 * a name to a member of Settings. Text goes line by line through read_settings_line, both when a
 * file is read and when it is edited in place. A read that meets one bad line keeps no settings
 * and leaves its reason in error_, and save refuses to write while that reason stands.
 * save_changes therefore reads again before it edits, and once more afterwards so that settings_
 * matches the disk. settings_keeper sits on top and turns the window's whole state into the
 * changes since its last call.
 */
#include "settings.h"

#include "output_file.h"

#include <quoted_text.h>

#include <charconv>
#include <map>
#include <variant>
#include <vector>

namespace console {

namespace {

// Matches whole words in lower case only: "on" is true, while "On" gives nothing and so becomes a
// refused line in take.
std::optional<bool> boolean(std::string_view v) {
    for (std::string_view yes : {"true", "yes", "on", "1"})
        if (v == yes) return true;
    for (std::string_view no : {"false", "no", "off", "0"})
        if (v == no) return false;
    return std::nullopt;
}

// The whole text has to be the number: "2x" stops from_chars before the end, "" and "+5" hold no
// number it accepts, and a value too big for int comes back as an error, so all four give nothing.
std::optional<int> number(std::string_view v, int low, int high) {
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < low || n > high) return std::nullopt;
    return n;
}

// The settings the file holds: where each one stands, what it takes, and
// its member of Settings. A number takes low..high, a word one of words.
struct Key {
    std::string_view section, name;
    // The alternative held here picks how a value is read and spelled: take and spelled branch on
    // it, and low, high and words matter only to the branch that uses them.
    std::variant<std::optional<int> Settings::*, std::optional<bool> Settings::*,
                 std::optional<std::string> Settings::*>
        member;
    int low = 0, high = 0;
    std::vector<std::string_view> words = {};
};

// Rows of one section must stay together, since save starts a heading whenever the section differs
// from the row before. The order here is also the order in a newly written file.
const std::vector<Key>& keys() {
    // Static, because edited_text keeps references to the rows after this call has returned.
    static const std::vector<Key> table = {
        {"window", "scale", &Settings::scale, 1, 16},
        {"window", "fullscreen", &Settings::fullscreen},
        {"window", "scaling", &Settings::scaling, 0, 0, {"sharp", "integer", "nearest"}},
        {"window", "look", &Settings::look, 0, 0, {"sharp", "monitor"}},
        {"sound", "mute", &Settings::mute},
        {"sound", "volume", &Settings::volume, 0, 100},
    };
    return table;
}

// Sets key's member of s from value; what the key takes when it does not.
std::optional<std::string> take(const Key& key, std::string_view value, Settings& s) {
    if (auto m = std::get_if<std::optional<int> Settings::*>(&key.member)) {
        // Assigns first, then tests whether the optional holds something, not what it holds:
        // volume = 0 is accepted. A refused number leaves the member unset.
        if (!(s.*(*m) = number(value, key.low, key.high)))
            return "a whole number from " + std::to_string(key.low) + " to " + std::to_string(key.high);
    } else if (auto b = std::get_if<std::optional<bool> Settings::*>(&key.member)) {
        if (!(s.*(*b) = boolean(value))) return "true or false";
    } else {
        auto w = std::get<std::optional<std::string> Settings::*>(key.member);
        for (std::string_view word : key.words)
            if (value == word) {
                s.*w = std::string(value);
                return std::nullopt;
            }
        // Joins the words for the message: three give "sharp, integer or nearest", two give "sharp
        // or monitor".
        std::string wanted;
        for (std::size_t i = 0; i < key.words.size(); ++i)
            wanted += (i == 0 ? "" : i + 1 == key.words.size() ? " or " : ", ") + std::string(key.words[i]);
        return wanted;
    }
    return std::nullopt;
}

// key's value in s as the file spells it, or nothing when s does not set it.
std::optional<std::string> spelled(const Key& key, const Settings& s) {
    if (auto m = std::get_if<std::optional<int> Settings::*>(&key.member)) {
        if (s.*(*m)) return std::to_string(*(s.*(*m)));
    } else if (auto b = std::get_if<std::optional<bool> Settings::*>(&key.member)) {
        // The spelling is normalised: a setting read from "yes" or "1" is written back as "true".
        if (s.*(*b)) return std::string(*(s.*(*b)) ? "true" : "false");
    } else {
        auto w = std::get<std::optional<std::string> Settings::*>(key.member);
        if (s.*w) return *(s.*w);
    }
    return std::nullopt;
}

std::string_view trimmed(std::string_view v) {
    const auto b = v.find_first_not_of(" \t");
    // Without this return, an all-blank text would hand npos to substr, which throws.
    if (b == std::string_view::npos) return {};
    return v.substr(b, v.find_last_not_of(" \t") - b + 1);
}

// The file's lines, without their line breaks; a CR before the LF and a
// byte-order mark at the start are no part of a line.
struct TextLine {
    std::string_view text;
    bool crlf = false;
};

// The lines are views into text, which must outlive them. "a\r\nb" gives "a" with crlf set and "b"
// without; a last line break adds no empty line after it.
std::vector<TextLine> lines_of(std::string_view text) {
    if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
    std::vector<TextLine> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        TextLine line{text.substr(0, end)};
        // The end is tested for npos because npos + 1 wraps to 0: nothing would be removed and the
        // loop would never finish.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.text.ends_with('\r')) {
            line.text.remove_suffix(1);
            line.crlf = true;
        }
        lines.push_back(line);
    }
    return lines;
}

struct Reading {
    Settings settings;
    std::size_t bad_line = 0;  // the first line refused, from 1; 0 when none
    std::string problem;
};

// Stops at the first bad line. Entries under an unknown section, with an unknown name or above the
// first heading match no row and pass without a word; when a name is repeated, the later value
// wins.
Reading read_text(std::string_view text) {
    Reading r;
    std::string_view section;
    const std::vector<TextLine> lines = lines_of(text);
    for (std::size_t i = 0; i < lines.size() && r.bad_line == 0; ++i) {
        SettingsLine line = read_settings_line(lines[i].text);
        if (line.kind == SettingsLine::Kind::section) section = line.section;
        if (line.kind == SettingsLine::Kind::entry) {
            for (const Key& key : keys()) {
                if (key.section != section || key.name != line.name) continue;
                if (auto wanted = take(key, line.value, r.settings))
                    line.problem = zorblatt::quoted_text(line.name) + " must be " + *wanted + ", not \"" +
                                   zorblatt::quoted_text(line.value) + "\"";
            }
        }
        // One test serves both sources of trouble: a line the reader refused and a value that take
        // refused.
        if (!line.problem.empty()) {
            r.bad_line = i + 1;
            r.problem = line.problem;
        }
    }
    // All or nothing: values taken from the good lines above the bad one are dropped too.
    if (r.bad_line != 0) r.settings = {};
    return r;
}

}  // namespace

// The parts returned are views into text. A line starting with "[" is never tried as an entry, so
// "[a = b" is refused, and so is "= 3", whose name would be empty.
SettingsLine read_settings_line(std::string_view text) {
    SettingsLine line;
    // A NUL is no text: the line is refused rather than read up to it.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        line.kind = SettingsLine::Kind::refused;
        // Counted in bytes from 1, on the line before trimming, so leading blanks count.
        line.problem = "a NUL byte at column " + std::to_string(nul + 1);
        return line;
    }
    const std::string_view t = trimmed(text);
    if (t.empty()) return line;
    if (t.front() == ';' || t.front() == '#') {
        line.kind = SettingsLine::Kind::comment;
        return line;
    }
    if (t.front() == '[') {
        const auto close = t.find(']');
        if (close != std::string_view::npos) {
            const std::string_view rest = trimmed(t.substr(close + 1));
            if (rest.empty() || rest.front() == ';' || rest.front() == '#') {
                line.kind = SettingsLine::Kind::section;
                line.section = trimmed(t.substr(1, close - 1));
                return line;
            }
        }
    } else if (const auto sep = t.find_first_of("=:"); sep != std::string_view::npos && sep > 0) {
        // The first "=" or ":" splits the line: "a:b=c" is the name "a" with the value "b=c".
        line.kind = SettingsLine::Kind::entry;
        line.name = trimmed(t.substr(0, sep));
        std::string_view value = t.substr(sep + 1);
        // A comment after the value begins with a blank and a ";".
        for (std::size_t at = 1; at < value.size(); ++at)
            if (value[at] == ';' && (value[at - 1] == ' ' || value[at - 1] == '\t')) {
                // For "scale = 2 ; big" the value part is " 2 ; big", cut at index 3 to " 2 " and
                // trimmed to "2". "a;b" stays whole, and "#" does not start a comment here.
                value = value.substr(0, at);
                break;
            }
        line.value = trimmed(value);
        return line;
    }
    line.kind = SettingsLine::Kind::refused;
    line.problem = "not a section, a name = value or a comment";
    return line;
}

Settings setting_changes(const Settings& before, const Settings& after) {
    Settings changes;
    auto pick = [&](auto member) {
        // Compares the optionals themselves, so unset against 3 is a change. With scale going from
        // 2 to 3 and volume staying 40, only scale is set in the result.
        if (after.*member != before.*member) changes.*member = after.*member;
    };
    for (const Key& key : keys()) std::visit(pick, key.member);
    return changes;
}

Settings overlaid(const Settings& base, const Settings& over) {
    Settings s = base;
    auto set = [&](auto member) {
        // Tests presence, not value: a mute of false in over replaces a true in base.
        if (over.*member) s.*member = over.*member;
    };
    for (const Key& key : keys()) std::visit(set, key.member);
    return s;
}

std::filesystem::path settings_path(const std::function<std::optional<std::string>(std::string_view)>& env) {
    const std::filesystem::path file = std::filesystem::path("zorblatt") / "settings.ini";
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME: "conf" with HOME=/home/u gives
    // /home/u/.config/zorblatt/settings.ini.
    if (auto config = env("XDG_CONFIG_HOME"); config && !config->empty() && config->front() == '/')
        return std::filesystem::path(*config) / file;
    if (auto home = env("HOME"); home && !home->empty()) return std::filesystem::path(*home) / ".config" / file;
    return {};
}

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) { read(); }

void SettingsFile::read() {
    // Both are cleared first because read runs again on the same object; each early return then
    // leaves either no settings and no error, or just an error.
    settings_ = {};
    error_.clear();
    std::error_code ec;
    if (path_.empty() || !std::filesystem::exists(path_, ec)) return;
    const std::string shown = zorblatt::quoted_text(path_.string());
    if (std::filesystem::is_directory(path_, ec)) {
        error_ = "the settings " + shown + " is a folder, not a file";
        return;
    }
    const auto text = read_input(path_);
    if (!text) {
        error_ = "cannot read the settings " + shown;
        return;
    }
    Reading r = read_text(*text);
    if (r.bad_line == 0) {
        settings_ = r.settings;
    } else {
        error_ = "settings " + shown + ", line " + std::to_string(r.bad_line) + ": " + r.problem;
    }
}

// Builds the text from nothing, so comments and unknown names of an older file are not carried
// over; save_changes is the way that keeps them. Unset settings are left out, but each section's
// heading is written.
std::string SettingsFile::save(const Settings& s) {
    const std::string shown = zorblatt::quoted_text(path_.string());
    if (path_.empty()) return "no place for settings (neither XDG_CONFIG_HOME nor HOME is set)";
    if (!error_.empty()) return "the settings " + shown + " did not read; fix or remove it to keep changes";
    std::string text = "# ZORBLATT: the window's settings, written when they are changed in the window.\n";
    std::string_view section;
    for (const Key& key : keys()) {
        if (key.section != section)
            text += std::string(section.empty() ? "" : "\n") + "[" + std::string(key.section) + "]\n";
        section = key.section;
        if (auto value = spelled(key, s)) text += std::string(key.name) + " = " + *value + "\n";
    }
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) return "cannot make " + zorblatt::quoted_text(path_.parent_path().string()) + ": " + ec.message();
    // A settings file that is a link (kept so by a dotfile manager) stays one.
    if (auto problem = write_output(path_, text, {.follow_link = true}); !problem.empty())
        return "cannot write " + shown + ": " + problem;
    // Set only after the write succeeded, so a failed save leaves settings_ as it was.
    settings_ = s;
    return {};
}

namespace {

// The file's text with the settings of `changes` set: each one's line
// replaced where it stands, or added to its section (the section added at
// the end when there is none); every other line, comments and names this
// version does not know included, as it was. Only a text that reads well
// is edited.
std::string edited_text(std::string_view text, const Settings& changes) {
    struct Item {
        const Key& key;
        std::optional<std::string> value;
        bool done = false;
    };
    std::vector<Item> items;
    for (const Key& key : keys()) items.push_back({key, spelled(key, changes)});
    const std::string_view bom = text.starts_with("\xef\xbb\xbf") ? text.substr(0, 3) : "";
    // lines and crlf run in parallel: whatever is inserted into one must go into the other at the
    // same index.
    std::vector<std::string> lines;
    std::vector<bool> crlf;
    std::string_view section;
    std::map<std::string_view, std::size_t> section_end;  // the line after each section's last
    for (const TextLine& l : lines_of(text)) {
        const std::size_t i = lines.size();
        lines.emplace_back(l.text);
        crlf.push_back(l.crlf);
        const SettingsLine line = read_settings_line(l.text);
        if (line.kind == SettingsLine::Kind::section) {
            section = line.section;
            section_end[section] = i + 1;
        }
        // Blanks and comments do not move a section's end, so a new entry lands above the blank
        // line that parts it from the next heading.
        if (line.kind != SettingsLine::Kind::entry) continue;
        section_end[section] = i + 1;
        for (Item& item : items) {
            if (!item.value || section != item.key.section || line.name != item.key.name) continue;
            // No break after a match: a name that stands twice has both lines set, since the later
            // one counts on reading. The line is written anew, without its old indentation or
            // trailing comment.
            lines[i] = std::string(item.key.name) + " = " + *item.value;
            item.done = true;
        }
    }
    // What is not there yet goes at the end of its section, the last first so
    // that the places found stay true.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->value || it->done) continue;
        const std::string line = std::string(it->key.name) + " = " + *it->value;
        if (auto place = section_end.find(it->key.section); place != section_end.end()) {
            const std::size_t at = place->second;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
            crlf.insert(crlf.begin() + static_cast<std::ptrdiff_t>(at), at > 0 && crlf[at - 1]);
            // Ends at or below the new line move down by one. With "[window]", "scale = 2", "",
            // "[sound]", "mute = true", the ends are 2 and 5; adding look at 2 makes the second 6.
            // The section's own end stays, so the row added next goes above this one and table
            // order holds.
            for (auto& [name, end] : section_end)
                if (end >= at && name != it->key.section) ++end;
        } else {
            if (!lines.empty() && !lines.back().empty()) {
                lines.emplace_back();
                crlf.push_back(crlf.back());
            }
            const bool cr = !crlf.empty() && crlf.back();
            lines.push_back("[" + std::string(it->key.section) + "]");
            lines.push_back(line);
            crlf.insert(crlf.end(), {cr, cr});
            section_end[it->key.section] = lines.size();
        }
    }
    std::string out(bom);
    // Each line gets a break, so a last line that had none gains one.
    for (std::size_t i = 0; i < lines.size(); ++i) out += lines[i] + (crlf[i] ? "\r\n" : "\n");
    return out;
}

}  // namespace

std::string SettingsFile::save_changes(const Settings& changes) {
    // Another window may have changed other settings since this one read.
    read();
    // save checks the same two conditions first, so this call returns the reason and writes
    // nothing.
    if (path_.empty() || !error_.empty()) return save(changes);  // refused, with the reason
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return save(changes);
    const auto read_text = read_input(path_);
    if (!read_text) return "cannot read " + zorblatt::quoted_text(path_.string());
    const std::string shown = zorblatt::quoted_text(path_.string());
    if (auto problem = write_output(path_, edited_text(*read_text, changes), {.follow_link = true}); !problem.empty())
        return "cannot write " + shown + ": " + problem;
    // Picks up the other window's settings along with these, and checks that the edited text still
    // reads.
    read();
    return error_;
}

std::function<void(const Settings&)> settings_keeper(std::shared_ptr<SettingsFile> file, Settings opened,
                                                     std::function<void(const std::string&)> tell) {
    // Taken before file is moved into the closure, where it starts told as true for a file that
    // had already failed.
    const bool said = !file->error().empty();
    return [file = std::move(file), last = std::move(opened), tell = std::move(tell),
            told = said](const Settings& now) mutable {
        const std::string problem = file->save_changes(setting_changes(last, now));
        // Moves on even when the save failed, so a change that could not be written is not tried
        // again with the next one.
        last = now;
        if (!problem.empty() && !told) tell(problem);
        told = told || !problem.empty();
    };
}

}  // namespace console
