// Fuzz entry for the files the host reads back: the window's settings file
// and the user disk's list of copies. What the settings reader accepts keeps
// to its bounds, reads back the same once written, and once edited reads
// back with the edit; a refusal is one line with no control byte and keeps
// the file from edits; the list reads back the same once written.
#include "settings.h"
#include "user_disk.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// A folder of this process's own for the files, removed at its end.
struct Scratch {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zorblatt-settings-fuzz-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(dir); }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const std::filesystem::path& scratch() {
    static const Scratch s;
    return s.dir;
}

// The changes a window makes, drawn from the text itself so that every
// input is edited some way.
console::Settings changes_for(std::string_view text) {
    std::size_t h = std::hash<std::string_view>{}(text);
    auto draw = [&](std::size_t n) {
        const std::size_t v = h % n;
        h /= n;
        return v;
    };
    console::Settings c;
    if (draw(2)) c.scale = static_cast<int>(1 + draw(16));
    if (draw(2)) c.fullscreen = draw(2) == 1;
    if (draw(2)) c.scaling = std::vector<std::string>{"sharp", "integer", "nearest"}[draw(3)];
    if (draw(2)) c.mute = draw(2) == 1;
    if (draw(2) || c == console::Settings{}) c.volume = static_cast<int>(draw(101));
    return c;
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void settings_file(std::string_view text) {
    const auto file = scratch() / "settings.ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    console::SettingsFile f(file);
    for (const char c : f.error()) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    const console::Settings changes = changes_for(text);
    if (!f.error().empty()) {
        // Refused: nothing used, and a change is refused with the file kept.
        check(f.settings() == console::Settings{});
        check(!f.save_changes(changes).empty());
        check(contents(file) == text);
        return;
    }
    const console::Settings s = f.settings();
    check(!s.scale || (*s.scale >= 1 && *s.scale <= 16));
    check(!s.volume || (*s.volume >= 0 && *s.volume <= 100));
    check(!s.scaling || *s.scaling == "sharp" || *s.scaling == "integer" || *s.scaling == "nearest");
    const auto again = scratch() / "again.ini";
    console::SettingsFile written(again);
    check(written.save(s).empty());
    const console::SettingsFile back(again);
    check(back.error().empty() && back.settings() == s);
    // What the editor writes the reader reads back: the changes set, the
    // rest of the settings as they were.
    console::SettingsFile changed(file);
    check(changed.save_changes(changes).empty());
    const console::SettingsFile reread(file);
    check(reread.error().empty() && reread.settings() == console::overlaid(s, changes));
}

void copied_list(std::string_view text) {
    bool garbage = false;
    const auto copied = console::parse_copied_list(text, garbage);
    for (const auto& [name, c] : copied) check(!name.empty() && name.find('\n') == std::string::npos);
    bool again_garbage = true;
    check(console::parse_copied_list(console::copied_list_text(copied), again_garbage) == copied);
    check(!again_garbage);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    settings_file(text);
    copied_list(text);
    return 0;
}
