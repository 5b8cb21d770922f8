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

NewFile new_capture_file(const std::filesystem::path& folder, std::string_view program, std::string_view suffix,
                         std::time_t when) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return {{}, "cannot make the folder " + folder.string() + ": " + ec.message()};
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string(program.empty() ? "zorblatt" : program) + "-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        const auto path = folder / (base + (n > 1 ? "-" + std::to_string(n) : "") + std::string(suffix));
        // Created here and only here: an existing file is never touched.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return {path, {}};
        }
        if (errno != EEXIST) return {{}, "cannot write in " + folder.string() + ": " + std::strerror(errno)};
    }
    return {{}, "too many captures named " + base + " in " + folder.string()};
}

std::string write_png_rgb(const std::string& path, int width, int height, const std::vector<std::uint32_t>& rgb) {
    std::vector<std::uint8_t> bytes;
    if (auto problem = zorblatt::encode_png(zorblatt::RgbPicture{width, height, rgb}, bytes); !problem.empty())
        return problem;
    return write_output(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

}  // namespace console
