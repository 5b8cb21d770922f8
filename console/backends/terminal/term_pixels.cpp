/*
 * Turns a frame of 4-bit colour numbers into bytes for two kinds of terminal. sixel_image scales
 * the picture itself and writes it in bands six rows high, with a pass for each colour a band
 * holds. protocol_image sends the frame at its own size, through zlib and base64, and leaves the
 * scaling to the terminal. Both return an empty string when a size is not positive or the pixel
 * count is not width times height.
 */
#include "term_pixels.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace console::term {

namespace {

void append_number(std::string& out, long n) { out += std::to_string(n); }

// One run of a sixel character, packed when long enough to gain.
void put_run(std::string& out, char c, int n) {
    if (n <= 0) return;
    // Four is where packing starts to gain: !4~ is three bytes against four, while a run of three
    // costs three either way.
    if (n >= 4) {
        out += '!';
        append_number(out, n);
        out += c;
    } else {
        out.append(static_cast<std::size_t>(n), c);
    }
}

}  // namespace

std::string sixel_image(const Frame& f, int w, int h) {
    std::string out;
    if (f.width <= 0 || f.height <= 0 || w <= 0 || h <= 0 ||
        f.pixels.size() != static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height)) {
        return out;
    }
    // The frame's pixel under each target column and row.
    std::vector<int> src_x(static_cast<std::size_t>(w)), src_y(static_cast<std::size_t>(h));
    // Rounding down keeps the index inside the frame: for 640 pixels shown over 960, the last
    // column 959 gives 959 * 640 / 960 = 639.
    for (int x = 0; x < w; ++x)
        src_x[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long>(x) * f.width / w);
    for (int y = 0; y < h; ++y)
        src_y[static_cast<std::size_t>(y)] = static_cast<int>(static_cast<long>(y) * f.height / h);
    auto at = [&](int x, int y) {
        return f.pixels[static_cast<std::size_t>(src_y[static_cast<std::size_t>(y)] * f.width +
                                                 src_x[static_cast<std::size_t>(x)])] &
               15;
    };
    std::array<bool, 16> used{};
    for (const std::uint8_t p : f.pixels) used[p & 15] = true;

    // The second parameter, 1, leaves unset pixels as the screen has them; each pixel is set in
    // its own colour's pass, so none shows through.
    out += "\x1bP0;1;0q\"1;1;";
    append_number(out, w);
    out += ';';
    append_number(out, h);
    for (int c = 0; c < 16; ++c) {
        if (!used[static_cast<std::size_t>(c)]) continue;
        const std::uint32_t rgb = cga_rgb[c];
        out += '#';
        append_number(out, c);
        out += ";2";
        // Sixel colours are percentages, and adding 127 rounds to the nearest: 170 gives (17000 +
        // 127) / 255 = 67.
        for (const int shift : {16, 8, 0}) {
            out += ';';
            append_number(out, static_cast<long>((((rgb >> shift) & 255) * 100 + 127) / 255));
        }
    }
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(w));
    for (int band = 0; band < h; band += 6) {
        // The last band may be short: at h = 200 the band from 198 has two rows, and at() must not
        // be asked for more.
        const int rows = std::min(6, h - band);
        std::array<bool, 16> in_band{};
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < w; ++x) in_band[static_cast<std::size_t>(at(x, band + r))] = true;
        bool first = true;
        for (int c = 0; c < 16; ++c) {
            if (!in_band[static_cast<std::size_t>(c)]) continue;
            if (!first) out += '$';  // back to the band's start for the next colour
            first = false;
            out += '#';
            append_number(out, c);
            for (int x = 0; x < w; ++x) {
                std::uint8_t b = 0;
                for (int r = 0; r < rows; ++r) {
                    // The top row is bit 0: a column lit in rows 0 and 2 gives 5, written below as
                    // '?' + 5 = 'D'.
                    if (at(x, band + r) == c) b = static_cast<std::uint8_t>(b | (1 << r));
                }
                bits[static_cast<std::size_t>(x)] = b;
            }
            // The columns after the colour's last one need not be written.
            int end = w;
            while (end > 0 && bits[static_cast<std::size_t>(end - 1)] == 0) --end;
            for (int x = 0; x < end;) {
                // Gaps inside the colour's span are runs too, of pattern 0, since only writing a
                // character moves on to the next column.
                int n = 1;
                while (x + n < end && bits[static_cast<std::size_t>(x + n)] == bits[static_cast<std::size_t>(x)]) ++n;
                put_run(out, static_cast<char>('?' + bits[static_cast<std::size_t>(x)]), n);
                x += n;
            }
        }
        if (band + 6 < h) out += '-';
    }
    out += "\x1b\\";
    return out;
}

std::string base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const auto v = (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << 16) |
                       (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8) |
                       static_cast<std::uint8_t>(bytes[i + 2]);
        for (const int shift : {18, 12, 6, 0}) out += digits[(v >> shift) & 63];
    }
    // One byte left gives two digits and ==, two give three digits and =: "M" becomes TQ==.
    if (i < bytes.size()) {
        std::uint32_t v = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string protocol_image(const Frame& f, int cols, int rows) {
    std::string out;
    if (f.width <= 0 || f.height <= 0 || cols <= 0 || rows <= 0 ||
        f.pixels.size() != static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height)) {
        return out;
    }
    std::string rgb;
    rgb.reserve(f.pixels.size() * 3);
    for (const std::uint8_t p : f.pixels) {
        const std::uint32_t c = cga_rgb[p & 15];
        rgb += static_cast<char>((c >> 16) & 255);
        rgb += static_cast<char>((c >> 8) & 255);
        rgb += static_cast<char>(c & 255);
    }
    // compressBound is the worst case; compress2 then sets packed_size to the bytes really
    // written, and without the resize below the unused rest would be encoded too.
    uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(rgb.data()),
                  static_cast<uLong>(rgb.size()), 6) != Z_OK) {
        return out;
    }
    packed.resize(packed_size);
    const std::string data = base64(packed);
    constexpr std::size_t chunk = 4096;
    // 4096 is a multiple of four, so no base64 group is split between chunks. The image's keys go
    // in the first chunk only, and m=1 announces more until the last.
    for (std::size_t i = 0; i < data.size(); i += chunk) {
        const bool last = i + chunk >= data.size();
        out += "\x1b_G";
        if (i == 0) {
            out += "a=T,f=24,o=z,i=1,q=2,C=1,s=" + std::to_string(f.width) + ",v=" + std::to_string(f.height) +
                   ",c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",";
        }
        out += last ? "m=0;" : "m=1;";
        out.append(data, i, chunk);
        out += "\x1b\\";
    }
    return out;
}

PixelSize picture_pixels(int w, int h) {
    if (w <= 0 || h <= 0) return {};
    // Width decides first, then height if that is too tall: 1000 x 600 gives 1000 x 750, then 800
    // x 600.
    int pw = std::min(w, 1280), ph = pw * 3 / 4;
    if (ph > h || ph > 960) {
        ph = std::min(h, 960);
        pw = ph * 4 / 3;
    }
    return {pw, ph};
}

}  // namespace console::term
