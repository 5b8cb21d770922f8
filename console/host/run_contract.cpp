#include "run_contract.h"

#include <quoted_text.h>

#include <charconv>
#include <cstdlib>

namespace console {

namespace {

// The fallback stands in for an unset variable only. An empty ZORBLATT_CHAIN therefore stays ""
// and is refused, while an unset one becomes "follow".
std::string value_or(const Environment& env, std::string_view name, std::string fallback) {
    auto v = env(name);
    return v ? *v : fallback;
}

bool set_and_not_empty(const Environment& env, std::string_view name) {
    auto v = env(name);
    return v && !v->empty();
}

ContractError bad_value(std::string_view name, std::string_view allowed, const std::string& value) {
    return {std::string(name) + " must be " + std::string(allowed) + ", not \"" + zorblatt::quoted_text(value) + "\"",
            2, false};
}

}  // namespace

std::optional<int> window_scale_value(std::string_view text) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // "2x" is refused because reading stops at the x, " 2" and "+2" because from_chars skips
    // neither blanks nor a plus, and a number too large for int through ec. 16 passes, 17 does
    // not.
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 16) return std::nullopt;
    return n;
}

std::optional<std::string> scaling_value(std::string_view text) {
    if (text != "sharp" && text != "integer" && text != "nearest") return std::nullopt;
    return std::string(text);
}

std::optional<std::string> look_value(std::string_view text) {
    if (text != "sharp" && text != "monitor") return std::nullopt;
    return std::string(text);
}

bool capture_look_value(std::string_view text) { return text == "sharp" || text == "shown"; }

bool terminal_form_value(std::string_view text) { return text == "cells" || text == "lines"; }

