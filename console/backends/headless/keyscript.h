// Key scripts: the text notation of typed keys, waits and snaps that drives
// a headless run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace console {

struct ScriptItem {
    enum class Kind { key, wait, snap };
    Kind kind = Kind::key;
    std::string text;        // key: the key text; snap: the name
    double wait_ms = 0;      // wait
    std::size_t offset = 0;  // byte offset of the item in the script
};

struct ScriptError {
    int line = 0;
    int column = 0;
    std::string message;
};

struct ParsedScript {
    std::vector<ScriptItem> items;
    std::optional<ScriptError> error;
};

// The longest wait a script may ask for: one day of virtual time.
inline constexpr double max_wait_ms = 86'400'000;

// Parses a whole script; on error, items is empty and error says where.
ParsedScript parse_key_script(std::string_view script);

// A key script read from a file: its items and its length in bytes.
struct ScriptFile {
    std::vector<ScriptItem> items;
    std::size_t size = 0;
};

// The longest key script read from a file, in bytes: far more than any
// script needs, little enough that its keys fit in memory with room to spare.
inline constexpr std::size_t max_script_bytes = 1 << 20;

// Reads and parses the key script at path. The error names the path, and
// for a malformed script the line and column; a script longer than the
// limit, and a folder, are errors too.
std::variant<ScriptFile, std::string> read_key_script(const std::string& path);

// The key text for a key name inside angle brackets ("Esc", "Shift-F1",
// "Alt-=", "Ctrl-C", "Alt-200"), or nothing when there is no such key.
std::optional<std::string> key_for_name(std::string_view name);

}  // namespace console
