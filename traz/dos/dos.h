// The DOS services the file mover and its copy program use, as one record of
// functions. The host layer (host.h) fills it from the host file system;
// tests copy it and replace single entries to inject failures or keys.
#pragma once

#include <functional>
#include <memory>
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
    same_file = 0x100,   // copies only: source and target are one host file
    interrupted = 0x101  // copies only: an interrupt arrived while copying
};

// File attribute bits.
enum : int { attr_read_only = 0x01, attr_directory = 0x10, attr_archive = 0x20 };

// What read_reply_key gives when there is no more input.
constexpr int end_of_input = -1;

// The program's own search record. find_first fills it, find_next goes on
// from it; the moves made between the calls do not disturb it.
struct SearchRecord {
    std::string name;                    // the name found, as DOS shows it
    std::vector<std::string> pending;    // host names still to report, the next one last
    std::shared_ptr<const void> folder;  // the folder searched, held by the layer
};

// A file taken away from its name under a parking name of this run's own,
// which no search lists and no other run uses, until it gets a name again
// (unpark_file, restore_parked) or is deleted (drop_parked).
struct Parked {
    int id = -1;             // the layer's record of it
    bool read_only = false;  // its attribute
};

// How a started program ended.
struct ProgramEnd {
    bool started = false;  // false: it could not be started, nothing ran
    bool killed = false;   // ended by a signal, not by its own exit
    int status = 0;        // its exit status, or the signal that ended it
    int id = 0;            // its process number, which names what it leaves on disk
};

struct Services {
    std::function<int()> current_drive;  // 0 = A
    // Attribute bits of a directory entry; none when there is no entry (a
    // drive root, "C:" alone and a path ending in "\" have none).
    std::function<std::optional<int>(const std::string& path)> get_attributes;
    // Open for reading and close: true for a regular file that DOS sees.
    std::function<bool(const std::string& path)> file_exists;
    // Takes the file at path away from its name, in one step, into folder (a
    // DOS folder: "" or "D:" for the current directory of a drive, or a path
    // ending in "\") on the same drive. Whatever file holds the name at that
    // moment is the one taken.
    std::function<int(const std::string& path, const std::string& folder, Parked& parked)> park_file;
    // Gives a parked file the name "to" on its drive. An existing "to" is
    // refused unless replace is set; then it is deleted and the file takes
    // its name in one step (a read-only file and a folder are refused).
    std::function<int(const Parked& parked, const std::string& to, bool replace)> unpark_file;
    // Gives a parked file back the name it had.
    std::function<int(const Parked& parked)> restore_parked;
    std::function<int(const Parked& parked)> drop_parked;
    std::function<int(const std::string& pattern, SearchRecord& record)> find_first;
    std::function<int(SearchRecord& record)> find_next;
    // Copies a file completely and flushes it to disk before it appears under
    // its name; replaces an existing target only when asked to.
    std::function<int(const std::string& from, const std::string& to, bool replace)> copy_file;
    std::function<int(const Parked& from, const std::string& to, bool replace)> copy_parked;
    std::function<void()> flush_keyboard;
    // One key without echo; extended keys are skipped; end_of_input at the end.
    std::function<int()> read_reply_key;
    std::function<void(std::string_view text)> write;
    // A variable of the environment block; PATH is shown as DOS paths.
    std::function<std::optional<std::string>(std::string_view name)> environment;
    // True when the file may be started: a regular, executable file, not a
    // link, that only its owner (the running user or root) can change.
    std::function<bool(const std::string& path)> can_run;
    // Starts a program with a command tail and waits for it; the tail
    // reaches it as one argument, no shell is involved. What is started is
    // the file checked as can_run checks it, held open from the check on.
    std::function<ProgramEnd(const std::string& program, const std::string& tail)> run_program;
    // After a started program was killed: in folder (as for park_file),
    // the files it had taken away get their names back and its unfinished
    // copies are removed.
    std::function<void(int id, const std::string& folder)> recover_after;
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
// and the blank padding. "." and ".." match as the folder entries DOS keeps
// under those names (".", then blanks).
bool matches(std::string_view pattern, std::string_view name);

bool has_wildcards(std::string_view text);

// A DOS device name (NUL, CON, AUX, PRN, COM1-COM4, LPT1-LPT3) with or
// without an extension: such a name is a device in every folder, never a
// file.
bool is_device_name(std::string_view name);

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
