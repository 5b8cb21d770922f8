#include "settings.h"

#include "output_file.h"

#include <quoted_text.h>

#include <ini.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <vector>

namespace console {

namespace {

struct Reading {
    Settings settings;
    std::string problem;
};

std::optional<bool> boolean(std::string_view v) {
    for (std::string_view yes : {"true", "yes", "on", "1"})
        if (v == yes) return true;
    for (std::string_view no : {"false", "no", "off", "0"})
        if (v == no) return false;
    return std::nullopt;
}

std::optional<int> number(std::string_view v, int low, int high) {
    int n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < low || n > high) return std::nullopt;
    return n;
}

// One name = value line; 0 (and a problem) when the value is not one the
// name takes. Names this version does not know are passed over.
int take(void* user, const char* section_c, const char* name_c, const char* value_c) {
    auto& r = *static_cast<Reading*>(user);
    const std::string_view section(section_c), name(name_c), value(value_c);
    auto refuse = [&](std::string_view wanted) {
        // The reader goes on after a bad line and reports the first one.
        if (r.problem.empty())
            r.problem = zorblatt::quoted_text(name) + " must be " + std::string(wanted) + ", not \"" +
                        zorblatt::quoted_text(value) + "\"";
        return 0;
    };
    if (section == "window" && name == "scale") {
        if (!(r.settings.scale = number(value, 1, 16))) return refuse("a whole number from 1 to 16");
    } else if (section == "window" && name == "fullscreen") {
        if (!(r.settings.fullscreen = boolean(value))) return refuse("true or false");
    } else if (section == "window" && name == "scaling") {
        if (value != "sharp" && value != "integer" && value != "nearest") return refuse("sharp, integer or nearest");
        r.settings.scaling = std::string(value);
    } else if (section == "sound" && name == "mute") {
        if (!(r.settings.mute = boolean(value))) return refuse("true or false");
    } else if (section == "sound" && name == "volume") {
        if (!(r.settings.volume = number(value, 0, 100))) return refuse("a whole number from 0 to 100");
    }
    return 1;
}

}  // namespace

Settings setting_changes(const Settings& before, const Settings& after) {
    auto pick = [](const auto& was, const auto& is) { return is != was ? is : std::nullopt; };
    return {.scale = pick(before.scale, after.scale),
            .fullscreen = pick(before.fullscreen, after.fullscreen),
            .scaling = pick(before.scaling, after.scaling),
            .mute = pick(before.mute, after.mute),
            .volume = pick(before.volume, after.volume)};
}

std::filesystem::path settings_path(const std::function<std::optional<std::string>(std::string_view)>& env) {
    const std::filesystem::path file = std::filesystem::path("zorblatt") / "settings.ini";
    if (auto config = env("XDG_CONFIG_HOME"); config && !config->empty() && config->front() == '/')
        return std::filesystem::path(*config) / file;
    if (auto home = env("HOME"); home && !home->empty()) return std::filesystem::path(*home) / ".config" / file;
    return {};
}

SettingsFile::SettingsFile(std::filesystem::path path) : path_(std::move(path)) { read(); }

void SettingsFile::read() {
    settings_ = {};
    error_.clear();
    std::error_code ec;
    if (path_.empty() || !std::filesystem::exists(path_, ec)) return;
    const std::string shown = zorblatt::quoted_text(path_.string());
    if (std::filesystem::is_directory(path_, ec)) {
        error_ = "the settings " + shown + " is a folder, not a file";
        return;
    }
    Reading r;
    const int result = ini_parse(path_.c_str(), take, &r);
    if (result == 0) {
        settings_ = r.settings;
    } else if (result < 0) {
        error_ = "cannot read the settings " + shown;
    } else {
        error_ = "settings " + shown + ", line " + std::to_string(result) + ": " +
                 (r.problem.empty() ? std::string("not a section, a name = value or a comment") : r.problem);
    }
}

