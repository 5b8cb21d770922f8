/*
 * Places a 4:3 picture in a window, turns frames of colour numbers into pixel values inside it and
 * fills the border around it. Rectangles come first: picture_rect finds the picture, image_rect
 * narrows it for integer scaling, and the result goes to Scaler::draw. Nearest and integer scaling
 * share draw_picture, while sharp scaling works from lists of weighted frame pixels, one list for
 * each axis. Those lists, the mapped colours and the mixing tables stay in the Scaler between
 * calls, so set must be called again when the target's format changes. The frame-drawing functions
 * check frame, target and rectangle first and draw nothing if one of them fails.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace console {

namespace {

// Copies through memcpy because a pixel's address need not be aligned for its integer type. Bits
// of v above the pixel size are dropped, and a size other than 2, 3 or 4 writes nothing.
void put_pixel(std::uint8_t* p, int bytes_per_pixel, std::uint32_t v) {
    switch (bytes_per_pixel) {
        case 4: std::memcpy(p, &v, 4); break;
        case 2: {
            const auto v16 = static_cast<std::uint16_t>(v);
            std::memcpy(p, &v16, 2);
            break;
        }
        case 3:  // byte order of a little-endian host, as the pixel value reads
            p[0] = static_cast<std::uint8_t>(v);
            p[1] = static_cast<std::uint8_t>(v >> 8);
            p[2] = static_cast<std::uint8_t>(v >> 16);
            break;
        default: break;
    }
}

// The pitch must hold a full row of pixels, which also rules out a negative pitch. The drawing
// code does its address arithmetic on the strength of this check.
bool target_is_valid(const PixelTarget& t) {
    return t.pixels != nullptr && t.w > 0 && t.h > 0 && t.bytes_per_pixel >= 2 && t.bytes_per_pixel <= 4 &&
           t.pitch >= t.w * t.bytes_per_pixel;
}

// An empty rectangle counts as not inside. For draw_border that means an empty picture gets the
// whole target filled.
bool inside(const Rect& r, const PixelTarget& t) {
    return r.w > 0 && r.h > 0 && r.x >= 0 && r.y >= 0 && r.x + r.w <= t.w && r.y + r.h <= t.h;
}

// The row offset is widened before it is multiplied, so y * pitch is not computed in int. Nothing
// is checked here: callers make sure that x and y lie in the target.
std::uint8_t* at(const PixelTarget& t, int x, int y) {
    return static_cast<std::uint8_t*>(t.pixels) + static_cast<std::ptrdiff_t>(y) * t.pitch + x * t.bytes_per_pixel;
}

// Writes the first row pixel by pixel and copies it to the rows below. An empty strip returns at
// once, which draw_border needs when the picture touches an edge.
void fill(const PixelTarget& t, int x, int y, int w, int h, std::uint32_t colour) {
    if (w <= 0 || h <= 0) return;
    std::uint8_t* first = at(t, x, y);
    for (int i = 0; i < w; ++i) put_pixel(first + i * t.bytes_per_pixel, t.bytes_per_pixel, colour);
    const auto bytes = static_cast<std::size_t>(w * t.bytes_per_pixel);
    for (int j = 1; j < h; ++j) std::memcpy(at(t, x, y + j), first, bytes);
}

// First target row (from the picture's top) that shows frame row r.
int first_target_row(int r, int picture_h, int frame_h) {
    // This is r * picture_h / frame_h rounded up. With 200 rows on 480, row 1 starts at (480 +
    // 199) / 200 = 3 and row 2 at 1159 / 200 = 5, so row 0 has three target rows and row 1 has
    // two. Row 200 gives 480, so the last row ends exactly at the picture's bottom.
    return static_cast<int>((static_cast<long long>(r) * picture_h + frame_h - 1) / frame_h);
}

}  // namespace

// A scale below 1 is raised to 1, so the smallest answer is 704x528.
Size window_size_for_scale(int m) {
    m = std::max(m, 1);
    return {m * (picture_unit_w + 64), m * (picture_unit_h + 48)};
}

int scale_for_area(int area_w, int area_h) {
    int m = 1;
    // Scale 1 is returned even if its window does not fit, and 64 is the ceiling. For an area of
    // 1920x1080, scale 2 needs 1408x1056 and fits, but scale 3 needs a width of 2112, so the
    // answer is 2.
    while (m < 64) {
        const Size s = window_size_for_scale(m + 1);
        if (s.w > area_w || s.h > area_h) break;
        ++m;
    }
    return m;
}

Rect picture_rect(int window_w, int window_h) {
    if (window_w <= 0 || window_h <= 0) return {};
    // The smaller of the two quotients decides, so the picture fits both ways. A window of 800x600
    // gives m = 1 and a picture of 640x480 at (80, 60).
    const int m = std::min(window_w / picture_unit_w, window_h / picture_unit_h);
    int w = 0, h = 0;
    if (m >= 1) {
        w = picture_unit_w * m;
        h = picture_unit_h * m;
    } else if (static_cast<long long>(window_w) * 3 <= static_cast<long long>(window_h) * 4) {
        // Here the window is no wider than 4:3, so its width sets the size: 500x400 gives 500x375
        // at (0, 12).
        w = window_w;
        h = window_w * 3 / 4;
    } else {
        h = window_h;
        w = window_h * 4 / 3;
    }
    // A tiny window can round to nothing: 1x1 gives a height of 1 * 3 / 4 = 0.
    if (w <= 0 || h <= 0) return {};
    return {(window_w - w) / 2, (window_h - h) / 2, w, h};
}

// The exact pixel count matters because the drawing loops index pixels by row * width + column
// with no further check.
bool frame_is_valid(const Frame& frame) {
    return (frame.width == 320 || frame.width == 640) && frame.height == 200 &&
           frame.pixels.size() == static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
}

Rect rows_rect(const Rect& picture, int frame_height, int first_row, int end_row) {
    if (frame_height <= 0) return {};
    // The end is clamped against the already clamped start, so a reversed range becomes an empty
    // one instead of a negative height.
    first_row = std::clamp(first_row, 0, frame_height);
    end_row = std::clamp(end_row, first_row, frame_height);
    const int top = first_target_row(first_row, picture.h, frame_height);
    const int bottom = first_target_row(end_row, picture.h, frame_height);
    return {picture.x, picture.y + top, picture.w, bottom - top};
}

void draw_picture(const Frame& frame, const PixelColours& colours, const PixelTarget& target, const Rect& picture,
                  int first_row, int end_row) {
    if (!frame_is_valid(frame) || !target_is_valid(target) || !inside(picture, target)) return;
    const int fw = frame.width, fh = frame.height;
    first_row = std::clamp(first_row, 0, fh);
    end_row = std::clamp(end_row, first_row, fh);

    // Which frame column each target column shows.
    std::vector<int> column(static_cast<std::size_t>(picture.w));
    // Rounds down, so the last column stays below fw. For 320 columns on 640, dx 0 and 1 show
    // column 0 and dx 639 shows column 319.
    for (int dx = 0; dx < picture.w; ++dx) {
        column[static_cast<std::size_t>(dx)] = static_cast<int>(static_cast<long long>(dx) * fw / picture.w);
    }
    const int bpp = target.bytes_per_pixel;
    const auto row_bytes = static_cast<std::size_t>(picture.w * bpp);
    for (int r = first_row; r < end_row; ++r) {
        const int top = first_target_row(r, picture.h, fh);
        const int bottom = first_target_row(r + 1, picture.h, fh);
        // In a picture lower than the frame some rows get no target row. With 200 rows on 100, row
        // 1 starts and ends at 1 and is skipped.
        if (top >= bottom) continue;
        const std::uint8_t* src = &frame.pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(fw)];
        std::uint8_t* dst = at(target, picture.x, picture.y + top);
        if (bpp == 4) {
            for (int dx = 0; dx < picture.w; ++dx) {
                const std::uint32_t v = colours[src[column[static_cast<std::size_t>(dx)]] & 15u];
                std::memcpy(dst + dx * 4, &v, 4);
            }
        } else {
            for (int dx = 0; dx < picture.w; ++dx) {
                put_pixel(dst + dx * bpp, bpp, colours[src[column[static_cast<std::size_t>(dx)]] & 15u]);
            }
        }
        // The other target rows of this frame row are identical, so the finished one is copied
        // down.
        for (int y = top + 1; y < bottom; ++y) std::memcpy(at(target, picture.x, picture.y + y), dst, row_bytes);
    }
}

// The strips above and below span the full width and the side strips only the picture's height, so
// they meet without overlapping and leave the picture's pixels untouched. A picture that does not
// lie inside the target counts as absent, and the colour covers everything.
void draw_border(std::uint32_t colour, const PixelTarget& target, const Rect& picture) {
    if (!target_is_valid(target)) return;
    if (!inside(picture, target)) {
        fill(target, 0, 0, target.w, target.h, colour);
        return;
    }
    fill(target, 0, 0, target.w, picture.y, colour);
    fill(target, 0, picture.y + picture.h, target.w, target.h - picture.y - picture.h, colour);
    fill(target, 0, picture.y, picture.x, picture.h, colour);
    fill(target, picture.x + picture.w, picture.y, target.w - picture.x - picture.w, picture.h, colour);
}

// ---------------------------------------------------------------- scalings

namespace {

constexpr struct {
    Scaling scaling;
    std::string_view name;
} scaling_names[] = {{Scaling::sharp, "sharp"}, {Scaling::integer, "integer"}, {Scaling::nearest, "nearest"}};

// One channel of a CGA colour in linear light, and back.
double linear(std::uint32_t channel) {
    // The sRGB curve: a straight segment near black and a power above it, from 0..255 to 0..1.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The inverse of linear, rounded to a byte: 0.5 gives 188, not 128. The clamp keeps a rounding
// excess out of the neighbouring channel when encoded_colour packs the three.
std::uint32_t encoded(double lin) {
    const double c = lin <= 0.0031308 ? lin * 12.92 : 1.055 * std::pow(lin, 1.0 / 2.4) - 0.055;
    return static_cast<std::uint32_t>(std::clamp(std::lround(c * 255.0), 0L, 255L));
}

struct LinearColour {
    double r, g, b;
};

LinearColour linear_colour(int index) {
    const std::uint32_t rgb = cga_rgb[index & 15];
    return {linear(rgb >> 16 & 255), linear(rgb >> 8 & 255), linear(rgb & 255)};
}

std::uint32_t encoded_colour(const LinearColour& c) { return encoded(c.r) << 16 | encoded(c.g) << 8 | encoded(c.b); }

}  // namespace

std::optional<Scaling> scaling_from_name(std::string_view name) {
    for (const auto& n : scaling_names)
        if (n.name == name) return n.scaling;
    return std::nullopt;
}

std::string_view scaling_name(Scaling scaling) {
    for (const auto& n : scaling_names)
        if (n.scaling == scaling) return n.name;
    return {};
}

// Tries each pair of whole factors that fits. The logarithm makes too wide and too narrow by the
// same factor equally bad, and near-equal errors go to the larger area. In 1280x960, k = 1 with b
// = 2 and k = 2 with b = 4 are both 1.2 times too wide, so the second wins and gives 1280x800, 80
// rows down.
Rect image_rect(const Rect& picture, Scaling scaling) {
    if (scaling != Scaling::integer) return picture;
    int best_k = 0, best_b = 0;
    double best_error = 0;
    for (int k = 1; 640 * k <= picture.w; ++k) {
        for (int b = 1; 200 * b <= picture.h; ++b) {
            const double error = std::fabs(std::log((640.0 * k) / (200.0 * b) * 3.0 / 4.0));
            const bool better =
                best_k == 0 || error < best_error - 1e-9 || (error < best_error + 1e-9 && k * b > best_k * best_b);
            if (better) {
                best_k = k;
                best_b = b;
                best_error = error;
            }
        }
    }
    if (best_k == 0) return picture;
    const int w = 640 * best_k, h = 200 * best_b;
    return {picture.x + (picture.w - w) / 2, picture.y + (picture.h - h) / 2, w, h};
}

// Drops each channel's low bits, then moves it into place. With losses 3, 2, 3 and shifts 11, 5,
// 0, the colour 0xAA5500 becomes 21 << 11 | 21 << 5 = 0xAAA0, before the alpha bits are added.
std::uint32_t PixelFormat::map(std::uint32_t rgb) const {
    const std::uint32_t r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
    return (r >> red_loss) << red_shift | (g >> green_loss) << green_shift | (b >> blue_loss) << blue_shift |
           alpha_mask;
}

// Needed because set returns early for an unchanged format: if the first format given equals the
// default one, the colours would otherwise stay zero.
Scaler::Scaler() { set_colours(); }

void Scaler::set(Scaling scaling, const PixelFormat& format) {
    scaling_ = scaling;
    // The colour tables depend only on the format and the axes only on sizes, so a change of
    // scaling alone rebuilds nothing.
    if (format == format_) return;
    format_ = format;
    set_colours();
}

void Scaler::set_colours() {
    for (std::size_t i = 0; i < colours_.size(); ++i) colours_[i] = format_.map(cga_rgb[i]);
    // The mixed colours are pixel values of the former format, so they must go together with it.
    mixes_.clear();
}

Scaler::Axis Scaler::make_axis(int sources, int size) {
    Axis a;
    a.sources = sources;
    a.size = size;
    if (sources <= 0 || size <= 0) return a;
    // Scaled up k times to sources * k >= size, then averaged down to size:
    // picture pixel i covers [i * n, (i + 1) * n) and frame pixel s covers
    // [s * k * size, (s + 1) * k * size), both in 1/size of an enlarged pixel.
    const long long k = (size + sources - 1) / sources;
    const long long n = sources * k;
    const long long span = k * size;
    a.first.reserve(static_cast<std::size_t>(size) + 1);
    for (long long i = 0; i < size; ++i) {
        a.first.push_back(static_cast<int>(a.taps.size()));
        const long long lo = i * n, hi = (i + 1) * n;
        long long covered = 0;
        int given = 0;
        for (long long s = lo / span; s * span < hi && s < sources; ++s) {
            covered += std::min(hi, (s + 1) * span) - std::max(lo, s * span);
            // Rounded as a running total, so the weights add up to 256.
            const int upto = static_cast<int>((covered * 256 + n / 2) / n);
            // A share that rounds to zero gets no tap, and its coverage stays in the running total
            // for the next one. The total ends at 256, so each pixel has at least one tap.
            if (upto > given) a.taps.push_back({static_cast<int>(s), upto - given});
            given = upto;
        }
        if (a.taps.size() - static_cast<std::size_t>(a.first.back()) != 1) a.one_each = false;
    }
    // Closing entry, so that first[i + 1] also works for the last pixel.
    a.first.push_back(static_cast<int>(a.taps.size()));
    return a;
}

// Rebuilds an axis only when its sizes differ from the cached ones. The image's position plays no
// part.
void Scaler::prepare(const Frame& frame, const Rect& image) {
    if (columns_.sources != frame.width || columns_.size != image.w) columns_ = make_axis(frame.width, image.w);
    if (lines_.sources != frame.height || lines_.size != image.h) lines_ = make_axis(frame.height, image.h);
}

// Gives the table for a pair of colours, indexed by first * 16 + second, where weight is the
// second colour's share in 256ths. It is filled on first use. The reference survives later
// insertions into the map but not set_colours, which clears it.
const std::array<std::uint32_t, 256>& Scaler::mix_table(int weight) {
    auto [it, fresh] = mixes_.try_emplace(weight);
    if (fresh) {
        const double w = weight / 256.0;
        for (int a = 0; a < 16; ++a) {
            const LinearColour ca = linear_colour(a);
            for (int b = 0; b < 16; ++b) {
                const LinearColour cb = linear_colour(b);
                const LinearColour mixed{ca.r + (cb.r - ca.r) * w, ca.g + (cb.g - ca.g) * w, ca.b + (cb.b - ca.b) * w};
                it->second[static_cast<std::size_t>(a * 16 + b)] = format_.map(encoded_colour(mixed));
            }
        }
    }
    return it->second;
}

Rect Scaler::rows(const Frame& frame, const Rect& image, int first_row, int end_row) {
    if (scaling_ != Scaling::sharp) return rows_rect(image, frame.height, first_row, end_row);
    if (!frame_is_valid(frame) || image.w <= 0 || image.h <= 0) return {};
    prepare(frame, image);
    first_row = std::clamp(first_row, 0, frame.height);
    end_row = std::clamp(end_row, first_row, frame.height);
    if (first_row == end_row) return {image.x, image.y, image.w, 0};
    // Taps run in order, so the lines reached are one run.
    int top = -1, bottom = -1;
    for (int i = 0; i < lines_.size; ++i) {
        const Tap& first_tap = lines_.taps[static_cast<std::size_t>(lines_.first[static_cast<std::size_t>(i)])];
        const Tap& last_tap = lines_.taps[static_cast<std::size_t>(lines_.first[static_cast<std::size_t>(i) + 1] - 1)];
        if (last_tap.source >= first_row && first_tap.source < end_row) {
            if (top < 0) top = i;
            bottom = i + 1;
        }
    }
    if (top < 0) return {image.x, image.y, image.w, 0};
    return {image.x, image.y + top, image.w, bottom - top};
}

// Pass the whole frame even for a few rows, since mixed lines also read rows just outside the
// range. Pixel values follow the format last given to set, so the target must have that layout.
Rect Scaler::draw(const Frame& frame, const PixelTarget& target, const Rect& image, int first_row, int end_row) {
    if (!frame_is_valid(frame) || !target_is_valid(target) || !inside(image, target)) return {};
    if (scaling_ != Scaling::sharp) {
        draw_picture(frame, colours_, target, image, first_row, end_row);
        return rows_rect(image, frame.height, first_row, end_row);
    }
    // This call also brings columns_ and lines_ up to date, so it must come before they are read
    // below.
    const Rect band = rows(frame, image, first_row, end_row);
    const int bpp = target.bytes_per_pixel;
    const auto row_bytes = static_cast<std::size_t>(image.w * bpp);
    const auto fw = static_cast<std::size_t>(frame.width);
    auto taps_of = [](const Axis& a, int i) {
        const auto* begin = &a.taps[static_cast<std::size_t>(a.first[static_cast<std::size_t>(i)])];
        return std::pair{begin, a.first[static_cast<std::size_t>(i) + 1] - a.first[static_cast<std::size_t>(i)]};
    };
    // The usual case: whole columns (the picture is a whole multiple of the
    // frame's width), lines made of at most two frame rows.
    std::vector<int> column;
    if (columns_.one_each) {
        column.resize(static_cast<std::size_t>(image.w));
        for (int x = 0; x < image.w; ++x)
            column[static_cast<std::size_t>(x)] = columns_.taps[static_cast<std::size_t>(x)].source;
    }
    std::vector<LinearColour> lin(16);
    for (int c = 0; c < 16; ++c) lin[static_cast<std::size_t>(c)] = linear_colour(c);

    // Starts empty on each call, so the band's first line is computed: the line above it was not
    // drawn by this call and may show something else.
    const Tap* last_taps = nullptr;
    int last_count = 0;
    for (int y = band.y; y < band.y + band.h; ++y) {
        const auto [taps, count] = taps_of(lines_, y - image.y);
        std::uint8_t* dst = at(target, image.x, y);
        // A line made of the same frame rows as the one above is a copy of it.
        if (last_taps && count == last_count &&
            std::equal(taps, taps + count, last_taps,
                       [](const Tap& a, const Tap& b) { return a.source == b.source && a.weight == b.weight; })) {
            std::memcpy(dst, at(target, image.x, y - 1), row_bytes);
            continue;
        }
        last_taps = taps;
        last_count = count;
        if (columns_.one_each && count <= 2) {
            const std::uint8_t* row0 = &frame.pixels[static_cast<std::size_t>(taps[0].source) * fw];
            // A single tap has the full weight of 256, so the plain mapped colour is exact and no
            // mixing is needed.
            if (count == 1) {
                for (int x = 0; x < image.w; ++x)
                    put_pixel(dst + x * bpp, bpp, colours_[row0[column[static_cast<std::size_t>(x)]] & 15u]);
            } else {
                const std::uint8_t* row1 = &frame.pixels[static_cast<std::size_t>(taps[1].source) * fw];
                const auto& mix = mix_table(taps[1].weight);
                for (int x = 0; x < image.w; ++x) {
                    const int c = column[static_cast<std::size_t>(x)];
                    put_pixel(dst + x * bpp, bpp, mix[static_cast<std::size_t>((row0[c] & 15) << 4 | (row1[c] & 15))]);
                }
            }
            continue;
        }
        // Any other size (a picture smaller than the frame): every tap mixed.
        for (int x = 0; x < image.w; ++x) {
            const auto [xtaps, xcount] = taps_of(columns_, x);
            LinearColour sum{0, 0, 0};
            for (int ty = 0; ty < count; ++ty) {
                const std::uint8_t* row = &frame.pixels[static_cast<std::size_t>(taps[ty].source) * fw];
                for (int tx = 0; tx < xcount; ++tx) {
                    // Both weights are in 256ths, so their products add up to 65536 / 65536 = 1
                    // over one picture pixel and the brightness is kept.
                    const double w = taps[ty].weight * xtaps[tx].weight / 65536.0;
                    const LinearColour& c = lin[row[xtaps[tx].source] & 15u];
                    sum.r += c.r * w;
                    sum.g += c.g * w;
                    sum.b += c.b * w;
                }
            }
            put_pixel(dst + x * bpp, bpp, format_.map(encoded_colour(sum)));
        }
    }
    return band;
}

}  // namespace console
