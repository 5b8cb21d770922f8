// Fuzz entry for the texts a run reads from its environment besides file
// names: the window state a program started by exec carries over, and the
// file mover's drive mapping. The same bytes go to both readers; what one
// accepts must keep to its bounds and read back the same once written out.
#include "dos/drive_mapping.h"
#include "window_state.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void window_state(std::string_view text) {
    const auto s = console::parse_window_state(text);
    if (!s) return;
    check(s->x >= -console::max_window_place && s->x <= console::max_window_place);
    check(s->y >= -console::max_window_place && s->y <= console::max_window_place);
    check(s->width >= 0 && s->width <= console::max_window_size);
    check(s->height >= 0 && s->height <= console::max_window_size);
    check(console::parse_window_state(console::format_window_state(*s)) == s);
}

void drive_mapping(std::string_view text) {
    const dos::DriveMapping m = dos::parse_drives(text);
    check(m.error.empty() != m.drives.empty());
    if (m.drives.empty()) return;
    std::string written;
    bool seen[26] = {};
    for (const dos::DriveEntry& d : m.drives) {
        check(d.letter >= 'A' && d.letter <= 'Z' && !seen[d.letter - 'A']);
        seen[d.letter - 'A'] = true;
        check(!d.folder.empty() && d.folder[0] == '/');
        check(d.folder.find('\0') == std::string::npos && d.folder.find(';') == std::string::npos);
        written += std::string(written.empty() ? "" : ";") + d.letter + "=" + d.folder;
    }
    const dos::DriveMapping again = dos::parse_drives(written);
    check(again.error.empty() && again.drives.size() == m.drives.size());
    for (std::size_t i = 0; i < m.drives.size(); ++i) {
        check(again.drives[i].letter == m.drives[i].letter && again.drives[i].folder == m.drives[i].folder);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    window_state(text);
    drive_mapping(text);
    return 0;
}
