/*
 * Turns a run contract into a back-end, or into an error that says why there is none, and passes
 * state on between programs that replace one another by exec. The contract's kind picks a builder;
 * a null pointer from the window, terminal or browser builder becomes an error in one place, and a
 * recording, when asked for, is wrapped round whatever was made. State for the next program
 * travels in environment variables, so hand_over_for_exec has to run before the exec. Build flags
 * decide which back-ends exist, and a builder whose back-end is left out returns null.
 */
#include "backend_choice.h"

#ifdef ZORBLATT_HAVE_MEDIA
#include "captures.h"
#include "recording_backend.h"
#include "settings.h"
#endif

#include "headless_backend.h"
#include "keyscript.h"
#ifdef ZORBLATT_HAVE_WINDOW
#include "window_backend.h"
#endif
#ifdef ZORBLATT_HAVE_TERMINAL
#include "lines_backend.h"
#include "terminal_backend.h"
#endif
#ifdef ZORBLATT_HAVE_BROWSER
#include "browser_backend.h"
#endif

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace console {

namespace {

// With no key script path the script stays empty and the back-end is made all the same; only a
// script that cannot be read is an error.
std::variant<HostBackend, ContractError> make_headless(const RunContract& contract) {
    ScriptFile script;
    if (!contract.keys_path.empty()) {
        auto read = read_key_script(contract.keys_path);
        if (auto* error = std::get_if<std::string>(&read)) return ContractError{*error};
        script = std::move(std::get<ScriptFile>(read));
        // A program started by exec goes on where the one before it stopped reading.
        std::erase_if(script.items, [&](const ScriptItem& it) { return it.offset < contract.keys_resume; });
    }
    // Dropping items leaves the offsets of the others and script.size as they were. With
    // keys_resume at 12, an item at offset 5 is gone and one at 12 is kept.
    auto backend = std::make_unique<HeadlessBackend>(std::move(script.items), script.size);
    HostBackend made;
    // A plain pointer, taken before the owner is moved. It does not keep the object alive, and it
    // still points at the headless back-end itself after make_backend wraps the owner in a
    // recording.
    made.headless = backend.get();
    made.backend = std::move(backend);
    return made;
}

#ifdef ZORBLATT_HAVE_WINDOW
// Only settings that are present replace an option. A scaling or look name that is not known
// leaves the option at its former value.
void apply_settings(WindowOptions& options, const Settings& s) {
    if (s.scale) options.scale = *s.scale;
    if (s.fullscreen) options.fullscreen = *s.fullscreen;
    if (s.scaling) options.scaling = scaling_from_name(*s.scaling).value_or(options.scaling);
    if (s.look) options.look = look_from_name(*s.look).value_or(options.look);
    if (s.mute) options.mute = *s.mute;
    if (s.volume) options.volume = *s.volume;
}

Settings settings_of(const WindowOptions& o) {
    Settings s;
    // A scale of 0 or less is left out, so it is not kept as if it were a chosen size.
    if (o.scale > 0) s.scale = o.scale;
    s.fullscreen = o.fullscreen;
    s.scaling = std::string(scaling_name(o.scaling));
    s.look = std::string(look_name(o.look));
    s.mute = o.mute;
    s.volume = o.volume;
    return s;
}
#endif

// The back-ends a build may lack: nullptr where it lacks them or they
// cannot start.
std::unique_ptr<Backend> window_backend([[maybe_unused]] const RunContract& contract,
                                        [[maybe_unused]] std::string_view program_name) {
#ifdef ZORBLATT_HAVE_WINDOW
    WindowOptions options;
    options.title = "ZORBLATT - " + std::string(program_name);
    options.program = std::string(program_name);
    options.record_scale = contract.record_scale;
    options.report_timing = contract.report_timing;
    const Environment env = process_environment();
    options.captures = captures_folder(env);
    // The settings kept from the last start, then what this run asks for.
    auto settings = std::make_shared<SettingsFile>(settings_path(env));
    // An error in the settings file is reported, but the window still starts.
    if (!settings->error().empty())
        std::fprintf(stderr, "%s: %s; they are not used\n", std::string(program_name).c_str(),
                     settings->error().c_str());
    // The order decides who wins: the file first, then the contract, which overrides it field by
    // field.
    apply_settings(options, settings->settings());
    // The contract can only add muting. A mute kept in the file holds even when the contract does
    // not ask for one.
    options.mute = options.mute || contract.mute;
    if (contract.fullscreen) options.fullscreen = *contract.fullscreen;
    if (contract.scale) options.scale = *contract.scale;
    if (contract.scaling) options.scaling = scaling_from_name(*contract.scaling).value_or(options.scaling);
    if (contract.look) options.look = look_from_name(*contract.look).value_or(options.look);
    options.capture_shown = contract.capture_shown;
    // Applied after the file and the contract, so what it sets stands over both, and before
    // settings_of(options) below, so it is part of the state that later changes are compared with.
    apply_window_state(options, contract.window_state);
    // What the user changes in the window is kept; what this run was asked
    // for stays the file's unless the user changes it too.
    options.on_settings_changed =
        [keep = settings_keeper(settings, settings_of(options),
                                [name = std::string(program_name)](const std::string& problem) {
                                    // The name is a string of its own because this callback
                                    // outlives the call, while program_name is only a view.
                                    std::fprintf(stderr, "%s: settings not kept: %s\n", name.c_str(), problem.c_str());
                                })](const WindowOptions& now) { keep(settings_of(now)); };
    return make_window_backend(options);
#else
    return nullptr;
#endif
}

// why_not: the reason when there is none, given where the back-end says it.
std::unique_ptr<Backend> terminal_backend([[maybe_unused]] const RunContract& contract,
                                          [[maybe_unused]] std::string& why_not) {
#ifdef ZORBLATT_HAVE_TERMINAL
    // The lines form does not touch why_not, so if it gives null the caller's default reason is
    // the one shown.
    if (contract.lines) return make_lines_backend({.mute = contract.mute});
    return make_terminal_backend(terminal_options_from_environment({.mute = contract.mute}), why_not);
#else
    return nullptr;
#endif
}

std::unique_ptr<Backend> browser_backend([[maybe_unused]] const RunContract& contract) {
#ifdef ZORBLATT_HAVE_BROWSER
    // With no look in the contract the comparison is false and the page draws without the monitor
    // look.
    return make_browser_backend({.mute = contract.mute, .monitor = contract.look == "monitor"});
#else
    return nullptr;
#endif
}

// A back-end that started, or why there is none.
std::variant<HostBackend, ContractError> started(std::unique_ptr<Backend> backend, std::string why_not) {
    // The one place where a null back-end becomes an error. The headless pointer stays null for
    // what is made here.
    if (!backend) return ContractError{std::move(why_not)};
    HostBackend made;
    made.backend = std::move(backend);
    return made;
}

std::variant<HostBackend, ContractError> chosen_backend(const RunContract& contract, std::string_view program_name) {
    switch (contract.kind) {
        case RunContract::Kind::headless: return make_headless(contract);
        case RunContract::Kind::terminal: {
            // The default reason, which terminal_backend may replace. The call is a statement of
            // its own because function arguments have no fixed order: inside the call to started,
            // the text could be copied before it was replaced.
            std::string why_not = "cannot use the terminal: standard input and output must be a terminal";
            auto backend = terminal_backend(contract, why_not);
            return started(std::move(backend), why_not);
        }
        case RunContract::Kind::browser:
            return started(browser_backend(contract), "the browser back-end runs only in the web page");
        case RunContract::Kind::window: break;
    }
    return started(
        window_backend(contract, program_name),
        "cannot open a window. To run without one:\n    " + std::string(program_name) + " --headless --keys keys.txt");
}

}  // namespace

std::variant<HostBackend, ContractError> make_backend(const RunContract& contract, std::string_view program_name) {
    auto made = chosen_backend(contract, program_name);
    // ZORBLATT_RECORD: the whole run as a GIF, whatever shows it.
    auto* host = std::get_if<HostBackend>(&made);
    // If no back-end was made, the error passes through and the recording variable is left
    // untouched.
    if (host && !contract.record_path.empty()) {
#ifdef ZORBLATT_HAVE_MEDIA
        // A program started by exec goes on with the recording of the one before.
        RecordOptions record{contract.record_path, contract.record_scale, {}};
        // The variable is read and then removed, so a later look finds a part only if a new one
        // was handed over.
        if (const char* part = ::getenv(record_part_variable)) record.resume = part;
        ::unsetenv(record_part_variable);
        std::string problem;
        host->backend = make_recording_backend(std::move(host->backend), record, &problem);
        if (!host->backend) return ContractError{problem};
#else
        // A recording that was asked for but cannot be made ends the start with an error; the run
        // does not go on without it.
        return ContractError{"this build makes no recordings (ZORBLATT_RECORD)"};
#endif
    }
    return made;
}

void finish_handed_over_recording([[maybe_unused]] const RunContract& contract) {
#ifdef ZORBLATT_HAVE_MEDIA
    const char* part = ::getenv(record_part_variable);
    if (!part) return;
    // This calls the overload that takes recording options and returns the problem as text, not
    // this function again. The variable is removed only afterwards, because part points into the
    // environment.
    const std::string problem = finish_handed_over_recording({contract.record_path, contract.record_scale, part});
    ::unsetenv(record_part_variable);
    if (!problem.empty())
        std::fprintf(stderr, "cannot write the recording %s: %s\n", contract.record_path.c_str(), problem.c_str());
#endif
}

void hand_over_for_exec(const HostBackend& host, std::size_t keys_buffered) {
    if (host.headless) {
        // The buffered keys are counted in because the script has already delivered them although
        // the program has not read them yet.
        const std::string pos = std::to_string(host.headless->resume_offset(keys_buffered));
        ::setenv("ZORBLATT_KEYS_POS", pos.c_str(), 1);
        return;
    }
    // Asked through the owning pointer, so a recording wrapped round the window is the one that
    // answers. An empty state sets no variable.
    const std::string state = host.backend->exec_state();
    if (!state.empty()) ::setenv("ZORBLATT_WINDOW_STATE", state.c_str(), 1);
}

}  // namespace console