std::string SettingsFile::save(const Settings& s) {
    const std::string shown = zorblatt::quoted_text(path_.string());
    if (path_.empty()) return "no place for settings (neither XDG_CONFIG_HOME nor HOME is set)";
    if (!error_.empty()) return "the settings " + shown + " did not read; fix or remove it to keep changes";
    std::string text = "# ZORBLATT: the window's settings, written when they are changed in the window.\n";
    text += "[window]\n";
    if (s.scale) text += "scale = " + std::to_string(*s.scale) + "\n";
    if (s.fullscreen) text += std::string("fullscreen = ") + (*s.fullscreen ? "true" : "false") + "\n";
    if (s.scaling) text += "scaling = " + *s.scaling + "\n";
    text += "\n[sound]\n";
    if (s.mute) text += std::string("mute = ") + (*s.mute ? "true" : "false") + "\n";
    if (s.volume) text += "volume = " + std::to_string(*s.volume) + "\n";
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) return "cannot make " + zorblatt::quoted_text(path_.parent_path().string()) + ": " + ec.message();
    // A settings file that is a link (kept so by a dotfile manager) stays one.
    if (auto problem = write_output(path_, text, {.follow_link = true}); !problem.empty())
        return "cannot write " + shown + ": " + problem;
    settings_ = s;
    return {};
}

namespace {

std::string trimmed(std::string_view v) {
    const auto b = v.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = v.find_last_not_of(" \t\r");
    return std::string(v.substr(b, e - b + 1));
}

// The file's text with the settings of `changes` set: each one's line
// replaced where it stands, or added to its section (the section added at
// the end when there is none); every other line, comments and names this
// version does not know included, as it was.
std::string edited_text(const std::string& text, const Settings& changes) {
    struct Item {
        const char* section;
        const char* name;
        std::optional<std::string> value;
        bool done = false;
    };
    auto flag = [](const std::optional<bool>& b) -> std::optional<std::string> {
        if (!b) return std::nullopt;
        return std::string(*b ? "true" : "false");
    };
    auto count = [](const std::optional<int>& n) -> std::optional<std::string> {
        if (!n) return std::nullopt;
        return std::to_string(*n);
    };
    Item items[] = {{"window", "scale", count(changes.scale)},
                    {"window", "fullscreen", flag(changes.fullscreen)},
                    {"window", "scaling", changes.scaling},
                    {"sound", "mute", flag(changes.mute)},
                    {"sound", "volume", count(changes.volume)}};
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    std::string section;
    std::map<std::string, std::size_t> section_end;  // the line after each section's last
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        if (!line.empty() && line.front() == '[' && line.find(']') != std::string::npos) {
            // As the reader takes it: up to the first "]", blanks and all.
            section = line.substr(1, line.find(']') - 1);
            section_end[section] = i + 1;
            continue;
        }
        if (!line.empty() && line.front() != ';' && line.front() != '#') section_end[section] = i + 1;
        const auto sep = line.find_first_of("=:");
        if (sep == std::string::npos) continue;
        const std::string name = trimmed(std::string_view(line).substr(0, sep));
        for (Item& item : items) {
            if (!item.value || section != item.section || name != item.name) continue;
            lines[i] = std::string(item.name) + " = " + *item.value;
            item.done = true;
        }
    }
    // What is not there yet goes at the end of its section, the last first so
    // that the places found stay true.
    for (auto it = std::rbegin(items); it != std::rend(items); ++it) {
        if (!it->value || it->done) continue;
        const std::string line = std::string(it->name) + " = " + *it->value;
        if (auto place = section_end.find(it->section); place != section_end.end()) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place->second), line);
            for (auto& [name, end] : section_end)
                if (end >= place->second && name != it->section) ++end;
        } else {
            if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
            lines.push_back("[" + std::string(it->section) + "]");
            lines.push_back(line);
            section_end[it->section] = lines.size();
        }
    }
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace

std::string SettingsFile::save_changes(const Settings& changes) {
    // Another window may have changed other settings since this one read.
    read();
    if (path_.empty() || !error_.empty()) return save(changes);  // refused, with the reason
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return save(changes);
    const auto read_text = read_input(path_);
    if (!read_text) return "cannot read " + zorblatt::quoted_text(path_.string());
    const std::string& text = *read_text;
    const std::string shown = zorblatt::quoted_text(path_.string());
    if (auto problem = write_output(path_, edited_text(text, changes), {.follow_link = true}); !problem.empty())
        return "cannot write " + shown + ": " + problem;
    read();
    return error_;
}

}  // namespace console
