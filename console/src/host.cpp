// The process around a console program: the run contract's environment,
// the choice of back-end, and chain_program carried out by replacing the
// process with the next program.
#include <console>

#include "core.h"
#include "headless_backend.h"
#include "keyscript.h"
#ifdef ZORBLATT_HAVE_WINDOW
#include "window_backend.h"
#endif

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace console {

namespace {

// An unset variable and one set to nothing both come back as an empty string, so callers that must
// tell the two apart ask env_set first.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool env_set(const char* name) { return std::getenv(name) != nullptr; }

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// An executable regular file named `name` in dir, the case of names ignored.
std::filesystem::path find_in(const std::filesystem::path& dir, const std::string& name) {
    // With the error code passed in, a folder that is missing or cannot be opened gives an end
    // iterator instead of an exception, so the loop below is skipped and the result is an empty
    // path.
    std::error_code ec;
    const auto exact = dir / name;
    if (std::filesystem::is_regular_file(exact, ec) && ::access(exact.c_str(), X_OK) == 0) return exact;
    const std::string want = lower(name);
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (lower(entry.path().filename().string()) != want) continue;
        if (!entry.is_regular_file(ec) || ::access(entry.path().c_str(), X_OK) != 0) continue;
        // Names that differ just in case can stand side by side and the directory order is
        // unspecified, so the smallest file name is taken: with "MENU" and "Menu" both present, a
        // search for "menu" finds "MENU".
        if (found.empty() || entry.path().filename() < found.filename()) found = entry.path();
    }
    return found;
}

// The program to chain to: the folder of the running program first, then PATH.
std::filesystem::path find_program(const std::string& name) {
    // The name must be a bare file name. With a slash in it, dir / name could point outside the
    // folder searched, and an absolute name would replace dir altogether.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
    std::error_code ec;
    // On Linux this link names the running executable. If it cannot be read, the search goes
    // straight to PATH.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto p = find_in(self.parent_path(), name);
        if (!p.empty()) return p;
    }
    std::stringstream path(env("PATH"));
    std::string dir;
    while (std::getline(path, dir, ':')) {
        // An empty PATH element, which a shell takes as the current directory, is passed over.
        if (dir.empty()) continue;
        auto p = find_in(dir, name);
        if (!p.empty()) return p;
    }
    return {};
}

// Takes the program name twice: for the message prefix and for the sample command.
constexpr const char* no_display_message =
    "%s: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n"
    "  Run it where there is a display, or headless with a key script:\n"
    "    ZORBLATT_CONSOLE=headless ZORBLATT_KEYS=keys.txt ZORBLATT_SCREEN=/tmp/screen %s\n";

}  // namespace

