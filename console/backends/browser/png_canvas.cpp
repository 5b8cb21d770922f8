// The PNG writer of the browser build: the page's canvas encodes the picture
// (there is no libpng for the browser), and the file goes into the module's
// file system like any other dump.
#include "core.h"

#include <emscripten.h>

#include <vector>

namespace console {

namespace {

// Draws w x h RGBA pixels on a canvas and writes its PNG to path; 1 on success.
EM_JS(int, page_write_png, (const char* path, const std::uint8_t* rgba, int w, int h), {
    try {
        const canvas = document.createElement("canvas");
        canvas.width = w;
        canvas.height = h;
        const context = canvas.getContext("2d");
        const image = context.createImageData(w, h);
        image.data.set(HEAPU8.subarray(rgba, rgba + w * h * 4));
        context.putImageData(image, 0, 0);
        const base64 = canvas.toDataURL("image/png").split(",")[1];
        const text = atob(base64);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
        FS.writeFile(UTF8ToString(path), bytes);
        return 1;
    } catch (e) {
        return 0;
    }
});

}  // namespace

std::string write_png(const std::string& path, const Frame& frame) {
    if (frame.width <= 0 || frame.height <= 0) return "no picture";
    const auto count = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    if (frame.pixels.size() < count) return "no picture";
    std::vector<std::uint8_t> rgba(count * 4);
    cga_to_rgba(frame.pixels.data(), count, rgba.data());
    return page_write_png(path.c_str(), rgba.data(), frame.width, frame.height) == 1 ? "" : "the page did not take it";
}

}  // namespace console
