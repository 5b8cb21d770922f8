// Fuzz entry for the GIF recorder: the bytes are a sequence of frames (320
// or 640 columns, rectangles of colour) and the times they are shown at. The
// recording is decoded back with giflib: every picture it shows is one of the
// frames given (widened when the canvas grew), the last one last, and the
// delays add up to the time the recording lasted.
#include "gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

int read_gif(GifFileType* g, GifByteType* out, int n) {
    auto* r = static_cast<Reader*>(g->UserData);
    const std::size_t k = std::min(static_cast<std::size_t>(std::max(n, 0)), r->bytes->size() - r->at);
    std::memcpy(out, r->bytes->data() + r->at, k);
    r->at += k;
    return static_cast<int>(k);
}

// A frame at canvas width `width` and scale: each pixel repeated.
std::vector<std::uint8_t> as_shown(const console::Frame& f, int width, int scale) {
    const int w = width * scale, h = 200 * scale, step = width / f.width;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                f.pixels[static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(f.width) +
                         static_cast<std::size_t>(x / scale / step)] &
                15;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::size_t at = 0;
    auto next = [&]() -> unsigned { return at < size ? data[at++] : 0u; };
    const int scale = 1 + static_cast<int>(next() % 2);
    console::GifRecorder recorder(scale, 0);
    std::vector<console::Frame> frames;
    console::Frame f;
    f.width = 320;
    f.height = 200;
    f.pixels.assign(320 * 200, 0);
    double ms = 0, first_ms = -1;
    int steps = 0;
    while (at < size && steps++ < 48) {
        const unsigned op = next();
        if (op & 0x80) {  // the other width, its picture cleared to a colour
            f.width = f.width == 320 ? 640 : 320;
            f.pixels.assign(static_cast<std::size_t>(f.width) * 200, static_cast<std::uint8_t>(op & 15));
        }
        // A rectangle of one colour.
        const int x0 = static_cast<int>(next() * static_cast<unsigned>(f.width) / 256),
                  y0 = static_cast<int>(next() * 200 / 256);
        const int w = static_cast<int>(next() % 64) + 1, h = static_cast<int>(next() % 64) + 1;
        const auto colour = static_cast<std::uint8_t>(next() & 15);
        for (int y = y0; y < std::min(200, y0 + h); ++y)
            for (int x = x0; x < std::min(f.width, x0 + w); ++x)
                f.pixels[static_cast<std::size_t>(y * f.width + x)] = colour;
        ms += static_cast<double>(next()) * 4.0;  // 0 to about 1 s later
        if (first_ms < 0) first_ms = ms;
        recorder.frame(f, ms);
        frames.push_back(f);
    }
    const double end_ms = ms + static_cast<double>(next()) * 4.0;
    const std::vector<std::uint8_t> bytes = recorder.finish(end_ms);
    check(bytes.empty() == frames.empty());  // nothing shown, nothing written
    if (frames.empty()) return 0;

    Reader reader{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, read_gif, &error);
    check(gif != nullptr);
    check(DGifSlurp(gif) == GIF_OK);
    const bool wide =
        std::any_of(frames.begin(), frames.end(), [](const console::Frame& fr) { return fr.width == 640; });
    const int canvas = wide ? 640 : 320;
    check(gif->SWidth == canvas * scale && gif->SHeight == 200 * scale);
    std::set<std::vector<std::uint8_t>> given;
    for (const console::Frame& fr : frames) given.insert(as_shown(fr, canvas, scale));
    std::vector<std::uint8_t> shown(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight),
                                    0xFF);
    long long total_cs = 0;
    for (int n = 0; n < gif->ImageCount; ++n) {
        const SavedImage& img = gif->SavedImages[n];
        const GifImageDesc& r = img.ImageDesc;
        check(r.Left >= 0 && r.Top >= 0 && r.Left + r.Width <= gif->SWidth && r.Top + r.Height <= gif->SHeight);
        for (int y = 0; y < r.Height; ++y)
            for (int x = 0; x < r.Width; ++x)
                shown[static_cast<std::size_t>((r.Top + y) * gif->SWidth + r.Left + x)] =
                    img.RasterBits[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.Width) +
                                   static_cast<std::size_t>(x)];
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, n, &gcb);
        total_cs += gcb.DelayTime;
        check(gcb.DelayTime >= console::GifRecorder::min_delay_cs || gcb.DelayTime == 0);
        // A picture that lasts is one of the frames; a hold picture (one
        // pixel, no time of its own) leaves it as it was.
        if (gcb.DelayTime > 0) check(given.count(shown) == 1);
    }
    check(shown == as_shown(frames.back(), canvas, scale));
    // From the recording's start (0) to its end, within 1/100 s a picture;
    // the last one is held at least as long as a viewer shows it.
    const long long want_cs =
        std::max<long long>(std::llround(end_ms / 10.0), std::llround(ms / 10.0) + console::GifRecorder::min_delay_cs);
    check(std::llabs(total_cs - want_cs) <= gif->ImageCount + console::GifRecorder::min_delay_cs);
    DGifCloseFile(gif, &error);
    return 0;
}
