// Small picture files for the menu program's tests, written into a fresh
// temporary folder, and helpers to run the program on them and read back
// what it shows.
#pragma once

#include "menu.h"

#include <console_testing>
#include <temp_folder.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// The temporary folder the program runs in; its files read back as bytes.
struct Folder : test_support::TempFolder {
    Folder() : TempFolder("menu") {}
    Bytes read(std::string_view name) const;
    std::string text(std::string_view name) const { return TempFolder::read(name); }
};

// Bank pictures: row r of a picture is tone(p) + r in every byte but one,
// at column (3r + 1) mod width, which has bit 7 flipped (so a byte column
// out of place shows). A picture whose packed form would not fit its slot
// has plain rows.
std::uint8_t tone(const pictures::BankPicture& p);
bool detailed(const pictures::Bank& bank, const pictures::BankPicture& p);
std::uint8_t picture_byte(const pictures::Bank& bank, const pictures::BankPicture& p, int row, int col);
// The bank file: every picture packed at its offset, as long as its loaded
// blocks; the reserved byte (the return marker of "main") set to `reserved`.
Bytes bank_file(const pictures::Bank& bank, std::uint8_t reserved = 0);

// A full-screen picture: line y is all (tone + y) & 255.
Bytes screen_file(std::uint8_t tone);
std::uint8_t screen_byte(std::uint8_t tone, int line);

// A strip: row r starts with the bytes tag, r & 255, r >> 8; the rest of it
// is tag.
struct Strip {
    Bytes pac;
    Bytes idx;
};
Strip strip_files(int rows, int width, std::uint8_t tag);
void write_strip(const Folder& f, const std::string& name, int rows, int width, std::uint8_t tag);

// Tags and sizes of the fixture strips.
inline constexpr std::uint8_t menu_tag = 0x11;
inline constexpr int menu_rows = 300;  // last_top_row 224
inline constexpr std::uint8_t idiot_tag = 0x21, junkmail_tag = 0x22, ranndumb_tag = 0x23, fakecred_tag = 0x24;
inline constexpr int junkmail_rows = 700;  // last_top_row 580
inline constexpr int ranndumb_rows = 400;  // last_top_row 280
inline constexpr int joke_rows = 200;      // idiot and fakecred: last_top_row 80
inline constexpr std::uint8_t menu_screen_tone = 0x40;

// Every file the menu program reads, with the return marker set to marker.
void write_all(const Folder& f, std::uint8_t marker = 0);

// The byte at line y, byte column x of graphics memory.
int video_byte(const console::Snapshot& s, int x, int y);

// The strip row shown on a window's top line at byte column x, line y:
// its tag and row number.
struct ShownRow {
    int tag = -1;
    int row = -1;
    bool operator==(const ShownRow&) const = default;
};
ShownRow shown_row(const console::Snapshot& s, int x, int y);
ShownRow menu_row(const console::Snapshot& s);         // the menu window
ShownRow joke_row(const console::Snapshot& s, int x);  // a joke strip's window

// Runs the menu program in folder f with a key script; prepare, if given,
// sees the program before it runs (to set its hooks).
console::testing::RunResult run_menu(const Folder& f, const std::string& keys,
                                     const std::function<void(Zorblatt&)>& prepare = {});

// A log of the title, the joke intros and the strip specials: one line for
// every window copy (the unpack and copy settings it used, as copy_line
// writes them) and every pause (pause_line), and "tones N" where N tones
// have sounded since the line before. recording(log) sets the hooks; the
// logs are checked against their recordings in recorded/.
std::function<void(Zorblatt&)> recording(std::vector<std::string>& log);
std::string copy_line(bool animation_store, int marker_offset, int token_offset, int target_count, int source_offset,
                      int bytes_per_line, int source_skip, int line_pairs, int screen_offset);
std::string pause_line(long delay_loop_count);
std::string integer_count_line(long steps);

// The trace lines that start with prefix.
std::vector<std::string> trace_lines(const console::testing::RunResult& r, const std::string& prefix);

}  // namespace fixtures
