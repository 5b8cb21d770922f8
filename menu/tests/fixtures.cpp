/*
 * Builds a full set of data files with computable pixels, runs the menu program on them, and turns
 * what it showed or did into values a test can compare. Pictures and strips are generated
 * unpacked, packed, and written to a folder; the program then runs in that folder with given keys.
 * Pixel values encode the picture or strip and the row, so a few bytes of a screen snapshot tell
 * what is on display. The formulas used for writing and for expecting must therefore stay in step.
 */
#include "fixtures.h"

#include "picture_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace fixtures {

// Converts through unsigned bytes, so values from 0x80 up compare as 128 to 255 and not as
// negative characters.
Bytes Folder::read(std::string_view name) const {
    const std::string bytes = TempFolder::read(name);
    return Bytes(bytes.begin(), bytes.end());
}

namespace {

// Each row has one value, which packs into few runs. With detail, one byte per row has its top bit
// flipped, and its column moves three to the right each row, so a shifted or swapped row is
// noticed. The price is a larger packed size.
Bytes picture_data(const pictures::BankPicture& p, bool detail) {
    // Byte 0 is the leading byte before the pixels and stays 0; row r starts at 1 + r * width.
    Bytes data(static_cast<std::size_t>(pictures::unpacked_bytes(p)), 0);
    for (int r = 0; r < p.height; ++r) {
        for (int c = 0; c < p.width; ++c) {
            auto v = static_cast<std::uint8_t>(tone(p) + r);
            if (detail && c == (3 * r + 1) % p.width) v ^= 0x80;
            data[static_cast<std::size_t>(1 + r * p.width + c)] = v;
        }
    }
    return data;
}

// Low byte first, as in the index files: 300 is written as 2C 01.
void put_word(Bytes& b, int w) {
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
    b.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
}

}  // namespace

// Tones are 24 apart and wrap at 256: picture 1 has 27, picture 2 has 51. As the row is added to
// the tone, row 24 of picture 1 equals row 0 of picture 2, so compare bytes at a known row.
std::uint8_t tone(const pictures::BankPicture& p) { return static_cast<std::uint8_t>(0x18 * p.number + 3); }

// Tells whether the detailed version of a picture fits its room in the bank. The answer is cached
// by bank name and number, because picture_byte asks for each pixel and would otherwise pack the
// picture every time.
bool detailed(const pictures::Bank& bank, const pictures::BankPicture& p) {
    static std::map<std::pair<std::string, int>, bool> known;
    const auto key = std::make_pair(std::string(bank.name), p.number);
    const auto it = known.find(key);
    if (it != known.end()) return it->second;
    return known[key] = pictures::packed_size(picture_data(p, true)) <= pictures::room(bank, p);
}

// Repeats the formula of picture_data for one pixel, so a change there is needed here too. For a
// detailed picture 6, 16 bytes wide, row 0 is 147 everywhere except column 1, which is 147 ^ 0x80
// = 19.
std::uint8_t picture_byte(const pictures::Bank& bank, const pictures::BankPicture& p, int row, int col) {
    auto v = static_cast<std::uint8_t>(tone(p) + row);
    if (detailed(bank, p) && col == (3 * row + 1) % p.width) v ^= 0x80;
    return v;
}

Bytes bank_file(const pictures::Bank& bank, std::uint8_t reserved) {
    Bytes file(static_cast<std::size_t>(pictures::bank_bytes(bank)), 0);
    for (const pictures::BankPicture& p : bank.pictures) {
        const pictures::Packed packed = pictures::pack(picture_data(p, detailed(bank, p)));
        // Even the plain version might be too large. Throwing here stops a picture from
        // overwriting the start of the next one, which would surface later as a puzzling pixel
        // error.
        if (static_cast<long>(packed.bytes.size()) > pictures::room(bank, p))
            throw std::runtime_error("fixture picture does not fit its slot");
        std::copy(packed.bytes.begin(), packed.bytes.end(), file.begin() + p.offset);
    }
    // A negative offset means the bank has no reserved byte. It is written last, over whatever the
    // picture loop left there.
    if (bank.reserved >= 0) file[static_cast<std::size_t>(bank.reserved)] = reserved;
    return file;
}

std::uint8_t screen_byte(std::uint8_t tone_value, int line) { return static_cast<std::uint8_t>(tone_value + line); }

// Lines are in plain top to bottom order with no leading byte, unlike window pictures;
// interleaving happens when the screen is unpacked.
Bytes screen_file(std::uint8_t tone_value) {
    Bytes data;
    for (int y = 0; y < 200; ++y) data.insert(data.end(), 80, screen_byte(tone_value, y));
    return pictures::pack(data).bytes;
}

// Each row is filled with the tag, and bytes 1 and 2 hold the row number, low byte first: row 300
// has 2C 01. The width must be at least 3 for these to stay inside the row. shown_row reads the
// same three bytes back.
Strip strip_files(int rows, int width, std::uint8_t tag) {
    Bytes data(static_cast<std::size_t>(1 + rows * width), tag);
    data[0] = 0;
    std::vector<long> starts;
    for (int r = 0; r < rows; ++r) {
        const std::size_t at = static_cast<std::size_t>(1 + r * width);
        data[at + 1] = static_cast<std::uint8_t>(r & 0xFF);
        data[at + 2] = static_cast<std::uint8_t>(r >> 8);
        starts.push_back(static_cast<long>(r) * width);  // the byte before row r
    }
    const pictures::Packed packed = pictures::pack(data, starts);
    Strip s;
    s.pac = packed.bytes;
    put_word(s.idx, rows);
    put_word(s.idx, width);
    put_word(s.idx, static_cast<int>((s.pac.size() + 3) / 4));
    for (const long o : packed.start_offsets) put_word(s.idx, static_cast<int>(o));
    return s;
}

