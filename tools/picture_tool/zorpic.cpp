/*
 * Runs the picture tool's commands, which convert between four-colour PNGs and the packed files of
 * the menu program. The entry point hands the arguments to a dispatcher that picks a command by
 * its name and argument count. Encoders check the picture against the slot table, put four pixels
 * in a byte, pack, report the size and write only when everything fits. Decoders go the other way;
 * when the packed data is faulty they report it, still write the picture and return 1. A thrown
 * Failure ends a command early and becomes a message with status 1.
 */
#include "zorpic.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "picture_code.h"
#include "slots.h"

namespace zorpic {

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
using pictures::Packed;

// 200 lines of 80 bytes, at 4 pixels a byte.
constexpr int screen_bytes = 16000;

const char* const usage_text =
    "usage:\n"
    "  zorpic encode-screen PICTURE.png OUT.PAK\n"
    "  zorpic encode-bank BANK FOLDER OUT.PAC      (FOLDER holds 1.png, 2.png, ... by picture number)\n"
    "  zorpic encode-strip STRIP PICTURE.png OUT.IDX OUT.PAC\n"
    "  zorpic decode-screen FILE.PAK OUT.png\n"
    "  zorpic decode-picture FILE.PAC OFFSET HEIGHT WIDTH OUT.png   (WIDTH in bytes of 4 pixels)\n"
    "  zorpic decode-slot FILE.PAC BANK NUMBER OUT.png\n"
    "  zorpic decode-strip FILE.IDX FILE.PAC OUT.png\n"
    "  zorpic slots\n";

// A command's failure: the message for standard error.
struct Failure {
    std::string message;
};

// No value means the file could not be opened. An empty file gives an empty vector instead, and
// the callers deal with its length.
std::optional<Bytes> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check after it also catches a write that fails only at
    // the end, as on a full disk.
    o.close();
    if (!o) throw Failure{path + ": cannot write the file"};
}

Bytes must_read(const std::string& path) {
    std::optional<Bytes> b = read_file(path);
    if (!b) throw Failure{path + ": cannot read the file"};
    return *b;
}

Image must_read_png(const std::string& path) {
    ReadResult r = read_indexed_png(path);
    if (!r.error.empty()) throw Failure{r.error};
    return r.image;
}

void must_write_png(const std::string& path, const Image& image) {
    const std::string e = write_indexed_png(path, image);
    if (!e.empty()) throw Failure{e};
}

int number_arg(const std::string& text, const char* what, int lo, int hi) {
    int v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number: "12x" stops before the end, " 12" and "+12" do not parse,
    // and a value too large for int sets the error code. Both bounds are allowed values.
    if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi) {
        throw Failure{std::string(what) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                      ", not \"" + text + "\""};
    }
    return v;
}

