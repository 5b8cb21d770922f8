// Screen dumps: the screen text as UTF-8 and the display as a PNG (the PNG
// writer is the build's own: libpng natively, the page in the browser).
#include "core.h"

#include <fstream>

namespace console {

void Core::write_dump(const std::string& prefix) const {
    {
        std::ofstream txt(prefix + ".txt", std::ios::binary | std::ios::trunc);
        txt << screen_text();
    }
    write_png(prefix + ".png", render(true));
}

}  // namespace console
