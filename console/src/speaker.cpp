// The PC speaker: tones and the beep, traced and handed to the back-end at
// their virtual times.
#include "core.h"
#include "number_text.h"

#include <cmath>

namespace console {

namespace {
std::string shortest(float v) { return shortest_text(v); }
}  // namespace

void Console::sound_tone(float hz, float ticks) {
    Core& c = *core_;
    c.trace("tone " + shortest(hz) + " " + shortest(ticks));
    if (!(ticks > 0) || !std::isfinite(ticks) || !std::isfinite(hz)) return;
    const double ms = static_cast<double>(ticks) * 1000.0 / 18.2;
    c.backend.speaker(c.now, hz > 0 ? hz : 0.0f);
    c.advance(ms);
    c.backend.speaker(c.now, 0.0f);
}

void Console::beep() {
    Core& c = *core_;
    c.trace("beep");
    c.backend.speaker(c.now, 800.0f);
    c.advance(250.0);
    c.backend.speaker(c.now, 0.0f);
}

}  // namespace console
