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

// A new, empty file in folder (made when missing) named after the program
// and the local time, PROGRAM-YYYYMMDD-HHMMSS then "-2", "-3" ... when that
// is taken, then suffix (".png"). Never an existing file. On failure the
// path is empty and error says why.
struct NewFile {
    std::filesystem::path path;
    std::string error;
};
NewFile new_capture_file(const std::filesystem::path& folder, std::string_view program, std::string_view suffix,
                         std::time_t when);

// Writes 0xRRGGBB pixels, width x height, as an RGB PNG; "" or the reason
// it did not.
std::string write_png_rgb(const std::string& path, int width, int height, const std::vector<std::uint32_t>& rgb);

}  // namespace console
