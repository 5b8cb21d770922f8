// Reads a GIF back with giflib: every image laid over the last, with its delay.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace console::test {

// Decodes GIF bytes held in memory into full-size pictures of colour indices, so a test can
// compare pixels and delays directly. giflib pulls the bytes through a callback, then the images
// are painted in order on one canvas, which is copied after each.
struct GifPicture {
    int delay_cs = 0;
    std::vector<std::uint8_t> pixels;  // colour indices, width x height
};

struct DecodedGif {
    int width = 0, height = 0;
    std::vector<std::uint32_t> palette;
    std::vector<GifPicture> pictures;
    // Stays false when giflib cannot open or read the bytes, or when there is no global palette.
    bool ok = false;
};

inline DecodedGif decode_gif(const std::vector<std::uint8_t>& bytes) {
    struct Reader {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at;
    } reader{&bytes, 0};
    // Copies no more than what is left, so cut-off data gives giflib a short count instead of a
    // read past the end.
    auto read = [](GifFileType* g, GifByteType* out, int n) -> int {
        auto* r = static_cast<Reader*>(g->UserData);
        const std::size_t k = std::min(static_cast<std::size_t>(n), r->bytes->size() - r->at);
        std::memcpy(out, r->bytes->data() + r->at, k);
        r->at += k;
        return static_cast<int>(k);
    };
    DecodedGif d;
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, read, &error);
    if (!gif) return d;
    if (DGifSlurp(gif) == GIF_OK && gif->SColorMap) {
        d.width = gif->SWidth;
        d.height = gif->SHeight;
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            d.palette.push_back(std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue);
        }
        std::vector<std::uint8_t> canvas(static_cast<std::size_t>(d.width * d.height), 0);
        for (int n = 0; n < gif->ImageCount; ++n) {
            const SavedImage& img = gif->SavedImages[n];
            const GifImageDesc& r = img.ImageDesc;
            for (int y = 0; y < r.Height; ++y)
                for (int x = 0; x < r.Width; ++x)
                    canvas[static_cast<std::size_t>((r.Top + y) * d.width + r.Left + x)] =
                        img.RasterBits[y * r.Width + x];
            // Zeroed first, so an image without a control block counts as delay 0.
            GraphicsControlBlock gcb{};
            DGifSavedExtensionToGCB(gif, n, &gcb);
            d.pictures.push_back({gcb.DelayTime, canvas});
        }
        d.ok = true;
    }
    DGifCloseFile(gif, &error);
    return d;
}

}  // namespace console::test
