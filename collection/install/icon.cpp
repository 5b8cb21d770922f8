// Draws the collection's icon from a picture of its own art: the picture's
// black surroundings made transparent, its pixels given the 320x200 mode's
// shape on a 4:3 screen (each 1.2 times as high as wide), and the whole
// averaged into a square of SIZE pixels with a small margin. A maskable
// icon (for a launcher that cuts it to a circle or a rounded square) is
// opaque, the picture on black inside the middle circle of 80 % of its
// width, the zone every such cut keeps.
//   zorblatt_icon [--maskable] PICTURE.png SIZE OUT.png
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> px;  // 4 bytes a pixel
    std::uint8_t* at(int x, int y) { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

bool read_png(const char* path, Rgba& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) return false;
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.px.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.px.data(), 0, nullptr) != 0;
}

// The black reached from the picture's edge, through black, is its
// surroundings: transparent.
void clear_surroundings(Rgba& image) {
    auto black = [&](int x, int y) {
        const std::uint8_t* p = image.at(x, y);
        return p[3] != 0 && p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    std::vector<std::pair<int, int>> todo;
    for (int x = 0; x < image.width; ++x) todo.insert(todo.end(), {{x, 0}, {x, image.height - 1}});
    for (int y = 0; y < image.height; ++y) todo.insert(todo.end(), {{0, y}, {image.width - 1, y}});
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (x < 0 || y < 0 || x >= image.width || y >= image.height || !black(x, y)) continue;
        image.at(x, y)[3] = 0;
        todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
}

// Each pixel of the icon's picture area the average of the picture's pixels
// under it, weighted by how much of each it covers (colours weighted by
// their opacity).
Rgba draw_icon(Rgba& picture, int size, bool maskable) {
    constexpr double pixel_height = 1.2;
    const int room = size - 2 * std::max(1, size / 16);
    const double shown_height = picture.height * pixel_height;
    // Maskable: the picture's corners on the safe circle (diameter 0.8 size).
    const double scale = maskable ? 0.8 * size / std::hypot(double(picture.width), shown_height)
                                  : std::min(room / double(picture.width), room / shown_height);
    const int w = std::max(1, static_cast<int>(picture.width * scale + 0.5));
    const int h = std::max(1, static_cast<int>(picture.height * pixel_height * scale + 0.5));
    const int left = (size - w) / 2, top = (size - h) / 2;
    Rgba icon{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, 0)};
    const double sx = double(picture.width) / w, sy = double(picture.height) / h;
    for (int oy = 0; oy < h; ++oy) {
        for (int ox = 0; ox < w; ++ox) {
            double sum[4] = {0, 0, 0, 0}, area = 0;
            const double x0 = ox * sx, x1 = (ox + 1) * sx, y0 = oy * sy, y1 = (oy + 1) * sy;
            for (int y = static_cast<int>(y0); y < std::min(picture.height, static_cast<int>(y1 + 0.999999)); ++y) {
                const double cover_y = std::min(y1, y + 1.0) - std::max(y0, double(y));
                for (int x = static_cast<int>(x0); x < std::min(picture.width, static_cast<int>(x1 + 0.999999)); ++x) {
                    const double cover = cover_y * (std::min(x1, x + 1.0) - std::max(x0, double(x)));
                    if (cover <= 0) continue;
                    const std::uint8_t* p = picture.at(x, y);
                    const double alpha = p[3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * alpha * cover;
                    sum[3] += alpha * cover;
                    area += cover;
                }
            }
            std::uint8_t* q = icon.at(left + ox, top + oy);
            if (sum[3] > 0)
                for (int c = 0; c < 3; ++c)
                    q[c] = static_cast<std::uint8_t>(std::clamp(sum[c] / sum[3] + 0.5, 0.0, 255.0));
            q[3] = static_cast<std::uint8_t>(std::clamp(255.0 * sum[3] / area + 0.5, 0.0, 255.0));
        }
    }
    if (maskable) {
        // On black: each pixel's colour weighted by its opacity, all opaque.
        for (std::size_t i = 0; i < icon.px.size(); i += 4) {
            for (int c = 0; c < 3; ++c)
                icon.px[i + c] = static_cast<std::uint8_t>((icon.px[i + c] * icon.px[i + 3] + 127) / 255);
            icon.px[i + 3] = 255;
        }
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    const bool maskable = argc > 1 && std::string(argv[1]) == "--maskable";
    if (maskable) {
        --argc;
        ++argv;
    }
    const int size = argc == 4 ? std::atoi(argv[2]) : 0;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: zorblatt_icon [--maskable] PICTURE.png SIZE OUT.png (SIZE 16-1024)\n");
        return 2;
    }
    Rgba picture;
    if (!read_png(argv[1], picture) || picture.width == 0 || picture.height == 0) {
        std::fprintf(stderr, "zorblatt_icon: cannot read %s\n", argv[1]);
        return 2;
    }
    clear_surroundings(picture);
    Rgba icon = draw_icon(picture, size, maskable);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(size);
    png.height = static_cast<png_uint_32>(size);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, argv[3], 0, icon.px.data(), 0, nullptr)) {
        std::fprintf(stderr, "zorblatt_icon: cannot write %s: %s\n", argv[3], png.message);
        return 2;
    }
    return 0;
}
