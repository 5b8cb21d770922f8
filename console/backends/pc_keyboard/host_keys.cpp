/*
 * Looks a press up in host_keys from the top: the first row that this host keeps and that matches
 * decides, so an earlier row shadows a later one.
 */
#include "host_keys.h"

namespace console {

namespace {

bool kept_by(Keeps keeps, Host host) {
    return keeps == Keeps::both || (keeps == Keeps::window) == (host == Host::window);
}

bool matches(const HostKey& k, const pc_keyboard::Press& p) {
    // A row with a key text ignores its place, number and with: the Ctrl+] row says With::nothing,
    // yet matches a press with Ctrl down, because only the text produced counts.
    if (!k.key_text.empty()) return pc_keyboard::key_text(p) == k.key_text;
    if (p.place != k.place || p.number != k.number) return false;
    const bool alt = p.left_alt || p.right_alt, others = p.shift || p.meta;
    switch (k.with) {
        case With::nothing: return !p.ctrl && !alt && !others;
        case With::ctrl: return p.ctrl && !alt && !others;
        case With::alt: return alt && !p.ctrl && !others;
        case With::alt_shift_free: return alt && !p.ctrl;
    }
    return false;
}

}  // namespace

HostCommand host_command(const pc_keyboard::Press& press, Host host) {
    for (const HostKey& k : host_keys) {
        if (kept_by(k.keeps, host) && matches(k, press)) return k.command;
    }
    return HostCommand::none;
}

}  // namespace console
