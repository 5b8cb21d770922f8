// random_fraction: the same sequence every run.
#include "core.h"

namespace console {

float Console::random_fraction() {
    Core& c = *core_;
    c.charge(Op::random);
    // 24-bit linear congruential generator (full period), same sequence every run.
    c.rng_state = (c.rng_state * 0x3B5B1Du + 0x5B1A3Fu) & 0xFFFFFFu;
    return static_cast<float>(c.rng_state) / 16777216.0f;
}

}  // namespace console
