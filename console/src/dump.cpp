// Screen dumps: the screen text as UTF-8 and the display as a PNG (the PNG
// writer is the build's own: libpng natively, the page in the browser).
#include "core.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace console {

std::string write_failure(std::string_view what, const std::string& path, int error) {
    return "cannot write the " + std::string(what) + " " + path + ": " +
           (error != 0 ? std::strerror(error) : "the write failed");
}

std::optional<std::string> Core::write_dump(const std::string& prefix) const {
    errno = 0;
    std::ofstream txt(prefix + ".txt", std::ios::binary | std::ios::trunc);
    txt << screen_text();
    txt.close();
    if (!txt) return write_failure("screen dump", prefix + ".txt", errno);
    errno = 0;
    if (!write_png(prefix + ".png", render(true))) return write_failure("screen dump", prefix + ".png", errno);
    return std::nullopt;
}

}  // namespace console
