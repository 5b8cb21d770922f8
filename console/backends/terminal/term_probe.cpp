/*
 * Chooses from TERM which questions a terminal gets, then folds its replies into Capabilities. The
 * device attributes question goes last in each set, so its reply closes the round of questions.
 * take_reply therefore depends on getting the events in the order they came.
 */
#include "term_probe.h"

namespace console::term {

TermKind term_kind(std::string_view term, bool in_multiplexer) {
    TermKind k;
    k.cursor_sequences = !(term.empty() || term == "dumb");
    k.linux_console = term == "linux" || term.rfind("linux-", 0) == 0;
    k.multiplexer = term == "screen" || term.rfind("screen.", 0) == 0 || term.rfind("screen-", 0) == 0 ||
                    term == "tmux" || term.rfind("tmux-", 0) == 0 || in_multiplexer;
    return k;
}

bool takes_cursor_sequences(std::string_view term) { return term_kind(term).cursor_sequences; }

std::string probe_questions(std::string_view term, bool in_multiplexer) {
    const TermKind k = term_kind(term, in_multiplexer);
    if (!k.cursor_sequences) return {};
    // Tested before the multiplexer, as both flags can be set: TERM linux with in_multiplexer
    // still gets this one question.
    if (k.linux_console) return "\x1b[c";
    if (k.multiplexer) return "\x1b[?u\x1b[16t\x1b[c";
    return "\x1b[?u\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[c";
}

bool take_reply(Capabilities& caps, const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::device_attributes:
            caps.answered = true;
            // Attribute 4 means sixel; a later reply without it does not take it back.
            for (const int p : e.params) caps.sixel = caps.sixel || p == 4;
            return true;
        case Kind::keyboard_flags:
            // Only an answer to the question counts, not one that comes later.
            caps.keyboard_protocol = caps.keyboard_protocol || !caps.answered;
            return true;
        case Kind::graphics_reply: caps.graphics_protocol = caps.graphics_protocol || e.text == "OK"; return true;
        case Kind::cell_size:
            // The height comes first. Sizes outside 1 to 999 change nothing but still count as a
            // reply.
            if (e.params.size() == 2 && e.params[0] > 0 && e.params[1] > 0 && e.params[0] < 1000 &&
                e.params[1] < 1000) {
                caps.cell_px_h = e.params[0];
                caps.cell_px_w = e.params[1];
            }
            return true;
        case Kind::key: return false;
    }
    return false;
}

}  // namespace console::term
