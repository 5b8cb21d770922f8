// zorart: draws the menu program's pictures and writes them as the indexed
// PNG sources under the assets folder:
//   banks/BANK/N.png   picture N of a bank
//   strips/NAME.png    a strip
//   screens/NAME.png   a full-screen picture
// With a preview folder it also writes every picture enlarged, for looking
// at. It reports each picture's packed size against the room it has.
//
//   zorart ASSETS_FOLDER [PREVIEW_FOLDER]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "art.h"
#include "picture_code.h"
#include "slots.h"

namespace {

namespace fs = std::filesystem;

// Token starts a strip needs: one at the last byte of every row but the last.
std::vector<long> row_starts(int rows, int width_bytes) {
    // Relies on the one byte that check puts ahead of the picture: three rows of 4 bytes then fill
    // positions 1 to 12, and the list is 4 and 8. A single row gives an empty list.
    std::vector<long> s;
    for (int r = 1; r < rows; ++r) s.push_back(static_cast<long>(r) * width_bytes);
    return s;
}

// Checks the picture's size against the slot table; returns false when it
// does not belong there.
bool check(const art::Picture& p, std::string& note) {
    // A byte holds four pixels, so 320 pixels make 80 bytes. The division drops a remainder (322
    // would also give 80), so such widths are refused before wb is used.
    const int wb = p.canvas.w / 4;
    if (p.canvas.w % 4 != 0) {
        note = "width not a multiple of 4 pixels";
        return false;
    }
    // Bank pictures and strips are measured with this one zero byte ahead of them; the screen case
    // takes it off again before packing.
    std::vector<std::uint8_t> data{0};
    const std::vector<std::uint8_t> b = p.canvas.bytes();
    data.insert(data.end(), b.begin(), b.end());
    switch (p.kind) {
        case art::Kind::bank_picture: {
            const pictures::Bank* bank = pictures::find_bank(p.set);
            // An unknown bank gives a null slot as well, so the one test of slot covers both, and
            // the bank can be dereferenced after it.
            const pictures::BankPicture* slot = bank ? pictures::find_picture(*bank, p.number) : nullptr;
            if (!slot || slot->width != wb || slot->height != p.canvas.h) {
                note = "does not match its slot";
                return false;
            }
            const long size = pictures::packed_size(data);
            const int room = pictures::room(*bank, *slot);
            note = std::to_string(size) + " of " + std::to_string(room) + " bytes (" + std::to_string(data.size()) +
                   " unpacked)";
            return size <= room;
        }
        case art::Kind::strip: {
            const pictures::StripWindow* s = pictures::find_strip(p.set);
            // The window's x counts in bytes, as wb does: at x 10 a strip may be at most 70 bytes,
            // or 280 pixels, wide. Both row limits are themselves allowed.
            if (!s || s->x + wb > 80 || p.canvas.h < s->height + 6 || p.canvas.h > pictures::row_index_size) {
                note = "does not fit its window";
                return false;
            }
            const std::vector<long> starts = row_starts(p.canvas.h, wb);
            const long size = pictures::packed_size(data, starts);
            note = std::to_string(p.canvas.h) + " rows, " + std::to_string(wb) + " bytes wide, " +
                   std::to_string(size) + " of " + std::to_string(pictures::packed_store_size) + " bytes";
            return size <= pictures::packed_store_size;
        }
        case art::Kind::screen: {
            if (p.canvas.w != 320 || p.canvas.h != 200) {
                note = "not 320x200";
                return false;
            }
            data.erase(data.begin());
            const long size = pictures::packed_size(data);
            note = std::to_string(size) + " of " + std::to_string(pictures::packed_store_size) + " bytes";
            return size <= pictures::packed_store_size;
        }
    }
    // Reached only with a kind outside the three cases: the picture then counts as not fitting,
    // with an empty note.
    return false;
}

std::string file_of(const art::Picture& p) {
    switch (p.kind) {
        case art::Kind::bank_picture: return "banks/" + p.set + "/" + std::to_string(p.number) + ".png";
        case art::Kind::strip: return "strips/" + p.set + ".png";
        case art::Kind::screen: return "screens/" + p.set + ".png";
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: zorart ASSETS_FOLDER [PREVIEW_FOLDER]\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::vector<art::Picture> all;
    // The order of these makers is the order in which the pictures are reported and written.
    for (auto* make : {art::title_pictures, art::menu_pictures, art::joke_pictures, art::strip_pictures}) {
        std::vector<art::Picture> set = make();
        for (art::Picture& p : set) all.push_back(std::move(p));
    }
    int failures = 0;
    for (const art::Picture& p : all) {
        std::string note;
        const bool ok = check(p, note);
        const std::string file = file_of(p);
        std::printf("%-26s %s%s\n", file.c_str(), note.c_str(), ok ? "" : "  DOES NOT FIT");
        // A misfit is only counted: its picture is still written and the loop goes on, so one run
        // can report several.
        if (!ok) ++failures;
        std::error_code made;
        fs::create_directories((root / file).parent_path(), made);
        // From here on an empty e means success, and each later step runs only while it is still
        // empty.
        std::string e = made ? (root / file).parent_path().string() + ": " + made.message()
                             : art::write_png((root / file).string(), p.canvas);
        // For a folder that already exists create_directories returns false without an error, so
        // the comma drops that result and the error code decides.
        if (e.empty() && argc == 3 && (fs::create_directories(argv[2], made), made))
            e = std::string(argv[2]) + ": " + made.message();
        if (e.empty() && argc == 3) {
            std::string flat = file;
            // The preview folder has no subfolders: banks/BANK/3.png becomes banks-BANK-3.png
            // there.
            for (char& ch : flat)
                if (ch == '/') ch = '-';
            e = art::write_preview((fs::path(argv[2]) / flat).string(), p.canvas, p.canvas.h > 400 ? 1 : 2);
        }
        // Unlike a misfit, a failed write ends the run at once, and the pictures after it are not
        // written.
        if (!e.empty()) {
            std::fprintf(stderr, "zorart: %s\n", e.c_str());
            return 1;
        }
    }
    return failures == 0 ? 0 : 1;
}
