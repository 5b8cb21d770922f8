// Screen dumps: the screen text as UTF-8 and the display as a PNG (the PNG
// writer is the build's own: libpng natively, the page in the browser).
#include "core.h"
#include "output_file.h"

namespace console {

std::optional<std::string> Core::write_dump(const std::string& prefix) const {
    const std::string text = prefix + ".txt";
    if (auto problem = write_output(text, screen_text(), {.sync = false}); !problem.empty())
        return "cannot write the screen dump " + text + ": " + problem;
    if (auto problem = write_png(prefix + ".png", render(true)); !problem.empty())
        return "cannot write the screen dump " + prefix + ".png: " + problem;
    return std::nullopt;
}

}  // namespace console
