// The slot table: where every picture of the menu program lives and where it
// is shown. The menu program and the picture tool both read it; nothing here
// is written twice.
//
// Offsets are byte offsets of a picture's marker word in its bank file;
// heights are in lines, widths in bytes (4 pixels a byte); x is the byte
// column and y the screen line of the top-left corner on the 320x200 screen.
#pragma once

#include <span>
#include <string_view>

namespace pictures {

inline constexpr int packed_store_size = 32000;    // bytes of a picture file in memory
inline constexpr int animation_store_size = 4000;  // bytes of an animation bank in memory
inline constexpr int window_buffer_size = 12000;   // unpacked bytes of one window picture
inline constexpr int row_index_size = 2000;        // most rows a strip may have
inline constexpr int block_size = 8;               // picture files are read in 8-byte blocks

// The graphics-memory offset of byte column x on line y (even line of its pair).
constexpr int screen_offset(int x, int y) { return (y / 2) * 80 + x; }

struct BankPicture {
    int number;             // picture number inside its bank, from 1
    int offset;             // offset of the marker word in the bank
    int height;             // lines
    int width;              // bytes per line
    int x;                  // byte column of the first place it is drawn
    int y;                  // screen line of the first place it is drawn
    std::string_view role;  // what it is, for the picture tool's reports
};

struct Bank {
    std::string_view name;  // picture set name; the file is name + ".PAC"
    int blocks;             // blocks 0 to blocks - 1 are loaded
    bool animation;         // loaded into animation_store instead of packed_store
    int reserved;           // a byte kept for another use, -1 for none
    std::string_view reserved_use;
    std::span<const BankPicture> pictures;  // in ascending offset order
};

struct StripWindow {
    std::string_view name;  // picture set name: name + ".IDX" and name + ".PAC"
    int x;                  // byte column of the window's left edge
    int y;                  // screen line of the window's top
    int height;             // lines
};

struct ScreenPicture {
    std::string_view name;  // name + ".PAK"
};

// The return marker: the menu program keeps it in "main.pac".
inline constexpr int return_marker_offset = 7776;

// Title bank. Pictures 6 and 8 are drawn at byte column 60 (screen offset 3580).
inline constexpr BankPicture main_pictures[] = {
    {1, 0, 64, 12, 0, 0, "two 32-line frames"}, {2, 572, 72, 80, 0, 8, "bands wiped in by column"},
    {3, 2148, 6, 28, 0, 50, "drawn at once"},   {4, 2296, 178, 20, 48, 0, "random dissolve"},
    {5, 5148, 36, 20, 58, 48, "drawn upwards"}, {6, 5708, 48, 16, 60, 88, "drawn at once"},
    {7, 6212, 80, 32, 0, 78, "diagonal wipe"},  {8, 7560, 32, 8, 60, 88, "drawn over picture 6"},
};

// Joke intro banks: banner at offset 0, then a picture drawn at once and one
// revealed over it, both at byte column 0, line 24.
inline constexpr BankPicture idiotlod_pictures[] = {
    {1, 0, 18, 80, 0, 0, "banner"},
    {2, 520, 120, 28, 0, 24, "drawn at once"},
    {3, 3812, 132, 28, 0, 24, "revealed"},
};
inline constexpr BankPicture junklod_pictures[] = {
    {1, 0, 18, 80, 0, 0, "banner"},
    {2, 532, 86, 20, 0, 24, "drawn at once"},
    {3, 2228, 86, 20, 0, 24, "revealed"},
};
inline constexpr BankPicture rannlod_pictures[] = {
    {1, 0, 18, 80, 0, 0, "banner"},
    {2, 940, 74, 28, 0, 24, "drawn at once"},
    {3, 2784, 92, 28, 0, 24, "revealed"},
};
inline constexpr BankPicture fakelod_pictures[] = {
    {1, 0, 18, 80, 0, 0, "banner"},
};

// Animation banks.
inline constexpr BankPicture chipdip_pictures[] = {
    {1, 0, 38, 28, 0, 162, "background"},
    {2, 676, 48, 8, 7, 114, "sinking picture"},
};
inline constexpr BankPicture swallow_pictures[] = {
    {1, 0, 32, 16, 2, 130, "frame 1"},
    {2, 368, 32, 16, 2, 130, "frame 2"},
    {3, 744, 32, 16, 2, 130, "frame 3"},
    {4, 1116, 32, 16, 2, 130, "frame 4"},
    {5, 1496, 32, 16, 2, 130, "frame 5"},
    {6, 1884, 32, 16, 2, 130, "frame 6"},
    {7, 2260, 32, 16, 2, 130, "frame 7"},
    {8, 2612, 32, 16, 2, 130, "frame 8"},
    {9, 2968, 20, 24, 55, 112, "gliding picture"},
};

inline constexpr Bank banks[] = {
    {"main", 973, false, return_marker_offset, "the return marker", main_pictures},
    {"idiotlod", 911, false, -1, "", idiotlod_pictures},
    {"junklod", 490, false, -1, "", junklod_pictures},
    {"rannlod", 624, false, -1, "", rannlod_pictures},
    {"fakelod", 911, false, -1, "", fakelod_pictures},
    {"chipdip", 122, true, -1, "", chipdip_pictures},
    {"swallow", 405, true, -1, "", swallow_pictures},
};

inline constexpr StripWindow strips[] = {
    {"FOOLMENU", 0, 112, 76},  {"idiot", 25, 30, 120},   {"junkmail", 25, 30, 120},
    {"ranndumb", 28, 30, 120}, {"fakecred", 0, 30, 120},
};

inline constexpr ScreenPicture screens[] = {
    {"menu"},
};

constexpr bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return true;
}

