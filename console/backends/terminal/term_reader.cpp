/*
 * Bytes go from read() through add() into bytes_, and take() parses them and keeps only an
 * unfinished end.
 */
#include "term_reader.h"

#include "term_session.h"

namespace console::term {

long InputReader::read(int fd, std::size_t most) {
    if (ended_) return -1;
    std::string got;
    const long n = read_now(fd, got, most);
    if (n < 0) {
        ended_ = true;
        return -1;
    }
    // Reading nothing leaves last_byte_ alone, so the escape timeout keeps running.
    if (n > 0) add(got, Clock::now());
    return n;
}

void InputReader::add(std::string_view bytes, Clock::time_point at) {
    if (bytes.empty()) return;
    last_byte_ = at;
    if (!text_lines_) {
        bytes_ += bytes;
        return;
    }
    for (const char c : bytes) {
        // after_cr_ outlives the call, so a pair split between two reads is still one Enter:
        // "a\r\nb\n" becomes "a\rb\r".
        if (c == '\n' && after_cr_) {
            after_cr_ = false;
            continue;
        }
        after_cr_ = c == '\r';
        bytes_ += c == '\n' ? '\r' : c;
    }
}

std::vector<InputEvent> InputReader::take(Clock::time_point now) {
    if (bytes_.empty()) return {};
    ParsedInput parsed = parse_input(bytes_, ended_ || now >= flush_at());
    bytes_.erase(0, parsed.used);
    return std::move(parsed.events);
}

}  // namespace console::term
