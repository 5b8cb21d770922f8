// The file mover: moves files by renaming them on one drive and hands moves
// between drives to the copy program DUPLO.EXE.
#pragma once

#include "dos/dos.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace traz {

// ---- Decisions, pure ----

struct Arguments {
    bool usage_error = false;
    bool quiet = false;
    bool ask_each = false;
    std::optional<std::string> source_list;  // as written
    std::optional<std::string> target;       // as written
};

// Reads the words of the command tail from left to right: option groups
// ("-" and letters Q, V in any case; "-" alone does nothing), the source
// list, the target; anything more is a usage error.
Arguments read_arguments(const std::vector<std::string>& words);

// The longest target the program takes: its buffer is 80 bytes.
constexpr std::size_t max_target = 79;
// The longest source path and directory part: 80-byte buffers.
constexpr std::size_t max_path = 79;
// The longest path of the copy program that DOS is handed: a 45-byte buffer.
constexpr std::size_t max_program_path = 44;
// The longest command tail DOS passes to a program.
constexpr std::size_t max_tail = 126;

struct TargetChoice {
    bool usage_error = false;
    std::string target_path;
    std::optional<std::size_t> name_slot;
};

// Classifies the target. source_list is in capitals already; is_directory
// is asked about the adjusted target only. "/" counts as "\" here, as it
// does in every DOS path.
template <typename IsDirectory>
TargetChoice classify_target(const std::optional<std::string>& target, const std::string& source_list,
                             IsDirectory&& is_directory);

struct Element {
    std::string drive_prefix;    // "D:" or empty
    std::string directory_part;  // up to and including the last separator
    std::string name_part;       // the pattern
};

// Splits one element of the source list.
Element split_element(std::string_view element);

// The drive a path lies on: its prefix letter, else the current drive.
char drive_of(std::string_view path, char current_drive);

// Where a file waits while it is moved: the current directory of the
// element's drive ("" or "D:"), under a parking name of the run's own.
std::string parking_folder(const std::string& drive_prefix);

// The target of one found file.
std::string target_for(const std::string& target_path, std::optional<std::size_t> name_slot, std::string_view name);

// "-d", then q, v, and always "!".
std::string option_word(bool quiet, bool ask_each);

// The command tail for the copy program: option word, blank, source path,
// blank, target path (empty when there is no target); no leading blank.
std::string copy_tail(bool quiet, bool ask_each, const std::string& source_path, const std::string& target_path);

enum class Reply { yes, all, stop, no };

// The answer a key gives to a question: y or Y, "!", Ctrl-C (3); every other
// key, and the end of input, is N.
Reply reply_for(int key);

// Where to look for the copy program along PATH: each directory in order,
// "\" unless it ends in "\" or "/", then "DUPLO.EXE". The value is read up to
// 255 characters; a directory cut by that limit is left out rather than
// searched under a shortened name, and so is an empty one (the current
// directory has been searched first).
std::vector<std::string> program_candidates(std::string_view path_value);

// ---- The program ----

// Runs the file mover over a command tail; gives the exit code.
int run(dos::Services& dos, std::string_view command_tail);

// ---- Template definition ----

template <typename IsDirectory>
TargetChoice classify_target(const std::optional<std::string>& target, const std::string& source_list,
                             IsDirectory&& is_directory) {
    TargetChoice choice;
    if (!target) {
        choice.name_slot = 0;
        return choice;
    }
    std::string& path = choice.target_path;
    path = dos::upper(*target);
    if (path.size() > max_target) {
        choice.usage_error = true;
        return choice;
    }
    if (path.size() > 1 && dos::is_separator(path.back()) && path[path.size() - 2] != ':') path.pop_back();
    if (is_directory(path)) {
        path += "\\";
        choice.name_slot = path.size();
    } else if (!path.empty() && (path.back() == ':' || dos::is_separator(path.back()))) {
        choice.name_slot = path.size();
    } else if (source_list.find_first_of("*?,") != std::string::npos) {
        choice.usage_error = true;
    }
    return choice;
}

}  // namespace traz
