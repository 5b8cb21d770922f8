// The run contract as a value: what the environment asks of a run.
#pragma once

#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace console {

struct RunContract {
    enum class Kind { window, headless, terminal, browser };  // browser: the web page's, in its build only
    Kind kind = Kind::window;
    std::string keys_path;                     // ZORBLATT_KEYS; "" for none
    std::optional<std::string> screen_prefix;  // ZORBLATT_SCREEN
    std::optional<std::string> trace_file;     // ZORBLATT_TRACE
    bool chain_stop = false;                   // ZORBLATT_CHAIN=stop
    bool monochrome = false;                   // ZORBLATT_ADAPTER=mono
    bool mute = false;                         // ZORBLATT_MUTE
    std::optional<bool> fullscreen;            // ZORBLATT_FULLSCREEN: over the settings file
    std::optional<int> scale;                  // ZORBLATT_SCALE: 1-16, the window 640x480 times this
    std::optional<std::string> scaling;        // ZORBLATT_SCALING: sharp, integer or nearest
    std::optional<std::string> look;           // ZORBLATT_LOOK: sharp or monitor
    bool capture_shown = false;                // ZORBLATT_CAPTURE_LOOK=shown: screenshots as drawn
    std::filesystem::path user_disk;           // the installed collection's copy of the disk it runs in, or empty
    std::string record_path;                   // ZORBLATT_RECORD: a GIF of the whole run; "" for none
    int record_scale = 1;                      // ZORBLATT_RECORD_SCALE: 1-8 pixels a mode pixel
    std::string window_state;                  // ZORBLATT_WINDOW_STATE, left by an exec start
    std::size_t keys_resume = 0;               // ZORBLATT_KEYS_POS, left by an exec start
    std::string path;                          // PATH, where programs outside the table are found
    bool lines = false;                        // a terminal run writes the screen as plain lines:
                                               // ZORBLATT_TERMINAL=lines, or TERM dumb or unset
    bool report_timing = false;                // ZORBLATT_DEBUG_TIMING=1: the window reports its timings
    bool exec_starts = false;                  // ZORBLATT_START=exec: every start by exec, as
                                               // for a name outside the table (for comparison in tests)
    bool operator==(const RunContract&) const = default;
};

// A variable of the environment, or nothing when it is not set.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The environment of this process.
Environment process_environment();

// What stops a run before it starts: the message (without the program's
// name in front) and the exit status.
struct ContractError {
    std::string message;
    int status = 2;
    bool no_display = false;  // the message then goes on with how to run without one
};

// The values ZORBLATT_SCALE and ZORBLATT_SCALING take (and so --scale and
// --scaling): nothing when the text is not one.
std::optional<int> window_scale_value(std::string_view text);
std::optional<std::string> scaling_value(std::string_view text);
// The values of ZORBLATT_LOOK (--look): "sharp" or "monitor"; and of
// ZORBLATT_CAPTURE_LOOK (--capture-look): "sharp" or "shown".
std::optional<std::string> look_value(std::string_view text);
bool capture_look_value(std::string_view text);
// The values of ZORBLATT_TERMINAL (and --terminal=FORM): "cells" or "lines".
bool terminal_form_value(std::string_view text);

// Reads the run contract; an unknown value, or no way to show the programs
// when the back-end is left to the default, is an error. on_terminal:
// standard input and output are a terminal (the default without a display).
std::variant<RunContract, ContractError> read_run_contract(const Environment& env, bool on_terminal = false);

}  // namespace console
