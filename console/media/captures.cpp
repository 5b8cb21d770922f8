/*
 * Picks a folder for captures, builds their names from program and local time, and saves pictures
 * as PNG. capture_names makes the folder and clears unfinished parts before it returns the names
 * that save_png_capture writes under.
 */
#include "captures.h"

#include "output_file.h"

#include <png_encoder.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace console {

std::filesystem::path captures_folder(const std::function<std::optional<std::string>(std::string_view)>& env) {
    // A relative folder is passed over, as the XDG rules say of every such variable.
    if (auto pictures = env("XDG_PICTURES_DIR"); pictures && !pictures->empty() && pictures->front() == '/')
        return std::filesystem::path(*pictures) / "zorblatt";
    if (auto home = env("HOME"); home && !home->empty()) {
        std::error_code ec;
        const auto pictures = std::filesystem::path(*home) / "Pictures";
        if (std::filesystem::is_directory(pictures, ec)) return pictures / "zorblatt";
    }
    return "captures";
}

std::filesystem::path CaptureNames::name(int n) const {
    // With base "game-x" and suffix ".png", 1 gives game-x.png and 2 gives game-x-2.png.
    return folder / (base + (n > 1 ? "-" + std::to_string(n) : "") + suffix);
}

NewCapture capture_names(const std::filesystem::path& folder, std::string_view program, std::string_view suffix,
                         std::time_t when) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return {{}, "cannot make the folder " + folder.string() + ": " + ec.message()};
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The closing dash keeps the sweep for "game" from matching the parts of "gamebox".
    const std::string family = std::string(program.empty() ? "zorblatt" : program) + "-";
    // The parts of this program's captures (screenshots and recordings) that no one finished go.
    sweep_parts(folder, [&](std::string_view stem) {
        return stem.starts_with(family) && (stem.ends_with(".png") || stem.ends_with(".gif"));
    });
    return {{folder, family + stamp, std::string(suffix)}, {}};
}

NewFile save_png_capture(const CaptureNames& names, int width, int height, const std::vector<std::uint32_t>& rgb) {
    std::vector<std::uint8_t> bytes;
    // Encoding comes before the output file is opened, so a picture that cannot be encoded leaves
    // nothing in the folder.
    if (auto problem = zorblatt::encode_png(zorblatt::RgbPicture{width, height, rgb}, bytes); !problem.empty())
        return {{}, problem};
    OutputFile out(names.name(1), {.new_name = true});
    if (!out.is_open() || !out.write(bytes.data(), bytes.size())) return {{}, out.error()};
    // The commit gets the naming function, not one fixed name, so that it can move on to the next
    // number when a name is taken.
    auto path = out.commit_new([&](int n) { return names.name(n); });
    return {path, path.empty() ? out.error() : ""};
}

}  // namespace console
