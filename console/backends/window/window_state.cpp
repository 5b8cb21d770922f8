#include "window_state.h"

#include <charconv>

namespace console {

std::string format_window_state(const WindowState& s) {
    return std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.width) + "," +
           std::to_string(s.height) + "," + (s.fullscreen ? "1" : "0") + "," + (s.mute ? "1" : "0");
}

std::optional<WindowState> parse_window_state(std::string_view text) {
    // Each field is read into a long long; from_chars refuses what does not
    // fit, and the ranges are checked by comparison alone, so no value can
    // overflow on the way.
    constexpr long long bound[6] = {max_window_place, max_window_place, max_window_size, max_window_size, 1, 1};
    constexpr long long least[6] = {-max_window_place, -max_window_place, 0, 0, 0, 0};
    long long v[6] = {};
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        const std::size_t end = i < 5 ? text.find(',', at) : text.size();
        if (end == std::string_view::npos || end == at) return std::nullopt;
        const char* first = text.data() + at;
        const char* last = text.data() + end;
        auto [p, ec] = std::from_chars(first, last, v[i]);
        if (ec != std::errc() || p != last || v[i] < least[i] || v[i] > bound[i]) return std::nullopt;
        at = end + 1;
    }
    return WindowState{static_cast<int>(v[0]),
                       static_cast<int>(v[1]),
                       static_cast<int>(v[2]),
                       static_cast<int>(v[3]),
                       v[4] == 1,
                       v[5] == 1};
}

}  // namespace console