void write_strip(const Folder& f, const std::string& name, int rows, int width, std::uint8_t tag) {
    const Strip s = strip_files(rows, width, tag);
    f.write(name + ".PAC", s.pac);
    f.write(name + ".IDX", s.idx);
}

// marker goes into the reserved byte of those banks that have one. The strip widths 16 and 8 are
// multiples of 4.
void write_all(const Folder& f, std::uint8_t marker) {
    for (const pictures::Bank& bank : pictures::banks) {
        f.write(std::string(bank.name) + ".PAC", bank_file(bank, marker));
    }
    f.write("menu.PAK", screen_file(menu_screen_tone));
    write_strip(f, "FOOLMENU", menu_rows, 16, menu_tag);
    write_strip(f, "idiot", joke_rows, 8, idiot_tag);
    write_strip(f, "junkmail", junkmail_rows, 8, junkmail_tag);
    write_strip(f, "ranndumb", ranndumb_rows, 8, ranndumb_tag);
    write_strip(f, "fakecred", joke_rows, 8, fakecred_tag);
}

int video_byte(const console::Snapshot& s, int x, int y) {
    return s.video[static_cast<std::size_t>((y & 1) * 8192 + (y / 2) * 80 + x)];
}

// Returns the tag and the row number as strip_files stored them. x and y must be the window's top
// left corner, or the three bytes belong to another place in the row.
ShownRow shown_row(const console::Snapshot& s, int x, int y) {
    return {video_byte(s, x, y), video_byte(s, x + 1, y) | video_byte(s, x + 2, y) << 8};
}

ShownRow menu_row(const console::Snapshot& s) { return shown_row(s, 0, 112); }
ShownRow joke_row(const console::Snapshot& s, int x) { return shown_row(s, x, 30); }

console::testing::RunResult run_menu(const Folder& f, const std::string& keys,
                                     const std::function<void(Zorblatt&)>& prepare) {
    // The program is built inside the callback, where the console exists. prepare runs after
    // construction and before run(), so hooks set there see the very first step.
    return console::testing::run_program(
        [&prepare](console::Console& con) {
            Zorblatt program{con};
            if (prepare) prepare(program);
            program.run();
        },
        {.keys = keys, .directory = f.path(), .program_name = "zorblatt"});
}

std::vector<std::string> trace_lines(const console::testing::RunResult& r, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : r.trace)
        if (line.starts_with(prefix)) out.push_back(line);
    return out;
}

std::string copy_line(bool animation_store, int marker_offset, int token_offset, int target_count, int source_offset,
                      int bytes_per_line, int source_skip, int line_pairs, int screen_offset) {
    return std::string(animation_store ? "animation" : "packed") + " " + std::to_string(marker_offset) + " " +
           std::to_string(token_offset) + " " + std::to_string(target_count) + " / " + std::to_string(source_offset) +
           " " + std::to_string(bytes_per_line) + " " + std::to_string(source_skip) + " " + std::to_string(line_pairs) +
           " " + std::to_string(screen_offset);
}

std::string pause_line(long delay_loop_count) { return "delay_loop " + std::to_string(delay_loop_count); }
std::string integer_count_line(long steps) { return "integer count " + std::to_string(steps); }

// The returned function installs hooks that append to log by reference, so log must outlive the
// program run.
std::function<void(Zorblatt&)> recording(std::vector<std::string>& log) {
    return [&log](Zorblatt& z) {
        // The count is shared because both hooks hold their own copy of note_tones. Separate
        // counters would report the same tones twice.
        auto tones = std::make_shared<std::size_t>(0);
        // Logs how many tone lines the trace gained since the last hook: a count going from 3 to 5
        // adds "tones 2", and no gain adds nothing. Both hooks call it first, so tones appear
        // ahead of the step or pause that followed them. Tones after the last hook are not logged.
        const auto note_tones = [&log, tones, zp = &z] {
            std::size_t now = 0;
            for (const std::string& line : zp->con.trace())
                if (line.starts_with("tone")) ++now;
            if (now != *tones) log.push_back("tones " + std::to_string(now - *tones));
            *tones = now;
        };
        // The step's name is ignored; what counts is the state of the engine's settings at that
        // moment.
        z.on_step = [&log, note_tones, zp = &z](std::string_view) {
            note_tones();
            const pictures::UnpackSettings& u = zp->engine.unpack_settings;
            const pictures::CopySettings& c = zp->engine.copy_settings;
            log.push_back(copy_line(u.source == pictures::SourceStore::animation_store, u.marker_offset, u.token_offset,
                                    u.target_count, c.source_offset, c.bytes_per_line, c.source_skip, c.line_pairs,
                                    c.screen_offset));
        };
        z.on_pause = [&log, note_tones](std::string_view kind, long steps) {
            note_tones();
            log.push_back(kind == "delay_loop" ? pause_line(steps) : integer_count_line(steps));
        };
    };
}

}  // namespace fixtures
