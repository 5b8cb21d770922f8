// The window's settings that last from one start to the next, kept in an
// INI file: $XDG_CONFIG_HOME/zorblatt/settings.ini (~/.config/... by default).
//
//   [window]            [sound]
//   scale = 2           mute = false
//   fullscreen = false  volume = 40
//   scaling = sharp
//
// A file that does not read is reported in one line and left alone: its
// settings are not used, and changes are not written over it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace console {

struct Settings {
    std::optional<int> scale;  // 1-16: the picture 640x480 times this
    std::optional<bool> fullscreen;
    std::optional<std::string> scaling;  // sharp, integer or nearest
    std::optional<bool> mute;
    std::optional<int> volume;  // 0-100
    bool operator==(const Settings&) const = default;
};

// What differs from `before` in `after`: the settings a change in the window
// just made (the rest unset). So what a run was asked for (an option, a
// variable) is kept only when the user changes that very setting, and a
// change back to how the run opened is a change too.
Settings setting_changes(const Settings& before, const Settings& after);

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

}  // namespace console
