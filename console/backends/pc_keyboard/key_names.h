// PC keys by name, for keys a page or a tool gives by what they are rather
// than by a host's key event (the page's touch keys, the phone keyboard's
// characters): the key script's names ("Esc", "Ctrl-Home", "Alt-=",
// "Shift-F1", "PgDn", "a", "A") plus "Keypad0" to "Keypad9", with any of the
// prefixes Shift-, Ctrl- and Alt- (in any order, the case ignored). One
// character outside ASCII is that character typed (Place::text).
#pragma once

#include "pc_keyboard.h"

#include <optional>
#include <string_view>

namespace console::pc_keyboard {

// The press a name stands for, on a US keyboard; nothing for a name of no key.
std::optional<Press> press_named(std::string_view name);

}  // namespace console::pc_keyboard
