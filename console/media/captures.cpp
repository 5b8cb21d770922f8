#include "captures.h"

#include "output_file.h"

#include <png.h>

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

bool write_png_rgb(const std::string& path, int width, int height, const std::vector<std::uint32_t>& rgb) {
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    std::vector<std::uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c =
                rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(c >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(c >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return write_output(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}).empty();
}

}  // namespace console
