#include "term_probe.h"

namespace console::term {

std::string probe_questions(std::string_view term) {
    std::string q = "\x1b[?u";
    // The Linux console prints what it does not understand of these.
    if (term.rfind("linux", 0) != 0) q += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t";
    return q + "\x1b[c";
}

bool take_reply(Capabilities& caps, const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::device_attributes:
            caps.answered = true;
            for (const int p : e.params) caps.sixel = caps.sixel || p == 4;
            return true;
        case Kind::keyboard_flags:
            // Only an answer to the question counts, not one that comes later.
            caps.keyboard_protocol = caps.keyboard_protocol || !caps.answered;
            return true;
        case Kind::graphics_reply: caps.graphics_protocol = caps.graphics_protocol || e.text == "OK"; return true;
        case Kind::cell_size:
            if (e.params.size() == 2 && e.params[0] > 0 && e.params[1] > 0 && e.params[0] < 1000 && e.params[1] < 1000) {
                caps.cell_px_h = e.params[0];
                caps.cell_px_w = e.params[1];
            }
            return true;
        case Kind::key: return false;
    }
    return false;
}

}  // namespace console::term
