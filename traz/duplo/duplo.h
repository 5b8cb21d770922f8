// DUPLO.EXE, the copy program the file mover starts for moves between
// drives. Command tail: option groups ("-" and letters d, q, v, ! in any
// case), a source path whose last part may hold wildcards, and a target (a
// directory, a drive, a file name, or nothing for the current directory).
//   d  move: delete each source once its copy is complete and on disk
//   q  quiet: report failures only
//   v  ask before every file
//   !  replace existing targets without asking
// The exit status is 0 when every matching file was copied (or skipped by
// the answer N), 1 otherwise.
#pragma once

#include "dos/dos.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duplo {

struct Options {
    bool usage_error = false;
    bool move = false;
    bool quiet = false;
    bool ask_each = false;
    bool replace = false;
    std::string source;  // in capitals
    std::optional<std::string> target;
};

Options read_options(const std::vector<std::string>& words);

// The reason shown for a DOS error code.
std::string reason(int error);

int run(dos::Services& dos, std::string_view command_tail);

}  // namespace duplo
