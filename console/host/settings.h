// The window's settings that last from one start to the next, kept in an
// INI file: $XDG_CONFIG_HOME/zorblatt/settings.ini (~/.config/... by default).
//
//   [window]            [sound]
//   scale = 2           mute = false
//   fullscreen = false  volume = 40
//   scaling = sharp
//   look = sharp
//
// Each line is a [section], a name = value (":" also separates), a comment
// (";" or "#" first), or blank; anything else, and any line holding a NUL,
// is refused with its line number. A value goes to the
// end of its line (after " ;" comes a comment): no line continues another.
// A file that does not read is reported in one line and left alone: its
// settings are not used, and changes are not written over it. The reader
// and the editor of save_changes take each line the same way
// (read_settings_line), so what one writes the other reads.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// To add a setting: a member here and a row in the table of settings.cpp.
struct Settings {
    std::optional<int> scale;  // 1-16: the picture 640x480 times this
    std::optional<bool> fullscreen;
    std::optional<std::string> scaling;  // sharp, integer or nearest
    std::optional<std::string> look;     // sharp or monitor
    std::optional<bool> mute;
    std::optional<int> volume;  // 0-100
    bool operator==(const Settings&) const = default;
};

// One line of the file (without its line break) as the reader takes it.
struct SettingsLine {
    enum class Kind { blank, comment, section, entry, refused } kind = Kind::blank;
    std::string_view section;      // Kind::section: the name between the brackets
    std::string_view name, value;  // Kind::entry: blanks around each cut
    std::string problem;           // Kind::refused: why, without the line number
};
SettingsLine read_settings_line(std::string_view line);

// What differs from `before` in `after`: the settings a change in the window
// just made (the rest unset). So what a run was asked for (an option, a
// variable) is kept only when the user changes that very setting, and a
// change back to how the run opened is a change too.
Settings setting_changes(const Settings& before, const Settings& after);

// base with every setting that `over` holds set to over's value.
Settings overlaid(const Settings& base, const Settings& over);

// The settings file's place, or empty when there is no home to keep it in.
std::filesystem::path settings_path(const std::function<std::optional<std::string>(std::string_view)>& env);

class SettingsFile {
public:
    // Reads path; a missing file is no error and holds no settings.
    explicit SettingsFile(std::filesystem::path path);

    const Settings& settings() const { return settings_; }
    const std::string& error() const { return error_; }  // "" when it read well

    // Writes the settings in place of the file (whole, never half; a link
    // stays a link and its target is written); the reason when it did not,
    // or "" when it did.
    std::string save(const Settings& settings);

    // Reads the file again (another window may have changed it) and sets the
    // settings that `changes` holds, each on its own line, every other line of
    // the file kept as it is; written as save does.
    std::string save_changes(const Settings& changes);

private:
    void read();

    std::filesystem::path path_;
    Settings settings_;
    std::string error_;
};

// What a window's changes go through: each change since the last (from
// `opened` on) saved into file, and a problem told through tell once a run.
// A file that did not read was said at the start: that is not told again.
std::function<void(const Settings& now)> settings_keeper(std::shared_ptr<SettingsFile> file, Settings opened,
                                                         std::function<void(const std::string&)> tell);

}  // namespace console