// Returns the exit status of the process: 2 for a bad setting, key script or back-end before the
// program has run, 127 when the next program cannot be started, otherwise what the program's stop
// asked for. A chain that succeeds does not return, because execv replaces the process.
int host_main(std::string_view program_name, const ProgramEntry& entry, int argc, char** argv) {
    (void)argc;
    (void)argv;
    const std::string name(program_name);

    // ---- which back-end
    std::string kind = env("ZORBLATT_CONSOLE");
    if (kind.empty()) {
        // DISPLAY and WAYLAND_DISPLAY must hold a value, while SDL_VIDEODRIVER counts as soon as
        // it is set, even to an empty string.
        const bool display = !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty() || env_set("SDL_VIDEODRIVER");
        if (!display) {
            std::fprintf(stderr, no_display_message, name.c_str(), name.c_str());
            return 2;
        }
        kind = "window";
    }
    if (kind != "window" && kind != "headless") {
        std::fprintf(stderr, "%s: ZORBLATT_CONSOLE must be \"window\" or \"headless\", not \"%s\"\n", name.c_str(), kind.c_str());
        return 2;
    }
    // The default applies to an unset variable only. One that is set but empty fails the check
    // below, unlike an empty ZORBLATT_CONSOLE, which leads to the display test.
    const std::string chain_mode = env_set("ZORBLATT_CHAIN") ? env("ZORBLATT_CHAIN") : "follow";
    if (chain_mode != "follow" && chain_mode != "stop") {
        std::fprintf(stderr, "%s: ZORBLATT_CHAIN must be \"follow\" or \"stop\", not \"%s\"\n", name.c_str(), chain_mode.c_str());
        return 2;
    }
    const std::string adapter = env_set("ZORBLATT_ADAPTER") ? env("ZORBLATT_ADAPTER") : "colour";
    if (adapter != "colour" && adapter != "mono") {
        std::fprintf(stderr, "%s: ZORBLATT_ADAPTER must be \"colour\" or \"mono\", not \"%s\"\n", name.c_str(), adapter.c_str());
        return 2;
    }

    std::unique_ptr<Backend> backend;
    // A non-owning view of the back-end that also serves as the flag for headless mode further
    // down. It is valid until backend is reset.
    HeadlessBackend* headless = nullptr;
    if (kind == "headless") {
        std::vector<ScriptItem> items;
        std::size_t script_size = 0;
        const std::string keys_path = env("ZORBLATT_KEYS");
        if (!keys_path.empty()) {
            // Binary mode keeps the bytes as they stand in the file, so script offsets and
            // script_size count the same thing.
            std::ifstream in(keys_path, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "%s: cannot read the key script %s: %s\n", name.c_str(), keys_path.c_str(), std::strerror(errno));
                return 2;
            }
            std::stringstream buf;
            buf << in.rdbuf();
            const std::string script = buf.str();
            ParsedScript parsed = parse_key_script(script);
            if (parsed.error) {
                std::fprintf(stderr, "%s: key script %s, line %d, column %d: %s\n", name.c_str(), keys_path.c_str(),
                             parsed.error->line, parsed.error->column, parsed.error->message.c_str());
                return 2;
            }
            // A chained program goes on where the one before it stopped reading.
            const std::size_t resume = static_cast<std::size_t>(std::strtoull(env("ZORBLATT_KEYS_POS").c_str(), nullptr, 10));
            // The whole script is parsed before the used items go, so an error gives its position
            // in the full file. With ZORBLATT_KEYS_POS unset, strtoull yields 0 and nothing is
            // dropped.
            std::erase_if(parsed.items, [&](const ScriptItem& it) { return it.offset < resume; });
            items = std::move(parsed.items);
            script_size = script.size();
        }
        auto h = std::make_unique<HeadlessBackend>(std::move(items), script_size);
        headless = h.get();
        backend = std::move(h);
    } else {
#ifdef ZORBLATT_HAVE_WINDOW
        WindowOptions wo;
        wo.title = "ZORBLATT - " + name;
        // A value of "0" leaves the sound on; another non-empty value mutes it.
        wo.mute = !env("ZORBLATT_MUTE").empty() && env("ZORBLATT_MUTE") != "0";
        // A chained program opens its window where the last one was.
        apply_window_state(wo, env("ZORBLATT_WINDOW_STATE"));
        backend = make_window_backend(wo);
#endif
        // Reached with no back-end either because window support was not built in or because the
        // window could not be made; one message serves both.
        if (!backend) {
            std::fprintf(stderr, "%s: cannot open a window. To run without one:\n"
                                 "    ZORBLATT_CONSOLE=headless ZORBLATT_KEYS=keys.txt %s\n",
                         name.c_str(), name.c_str());
            return 2;
        }
    }

    ConsoleOptions options;
    options.program_name = name;
    options.directory = std::filesystem::current_path();
    options.monochrome = adapter == "mono";
    if (!env("ZORBLATT_TRACE").empty()) options.trace_file = env("ZORBLATT_TRACE");
    if (!env("ZORBLATT_SCREEN").empty()) options.screen_prefix = env("ZORBLATT_SCREEN");

    Console con(*backend, options);
    Core& core = con.core();
    // Core::key drops keys that arrive while the buffer holds this many.
    if (!headless) core.keyboard_limit = 15;  // the BIOS keyboard buffer

    // A program that returns from entry without throwing leaves this at its default value.
    ProgramStop outcome;
    try {
        entry(con);
    } catch (const ProgramStop& stop) {
        outcome = stop;
    }

    // The order matters: the dump and the exit line are written before the back-end is told that
    // the run is over.
    auto finish = [&](int status) {
        if (options.screen_prefix) core.write_dump(*options.screen_prefix);
        core.trace("exit " + std::to_string(status));
        backend->finish(core.now);
        return status;
    };

    if (outcome.reason != ProgramStop::Reason::chained) return finish(outcome.status);
    if (chain_mode == "stop") return finish(0);

    const std::filesystem::path next = find_program(outcome.program);
    if (next.empty()) {
        std::fprintf(stderr, "%s: cannot start \"%s\": no such program beside %s or on PATH\n", name.c_str(),
                     outcome.program.c_str(), name.c_str());
        return finish(127);
    }
    if (headless) {
        // Keys still in the buffer have left the script but were not read by the program, so their
        // number goes into the resume position handed to the next process.
        const std::string pos = std::to_string(headless->resume_offset(core.keys.size()));
        ::setenv("ZORBLATT_KEYS_POS", pos.c_str(), 1);
    }
#ifdef ZORBLATT_HAVE_WINDOW
    if (!headless) ::setenv("ZORBLATT_WINDOW_STATE", window_state(*backend).c_str(), 1);
#endif
    // execv runs no destructors, so the back-end is finished and destroyed by hand first. The dump
    // made by the finish lambda is not taken on this path.
    backend->finish(core.now);
    backend.reset();
    // This string must stay alive until execv, since args holds a bare pointer into it.
    const std::string arg0 = lower(outcome.program);
    char* args[] = {const_cast<char*>(arg0.c_str()), nullptr};
    ::execv(next.c_str(), args);
    // Reached only when execv fails. The back-end is already gone, so the finish lambda, which
    // calls it, cannot be used here.
    std::fprintf(stderr, "%s: cannot start \"%s\": %s\n", name.c_str(), next.c_str(), std::strerror(errno));
    core.trace("exit 127");
    return 127;
}

}  // namespace console