Environment process_environment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a string_view need not be. The value is copied
        // out, since a later setenv, such as host_main makes for the options, may invalidate the
        // pointer.
        const char* v = std::getenv(std::string(name).c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

namespace {

// Which back-end: ZORBLATT_CONSOLE, and for a terminal its form (cells or lines).
std::optional<ContractError> read_backend(const Environment& env, bool on_terminal, RunContract& c) {
    const std::string kind = value_or(env, "ZORBLATT_CONSOLE", "");
    if (kind.empty() || kind == "window") {
        // A window asked for by name needs a display as much as the default
        // one: SDL would otherwise draw off screen, where nobody sees it.
        // Left to the default, a terminal does without one.
        const bool display = set_and_not_empty(env, "DISPLAY") || set_and_not_empty(env, "WAYLAND_DISPLAY") ||
                             env("SDL_VIDEODRIVER").has_value();
        if (display) {
            c.kind = RunContract::Kind::window;
        } else if (kind.empty() && on_terminal) {
            c.kind = RunContract::Kind::terminal;
        } else {
            return ContractError{"no display found (DISPLAY and WAYLAND_DISPLAY are not set).", 2, true};
        }
    } else if (kind == "headless") {
        c.kind = RunContract::Kind::headless;
    } else if (kind == "terminal") {
        c.kind = RunContract::Kind::terminal;
#ifdef __EMSCRIPTEN__
    } else if (kind == "browser") {
        c.kind = RunContract::Kind::browser;
#endif
    } else {
        return bad_value("ZORBLATT_CONSOLE", "\"window\", \"headless\" or \"terminal\"", kind);
    }

    // A terminal that cannot place the cursor (TERM=dumb: an editor's shell
    // buffer, a serial line), or that names no kind at all, gets lines.
    const std::string form = value_or(env, "ZORBLATT_TERMINAL", "");
    if (!form.empty() && !terminal_form_value(form))
        return bad_value("ZORBLATT_TERMINAL", "\"cells\" or \"lines\"", form);
    const std::string term = value_or(env, "TERM", "");
    c.lines = c.kind == RunContract::Kind::terminal &&
              (form == "lines" || (form.empty() && (term.empty() || term == "dumb")));
    return std::nullopt;
}

// How the machine behaves: the chain of program starts, the adapter, the sound.
std::optional<ContractError> read_machine(const Environment& env, RunContract& c) {
    const std::string chain = value_or(env, "ZORBLATT_CHAIN", "follow");
    if (chain != "follow" && chain != "stop") return bad_value("ZORBLATT_CHAIN", "\"follow\" or \"stop\"", chain);
    c.chain_stop = chain == "stop";

    const std::string adapter = value_or(env, "ZORBLATT_ADAPTER", "colour");
    if (adapter != "colour" && adapter != "mono")
        return bad_value("ZORBLATT_ADAPTER", "\"colour\" or \"mono\"", adapter);
    c.monochrome = adapter == "mono";

    const std::string mute = value_or(env, "ZORBLATT_MUTE", "");
    c.mute = !mute.empty() && mute != "0";
    return std::nullopt;
}

// The window's size, scaling and look.
std::optional<ContractError> read_window(const Environment& env, RunContract& c) {
    if (auto full = env("ZORBLATT_FULLSCREEN"); full && !full->empty()) c.fullscreen = *full != "0";
    if (auto scale = env("ZORBLATT_SCALE"); scale && !scale->empty()) {
        if (!(c.scale = window_scale_value(*scale)))
            return bad_value("ZORBLATT_SCALE", "a whole number from 1 to 16", *scale);
    }
    if (auto scaling = env("ZORBLATT_SCALING"); scaling && !scaling->empty()) {
        if (!(c.scaling = scaling_value(*scaling)))
            return bad_value("ZORBLATT_SCALING", "\"sharp\", \"integer\" or \"nearest\"", *scaling);
    }
    if (auto look = env("ZORBLATT_LOOK"); look && !look->empty()) {
        if (!(c.look = look_value(*look))) return bad_value("ZORBLATT_LOOK", "\"sharp\" or \"monitor\"", *look);
    }
    const std::string capture = value_or(env, "ZORBLATT_CAPTURE_LOOK", "");
    if (!capture.empty() && !capture_look_value(capture))
        return bad_value("ZORBLATT_CAPTURE_LOOK", "\"sharp\" or \"shown\"", capture);
    c.capture_shown = capture == "shown";
    return std::nullopt;
}

// What is recorded, replayed and dumped, and how programs are started.
std::optional<ContractError> read_records_and_starts(const Environment& env, RunContract& c) {
    c.record_path = value_or(env, "ZORBLATT_RECORD", "");
    const std::string scale = value_or(env, "ZORBLATT_RECORD_SCALE", "1");
    auto [end, scale_ec] = std::from_chars(scale.data(), scale.data() + scale.size(), c.record_scale);
    if (scale_ec != std::errc() || end != scale.data() + scale.size() || c.record_scale < 1 || c.record_scale > 8)
        return bad_value("ZORBLATT_RECORD_SCALE", "a whole number from 1 to 8", scale);

    const std::string timing = value_or(env, "ZORBLATT_DEBUG_TIMING", "");
    c.report_timing = !timing.empty() && timing != "0";

    c.keys_path = value_or(env, "ZORBLATT_KEYS", "");
    if (set_and_not_empty(env, "ZORBLATT_SCREEN")) c.screen_prefix = *env("ZORBLATT_SCREEN");
    if (set_and_not_empty(env, "ZORBLATT_TRACE")) c.trace_file = *env("ZORBLATT_TRACE");

    const std::string start = value_or(env, "ZORBLATT_START", "process");
    if (start != "process" && start != "exec") return bad_value("ZORBLATT_START", "\"process\" or \"exec\"", start);
    c.exec_starts = start == "exec";

    c.path = value_or(env, "PATH", "");
    c.window_state = value_or(env, "ZORBLATT_WINDOW_STATE", "");
    const std::string pos = value_or(env, "ZORBLATT_KEYS_POS", "");
    std::size_t resume = 0;
    auto [p, ec] = std::from_chars(pos.data(), pos.data() + pos.size(), resume);
    if (ec == std::errc() && p == pos.data() + pos.size()) c.keys_resume = resume;
    return std::nullopt;
}

}  // namespace

std::variant<RunContract, ContractError> read_run_contract(const Environment& env, bool on_terminal) {
    RunContract c;
    // In this order: the first variable found wrong is the one reported.
    if (auto error = read_backend(env, on_terminal, c)) return *error;
    if (auto error = read_machine(env, c)) return *error;
    if (auto error = read_window(env, c)) return *error;
    if (auto error = read_records_and_starts(env, c)) return *error;
    return c;
}

}  // namespace console
