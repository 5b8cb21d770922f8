// Programs outside the collection's table: found on the disk or PATH and
// started by replacing the process.
#pragma once

#include <filesystem>
#include <string>

namespace console {

// An executable regular file named `name` (the case of names ignored) in
// the folder of the running program, else in a folder of PATH; empty when
// there is none. A name with a path in it finds nothing.
std::filesystem::path find_outside_program(const std::string& name, const std::string& path_variable);

// Whether `file` is this very executable (a link to it, as the disk's
// program names are).
bool same_executable(const std::filesystem::path& file);

// Replaces the process with the program at `file`, started by `name` in
// lower case. Returns only when that fails, with the reason.
std::string exec_program(const std::filesystem::path& file, const std::string& name);

}  // namespace console
