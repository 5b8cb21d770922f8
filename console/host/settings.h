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
    std::optional<int> scale;            // 1-16: the picture 640x480 times this
    std::optional<bool> fullscreen;
    std::optional<std::string> scaling;  // sharp, integer or nearest
    std::optional<bool> mute;
    std::optional<int> volume;           // 0-100
    bool operator==(const Settings&) const = default;
};

// The settings to keep after a change in the window: those changed since
// the window opened with `opened`, the rest as `file` has them. So what a
// run was asked for (an option, a variable) is kept only when the user
// changes that very setting.
Settings changed_settings(const Settings& file, const Settings& opened, const Settings& now);

// The settings file's place, or empty when there is no home to keep it in.
std::filesystem::path settings_path(const std::function<std::optional<std::string>(std::string_view)>& env);

class SettingsFile {
public:
    // Reads path; a missing file is no error and holds no settings.
    explicit SettingsFile(std::filesystem::path path);

    const Settings& settings() const { return settings_; }
    const std::string& error() const { return error_; }  // "" when it read well

    // Writes the settings in place of the file (whole, never half); the
    // reason when it did not, or "" when it did.
    std::string save(const Settings& settings);

private:
    std::filesystem::path path_;
    Settings settings_;
    std::string error_;
};

}  // namespace console