// The bank, strip or screen of a name (case ignored), or nullptr.
constexpr const Bank* find_bank(std::string_view name) {
    for (const Bank& b : banks)
        if (same_name(b.name, name)) return &b;
    return nullptr;
}
constexpr const StripWindow* find_strip(std::string_view name) {
    for (const StripWindow& s : strips)
        if (same_name(s.name, name)) return &s;
    return nullptr;
}
constexpr const ScreenPicture* find_screen(std::string_view name) {
    for (const ScreenPicture& s : screens)
        if (same_name(s.name, name)) return &s;
    return nullptr;
}
constexpr const BankPicture* find_picture(const Bank& bank, int number) {
    for (const BankPicture& p : bank.pictures)
        if (p.number == number) return &p;
    return nullptr;
}

// Bytes the bank's loaded blocks hold, and the most its store can take.
constexpr int bank_bytes(const Bank& bank) { return bank.blocks * block_size; }
constexpr int store_bytes(const Bank& bank) { return bank.animation ? animation_store_size : packed_store_size; }

// Unpacked size of a bank picture: one leading byte, then the rows.
constexpr int unpacked_bytes(const BankPicture& p) { return p.height * p.width + 1; }

// The room a picture's packed bytes may fill: from its offset to the next
// picture, the reserved byte or the end of the loaded blocks, whichever comes first.
constexpr int room(const Bank& bank, const BankPicture& p) {
    int end = bank_bytes(bank);
    for (const BankPicture& q : bank.pictures)
        if (q.offset > p.offset && q.offset < end) end = q.offset;
    if (bank.reserved > p.offset && bank.reserved < end) end = bank.reserved;
    return end - p.offset;
}

// The table's own consistency, checked by the compiler.
constexpr bool table_is_sound() {
    for (const Bank& b : banks) {
        if (b.blocks < 1 || bank_bytes(b) > store_bytes(b)) return false;
        if (b.reserved >= bank_bytes(b)) return false;
        int last_offset = -1;
        int number = 0;
        for (const BankPicture& p : b.pictures) {
            if (p.number != ++number) return false;
            if (p.offset <= last_offset) return false;
            last_offset = p.offset;
            if (p.offset == b.reserved) return false;
            if (room(b, p) < 3) return false;  // a marker word and one token at least
            if (unpacked_bytes(p) > window_buffer_size) return false;
            if (p.height < 1 || p.width < 1 || p.x < 0 || p.x + p.width > 80) return false;
            if (p.y < 0 || p.y + p.height > 200) return false;
        }
    }
    for (const StripWindow& s : strips) {
        if (s.x < 0 || s.x >= 80 || s.y < 0 || s.y + s.height > 200) return false;
        if (s.height + 6 > row_index_size) return false;
    }
    return true;
}
static_assert(table_is_sound());
static_assert(screen_offset(main_pictures[5].x, main_pictures[5].y) == 3580);
static_assert(screen_offset(main_pictures[7].x, main_pictures[7].y) == 3580);
static_assert(return_marker_offset / block_size < 973, "the return marker lies in the loaded title blocks");

}  // namespace pictures
