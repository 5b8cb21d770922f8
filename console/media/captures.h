// Where screenshots and recordings of the window go, and their names.
#pragma once

#include <console_backend>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// $XDG_PICTURES_DIR/zorblatt when that is set to an absolute folder, else ~/Pictures/zorblatt when
// there is a Pictures folder, else captures/ in the current folder. `env`
// gives a variable of the environment, or nothing.
std::filesystem::path captures_folder(const std::function<std::optional<std::string>(std::string_view)>& env);

// The names a capture may take in a folder, after the program and the
// local time: PROGRAM-YYYYMMDD-HHMMSS then "-2", "-3" ... when that is
// taken, then suffix (".png"). name(1) is the first.
struct CaptureNames {
    std::filesystem::path folder;
    std::string base, suffix;
    std::filesystem::path name(int n) const;
};

// The folder made when missing, and its names; error says why it cannot be.
struct NewCapture {
    CaptureNames names;
    std::string error;
};
NewCapture capture_names(const std::filesystem::path& folder, std::string_view program, std::string_view suffix,
                         std::time_t when);

// A file written as a capture: where it went, or (path empty) why not.
struct NewFile {
    std::filesystem::path path;
    std::string error;
};

// Writes 0xRRGGBB pixels, width x height, as an RGB PNG under the first
// free one of names: never over a file, and nothing (not even an empty
// file) under a name before the picture is whole.
NewFile save_png_capture(const CaptureNames& names, int width, int height, const std::vector<std::uint32_t>& rgb);

}  // namespace console
