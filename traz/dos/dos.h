// The DOS services the file mover and its copy program use, as one record of
// functions. The host layer (host.h) fills it from the host file system;
// tests copy it and replace single entries to inject failures or keys.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// DOS error codes, as the services report them (0 is success).
enum : int {
    ok = 0,
    file_not_found = 2,
    path_not_found = 3,
    access_denied = 5,
    invalid_drive = 15,
    not_same_device = 17,
    no_more_files = 18,
    file_exists = 80,
    same_file = 0x100,  // copy_file only: source and target are one host file
    interrupted = 0x101 // copy_file only: an interrupt arrived while copying
};

// File attribute bits.
enum : int { attr_read_only = 0x01, attr_directory = 0x10, attr_archive = 0x20 };

// What read_reply_key gives when there is no more input.
constexpr int end_of_input = -1;

// The program's own search record. find_first fills it, find_next goes on
// from it; the moves made between the calls do not disturb it.
struct SearchRecord {
    std::string name;                  // the name found, as DOS shows it
    std::string folder;                // host folder searched
    std::vector<std::string> pending;  // host names still to report, the next one last
};

struct Services {
    std::function<int()> current_drive;  // 0 = A
    // Attribute bits of a directory entry; none when there is no entry (a
    // drive root, "C:" alone and a path ending in "\" have none).
    std::function<std::optional<int>(const std::string& path)> get_attributes;
    // Open for reading and close: true for a regular file that DOS sees.
    std::function<bool(const std::string& path)> file_exists;
    std::function<int(const std::string& path)> delete_file;
    // Refuses an existing new name, as DOS does.
    std::function<int(const std::string& from, const std::string& to)> rename_file;
    // Deletes "to" (a read-only or missing "to" as delete_file treats it) and
    // renames "from" to it, as one step: either both happen or neither.
    std::function<int(const std::string& from, const std::string& to)> replace_file;
    std::function<int(const std::string& pattern, SearchRecord& record)> find_first;
    std::function<int(SearchRecord& record)> find_next;
    // Copies a file completely and flushes it to disk before it appears under
    // its name; replaces an existing target only when asked to.
    std::function<int(const std::string& from, const std::string& to, bool replace)> copy_file;
    std::function<void()> flush_keyboard;
    // One key without echo; extended keys are skipped; end_of_input at the end.
    std::function<int()> read_reply_key;
    std::function<void(std::string_view text)> write;
    // A variable of the environment block; PATH is shown as DOS paths.
    std::function<std::optional<std::string>(std::string_view name)> environment;
    // True when the file may be started: a regular, executable file that
    // only its owner (the running user or root) can change.
    std::function<bool(const std::string& path)> can_run;
    // Starts a program with a command tail and waits for it; the tail
    // reaches it as one argument, no shell is involved. Gives its exit
    // status, or a negative number when it could not be started.
    std::function<int(const std::string& program, const std::string& tail)> run_program;
    // Holds interrupts (Ctrl-C, SIGINT, SIGTERM, SIGHUP) off while on;
    // one that arrived meanwhile takes effect when the hold ends.
    std::function<void(bool on)> hold_interrupts;
};

// Holds interrupts off for the life of the guard.
struct InterruptHold {
    explicit InterruptHold(Services& services) : dos(services) { dos.hold_interrupts(true); }
    ~InterruptHold() { dos.hold_interrupts(false); }
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;
    Services& dos;
};

// ---- Pure rules of names, patterns and the command tail ----

// Capitals of a-z only; every other byte stays.
std::string upper(std::string_view text);

// The DOS name of a host name: in capitals when it fits 8.3 (a name of 1-8
// characters, optionally "." and an extension of 1-3, each character a
// letter, digit or one of !#$%&'()-@^_`{}~); none when it does not fit.
std::optional<std::string> dos_name(std::string_view host_name);

// The 11-character form of a name or pattern: name part padded to 8 with
// blanks, extension to 3; "*" fills the rest of its part with "?" and what
// follows it in that part is ignored. None when the text cannot be a DOS
// name: a part too long (never cut into another name), a second ".", a
// character DOS does not allow.
std::optional<std::string> pattern_form(std::string_view pattern);

// DOS wildcard match of a name against a pattern: "?" matches any character
// and the blank padding.
bool matches(std::string_view pattern, std::string_view name);

bool has_wildcards(std::string_view text);

// "\" and "/" both separate path parts, as DOS accepts both.
inline bool is_separator(char c) { return c == '\\' || c == '/'; }

// Where the last part of a path (the name or pattern) begins: after the
// last separator, or after a drive prefix such as "D:".
std::size_t name_start(std::string_view path);

// The command tail DOS gives a program, from the host arguments: joined by
// single blanks, cut at the first carriage return or line feed.
std::string command_tail(const std::vector<std::string>& arguments);

// The words of a command tail: cut at every run of blanks and tabs, no
// quoting.
std::vector<std::string> split_tail(std::string_view tail);

// The first ordinary key in what a terminal sent at once. Extended keys
// are skipped: NUL, and the escape sequences of cursor and function keys
// (ESC "[" ... final byte, ESC "O" and a byte, ESC and one byte for Alt).
// Esc alone is the key 27. Gives end_of_input when there is none.
int first_key(std::string_view bytes);

}  // namespace dos