// The match must be exact, since nothing here scales or crops a picture.
void require_size(const Image& image, const std::string& path, int width_px, int height) {
    if (image.width != width_px || image.height != height) {
        throw Failure{path + ": the picture is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                      " pixels; its slot needs " + std::to_string(width_px) + " x " + std::to_string(height)};
    }
}

std::string bank_names() {
    std::string s;
    for (const pictures::Bank& b : pictures::banks) s += (s.empty() ? "" : ", ") + std::string(b.name);
    return s;
}
std::string strip_names() {
    std::string s;
    for (const pictures::StripWindow& w : pictures::strips) s += (s.empty() ? "" : ", ") + std::string(w.name);
    return s;
}

const pictures::Bank& must_find_bank(const std::string& name) {
    const pictures::Bank* b = pictures::find_bank(name);
    // Lists the known banks, so a mistyped name can be corrected from the message alone.
    if (!b) throw Failure{"no bank \"" + name + "\" in the slot table; banks: " + bank_names()};
    return *b;
}

// Reports problems a reader met; true when there were any.
bool report_unpack(const pictures::Unpacked& u, long count, const std::string& what, std::ostream& err) {
    bool bad = false;
    if (u.ended_early) {
        // The last token tells how far the output got: one at position 10 with count 5 means 15
        // bytes were made. The minimum keeps a run that passes the end from reporting more than
        // was asked for.
        const long made = u.tokens.empty() ? 0 : std::min(count, u.tokens.back().position + u.tokens.back().count);
        err << "zorpic: " << what << ": the stream ends after " << (u.truncated_token ? "a cut-off token, " : "")
            << made << " of " << count << " bytes; the rest is drawn black\n";
        bad = true;
    }
    // A last run longer than the picture needs also counts as a problem, although all the
    // picture's bytes are there.
    if (u.carried > 0) {
        err << "zorpic: " << what << ": the last run carries " << u.carried << " bytes past the picture's end\n";
        bad = true;
    }
    return bad;
}

// ---------------------------------------------------------------- encoders

int encode_screen(const std::string& png, const std::string& out_path, std::ostream& out) {
    const Image image = must_read_png(png);
    require_size(image, png, 320, 200);
    const Bytes lines = pixels_to_bytes(image);
    const Packed p = pictures::pack(lines);
    const long size = static_cast<long>(p.bytes.size());
    // Printed before the limit is tested, so the user sees the size of a refused picture too.
    out << fs::path(out_path).filename().string() << ": " << size << " of " << pictures::packed_store_size
        << " bytes\n";
    if (size > pictures::packed_store_size) {
        throw Failure{png + " packs to " + std::to_string(size) + " bytes; a screen picture may have at most " +
                      std::to_string(pictures::packed_store_size)};
    }
    write_file(out_path, p.bytes);
    return 0;
}

// The bytes of a bank picture: one leading byte that is never shown, then the
// rows. The leading byte repeats the first picture byte so that it joins the first run.
Bytes with_leading_byte(const Bytes& rows) {
    Bytes b;
    b.reserve(rows.size() + 1);
    // An empty picture has no first byte to repeat and gets 0.
    b.push_back(rows.empty() ? 0 : rows[0]);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

int encode_bank(const std::string& bank_name, const std::string& folder, const std::string& out_path, std::ostream& out,
                std::ostream& err) {
    const pictures::Bank& bank = must_find_bank(bank_name);
    // Starts as zeros at full size, so the gaps between pictures are 0 and each picture can be
    // copied straight to its offset.
    Bytes file(static_cast<std::size_t>(pictures::bank_bytes(bank)), 0);
    bool refused = false;
    for (const pictures::BankPicture& pic : bank.pictures) {
        const std::string png = (fs::path(folder) / (std::to_string(pic.number) + ".png")).string();
        // A missing or wrongly sized picture ends the command here, while one that packs too large
        // is only noted, so that a single run reports the room of every picture.
        const Image image = must_read_png(png);
        require_size(image, png, pic.width * 4, pic.height);
        const Packed p = pictures::pack(with_leading_byte(pixels_to_bytes(image)));
        const int room = pictures::room(bank, pic);
        const long size = static_cast<long>(p.bytes.size());
        out << bank.name << " picture " << pic.number << " (" << pic.role << ", " << pic.height << " x " << pic.width
            << " at offset " << pic.offset << "): " << size << " of " << room << " bytes\n";
        if (size <= room) {
            // The copy stays inside the picture's slot because the size was just compared with its
            // room.
            std::copy(p.bytes.begin(), p.bytes.end(), file.begin() + pic.offset);
            continue;
        }
        refused = true;
        const long end = pic.offset + size;
        // Chooses the message: it names the reserved byte only when the packed picture would reach
        // it. At offset 7560 with 230 bytes the end is 7790, which covers byte 7776. A negative
        // value means the bank reserves nothing, and then the plain message is used.
        if (bank.reserved >= pic.offset && bank.reserved < end) {
            err << "zorpic: " << png << " packs to " << size << " bytes and would cover byte " << bank.reserved
                << ", kept for " << bank.reserved_use << "; its slot leaves " << room << "\n";
        } else {
            err << "zorpic: " << png << " packs to " << size << " bytes; its slot leaves " << room << "\n";
        }
    }
    // Thrown only after the loop, so no file is written if even one picture is too large.
    if (refused) throw Failure{bank_name + ": not written; simplify the pictures above"};
    if (bank.reserved >= 0) file[static_cast<std::size_t>(bank.reserved)] = 0;
    write_file(out_path, file);
    return 0;
}

// Appends the low 16 bits, low byte first: 300 becomes 0x2C, 0x01.
void put_word(Bytes& b, long w) {
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
    b.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
}

int encode_strip(const std::string& strip_name, const std::string& png, const std::string& idx_path,
                 const std::string& pac_path, std::ostream& out) {
    const pictures::StripWindow* window = pictures::find_strip(strip_name);
    if (!window) throw Failure{"no strip \"" + strip_name + "\" in the slot table; strips: " + strip_names()};
    const Image image = must_read_png(png);
    if (image.width % 4 != 0) {
        throw Failure{png + ": the width, " + std::to_string(image.width) + " pixels, is not a multiple of 4"};
    }
    const int width = image.width / 4;
    // Rounds up to a multiple of 4 bytes, so a 50-byte row is shown 52 wide.
    const int shown = (width + 3) / 4 * 4;
    // The rounded width counts, not the picture's own. At byte column 25 a 56-byte row would end
    // at 81 and is refused; the message then offers (80 - 25) / 4 * 4 = 52 bytes, or 208 pixels.
    if (window->x + shown > 80) {
        throw Failure{png + ": " + std::to_string(width) + " bytes wide, shown " + std::to_string(shown) +
                      " wide at byte column " + std::to_string(window->x) + ", passes the right edge; at most " +
                      std::to_string((80 - window->x) / 4 * 4) + " bytes (" +
                      std::to_string((80 - window->x) / 4 * 16) + " pixels)"};
    }
    const int rows = image.height;
    // The lower bound also protects the lookup of row height + 5 further down. A 76-line window
    // takes 82 to 2000 rows.
    if (rows < window->height + 6 || rows > pictures::row_index_size) {
        throw Failure{png + ": " + std::to_string(rows) + " rows; a strip in a " + std::to_string(window->height) +
                      "-line window needs " + std::to_string(window->height + 6) + " to " +
                      std::to_string(pictures::row_index_size)};
    }
    // Rows are stored as wide as they are shown; the extra bytes are black.
    const Bytes picture = pixels_to_bytes(image);
    // One leading byte and then the rows, all zero at first, so the filler at the end of each row
    // stays black.
    Bytes stream(1 + static_cast<std::size_t>(rows) * shown, 0);
    for (int r = 0; r < rows; ++r) {
        std::copy_n(picture.begin() + static_cast<long>(r) * width, width,
                    stream.begin() + 1 + static_cast<long>(r) * shown);
    }
    // Repeats the first picture byte, as in a bank picture, so that it can join the first run.
    stream[0] = stream[1];
    // A token begins at the last byte of every row but the last (row 0: at the leading byte).
    std::vector<long> starts;
    // Row r begins at byte 1 + r * shown, so r * shown is the byte just before it. With rows 52
    // wide, row 2 begins at 105 and its token at 104.
    for (long r = 0; r < rows; ++r) starts.push_back(r * shown);
    const Packed p = pictures::pack(stream, starts);
    const long size = static_cast<long>(p.bytes.size());
    // Turns the packed offset of row height + 5 into a block number, for the report only. The
    // minimum keeps it at or below the last block of the data: for 1000 bytes that is block 124.
    const long first_load =
        std::min((p.start_offsets[static_cast<std::size_t>(window->height + 5)] + 4) / 8, (size + 7) / 8 - 1);
    out << window->name << ": " << rows << " rows of " << width << " bytes (shown " << shown << "): " << size << " of "
        << pictures::packed_store_size << " bytes; first load blocks 0-" << first_load << "\n";
    // This limit also keeps the row offsets small enough for the signed 16-bit words of the index.
    if (size > pictures::packed_store_size) {
        throw Failure{png + " packs to " + std::to_string(size) + " bytes; a strip may have at most " +
                      std::to_string(pictures::packed_store_size)};
    }
    Bytes idx;
    put_word(idx, rows);
    put_word(idx, width);
    // The size is stored in units of 4 bytes, rounded up: 41 bytes give 11.
    put_word(idx, (size + 3) / 4);
    // There is one offset for each requested start, so one for each row, in row order. The decoder
    // finds row r at word 3 + r.
    for (const long o : p.start_offsets) put_word(idx, o);
    // Both files are written only after all the checks, so a refused strip leaves neither behind.
    write_file(idx_path, idx);
    write_file(pac_path, p.bytes);
    return 0;
}

// ---------------------------------------------------------------- decoders

int decode_screen(const std::string& path, const std::string& png, std::ostream& err) {
    Bytes file = must_read(path);
    bool bad = false;
    if (file.size() > static_cast<std::size_t>(pictures::packed_store_size)) {
        err << "zorpic: " << path << ": " << file.size() << " bytes; the menu program reads only the first "
            << pictures::packed_store_size << "\n";
        // Cut to what the menu program would load, so the PNG shows what it would show.
        file.resize(pictures::packed_store_size);
        bad = true;
    }
    const pictures::Unpacked u = pictures::unpack(file, 0, screen_bytes);
    // The report call stands first because || would skip it once bad is already true. The same
    // order is used in decode_strip.
    bad = report_unpack(u, screen_bytes, path, err) || bad;
    must_write_png(png, bytes_to_pixels(u.bytes.data(), 80, 200, 80));
    return bad ? 1 : 0;
}

int decode_picture(const std::string& path, int offset, int height, int width, const std::string& png,
                   std::ostream& err) {
    const Bytes file = must_read(path);
    // The extra byte is the leading one, which is unpacked with the picture and then stepped over
    // when the pixels are made.
    const long count = static_cast<long>(height) * width + 1;
    const pictures::Unpacked u = pictures::unpack(file, offset, count);
    const bool bad = report_unpack(u, count, path + " at offset " + std::to_string(offset), err);
    must_write_png(png, bytes_to_pixels(u.bytes.data() + 1, width, height, width));
    return bad ? 1 : 0;
}

int decode_strip(const std::string& idx_path, const std::string& pac_path, const std::string& png, std::ostream& err) {
    const Bytes idx = must_read(idx_path);
    const Bytes pac = must_read(pac_path);
    const auto word = [&idx](std::size_t i) {
        // Words past the end of the file read as 0. An index that is too short can then still be
        // decoded, and its missing rows are judged by the offset check like any others.
        return 2 * i + 1 < idx.size() ? static_cast<std::int16_t>(idx[2 * i] | idx[2 * i + 1] << 8) : std::int16_t{0};
    };
    if (idx.size() < 6) throw Failure{idx_path + ": too short for a strip index"};
    const int rows = word(0), width = word(1), size_units = word(2);
    // Checked before the row count and width are used to size anything. Words are signed, so a
    // count above 32767 arrives here as a negative number.
    if (rows < 1 || rows > pictures::row_index_size) {
        throw Failure{idx_path + ": row_count " + std::to_string(rows) + " is not 1 to 2000"};
    }
    if (width < 1 || width > 80) throw Failure{idx_path + ": width " + std::to_string(width) + " is not 1 to 80"};
    bool bad = false;
    if (idx.size() < 2 * (3 + static_cast<std::size_t>(rows))) {
        err << "zorpic: " << idx_path << ": " << idx.size() << " bytes; " << rows << " rows need " << 2 * (3 + rows)
            << "\n";
        bad = true;
    }
    // Two size units make an 8-byte block, rounded up: 11 units are 6 blocks, or 48 bytes, enough
    // for 41 bytes of data. Only a size that covers too little is reported.
    const long blocks = (size_units + 1) / 2;
    if (blocks * 8 < static_cast<long>(pac.size())) {
        err << "zorpic: " << idx_path << ": size_units " << size_units << " covers " << blocks * 8 << " bytes of the "
            << pac.size() << "-byte " << pac_path << "\n";
        bad = true;
    }
    const int shown = (width + 3) / 4 * 4;
    const long count = 1 + static_cast<long>(rows) * shown;
    const pictures::Unpacked u = pictures::unpack(pac, 0, count);
    bad = report_unpack(u, count, pac_path, err) || bad;
    // Every row offset must point at the token that makes the byte just before its row.
    int wrong = 0;
    for (int r = 0; r < rows; ++r) {
        // Stored offsets start after the 2-byte marker word, while token offsets count from the
        // start of the file.
        const long offset = 2L + word(3 + static_cast<std::size_t>(r));
        // The binary search needs the tokens in order of rising offset.
        const auto t = std::lower_bound(u.tokens.begin(), u.tokens.end(), offset,
                                        [](const pictures::Token& tok, long o) { return tok.offset < o; });
        // An offset is right only if a token begins exactly there and that token's output starts
        // at the byte before the row. Pointing into the middle of a token, or at another row's
        // token, counts as wrong.
        if (t == u.tokens.end() || t->offset != offset || t->position != static_cast<long>(r) * shown) {
            // Only the first five are printed in full, since one shifted index could fill the
            // screen with up to 2000 lines. The total follows when there are more.
            if (++wrong <= 5) {
                err << "zorpic: " << idx_path << ": row " << r << " offset " << offset - 2
                    << " is not the token that begins at the last byte before the row\n";
            }
        }
    }
    if (wrong > 5) err << "zorpic: " << idx_path << ": " << wrong << " row offsets are wrong in all\n";
    bad = bad || wrong > 0;
    // Reads rows at the shown width but keeps only the picture's own, so for a 50-byte strip the
    // two filler bytes of each row are dropped.
    must_write_png(png, bytes_to_pixels(u.bytes.data() + 1, width, rows, shown));
    return bad ? 1 : 0;
}

void list_slots(std::ostream& out) {
    for (const pictures::ScreenPicture& s : pictures::screens) out << "screen " << s.name << ".PAK\n";
    for (const pictures::Bank& b : pictures::banks) {
        // Blocks count from 0, so the last one is the block count less 1.
        out << "bank " << b.name << ".PAC: blocks 0-" << b.blocks - 1 << (b.animation ? " (animation)" : "");
        if (b.reserved >= 0) out << ", byte " << b.reserved << " kept for " << b.reserved_use;
        out << "\n";
        for (const pictures::BankPicture& p : b.pictures) {
            out << "  " << p.number << ": offset " << p.offset << ", " << p.height << " x " << p.width
                << " bytes, shown at byte column " << p.x << " line " << p.y << ", room " << pictures::room(b, p)
                << " (" << p.role << ")\n";
        }
    }
    for (const pictures::StripWindow& s : pictures::strips) {
        out << "strip " << s.name << ".IDX/.PAC: window at byte column " << s.x << " line " << s.y << ", " << s.height
            << " lines\n";
    }
}

int dispatch(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    // With no arguments the name is empty, matches no command and falls through to the usage text.
    const std::string cmd = a.empty() ? "" : a[0];
    // The count includes the command name, so encode-screen with its two paths needs 3. A known
    // command with the wrong count also gets the usage text.
    const std::size_t n = a.size();
    if (cmd == "encode-screen" && n == 3) return encode_screen(a[1], a[2], out);
    if (cmd == "encode-bank" && n == 4) return encode_bank(a[1], a[2], a[3], out, err);
    if (cmd == "encode-strip" && n == 5) return encode_strip(a[1], a[2], a[3], a[4], out);
    if (cmd == "decode-screen" && n == 3) return decode_screen(a[1], a[2], err);
    if (cmd == "decode-picture" && n == 6) {
        // The numbers are checked while the arguments are prepared, so a bad one is reported
        // before the file is opened.
        return decode_picture(a[1], number_arg(a[2], "OFFSET", 0, pictures::packed_store_size - 2),
                              number_arg(a[3], "HEIGHT", 1, 200), number_arg(a[4], "WIDTH", 1, 80), a[5], err);
    }
    if (cmd == "decode-slot" && n == 5) {
        // The bank comes first because its picture count is the upper limit for NUMBER. The lookup
        // after it relies on the table numbering its pictures from 1 up without gaps.
        const pictures::Bank& bank = must_find_bank(a[2]);
        const int number = number_arg(a[3], "NUMBER", 1, static_cast<int>(bank.pictures.size()));
        const pictures::BankPicture& p = *pictures::find_picture(bank, number);
        return decode_picture(a[1], p.offset, p.height, p.width, a[4], err);
    }
    if (cmd == "decode-strip" && n == 4) return decode_strip(a[1], a[2], a[3], err);
    if (cmd == "slots" && n == 1) {
        list_slots(out);
        return 0;
    }
    err << usage_text;
    // Status 2 sets a wrong command line apart from the 1 of a failed command.
    return 2;
}

}  // namespace

std::vector<std::uint8_t> pixels_to_bytes(const Image& image) {
    // Whole bytes only: columns beyond the last multiple of 4 would be dropped, so the encoders
    // refuse such widths beforehand.
    const int width_bytes = image.width / 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width_bytes) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int b = 0; b < width_bytes; ++b) {
            // The leftmost pixel goes into the top two bits, so the pixels 0, 1, 2, 3 become 0x1B.
            // Values must be 0-3, which the PNG reader ensures, or they would spill into their
            // neighbours.
            const std::uint8_t* px = &image.pixels[static_cast<std::size_t>(y) * image.width + 4 * b];
            out[static_cast<std::size_t>(y) * width_bytes + b] =
                static_cast<std::uint8_t>(px[0] << 6 | px[1] << 4 | px[2] << 2 | px[3]);
        }
    }
    return out;
}

// The reverse of pixels_to_bytes, with a stride that may be larger than the width so that filler
// bytes at the end of a row can be skipped. The caller must supply height rows of stride_bytes
// each.
Image bytes_to_pixels(const std::uint8_t* bytes, int width_bytes, int height, int stride_bytes) {
    Image image;
    image.width = width_bytes * 4;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // For x = 5 this is byte 1 of the row, and the shift is 6 - 2 * 1 = 4, which picks the
            // second pixel from the left.
            const std::uint8_t b = bytes[static_cast<std::size_t>(y) * stride_bytes + x / 4];
            image.pixels[static_cast<std::size_t>(y) * image.width + x] =
                static_cast<std::uint8_t>((b >> (6 - 2 * (x % 4))) & 3);
        }
    }
    return image;
}

// Only Failure is caught here; other exceptions, such as a failed allocation, pass on to the
// caller. Text already written to the streams stays, so a report printed before a refusal is kept.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return dispatch(args, out, err);
    } catch (const Failure& f) {
        err << "zorpic: " << f.message << "\n";
        return 1;
    }
}

}  // namespace zorpic
