// What the programs say of themselves: --help, --version and the manual
// page, all from the program table and the command line's tables.
#pragma once

#include <console_host>

#include <span>
#include <string>
#include <string_view>

namespace console {

// The collection's version, as the build gives it.
std::string_view collection_version();

// --help of `program`: what it is, its keys, the options and the variables
// of the run contract, the files; lines of at most 79 characters.
std::string help_text(const Program& program, std::span<const Program> programs);

// --version of `program`.
std::string version_text(const Program& program);

// The collection's manual page, in the man format (section 6), for the
// programs that `user_programs` names (the stand-ins are left out) and the
// rest of the table mentioned.
std::string manual_page(std::span<const Program> programs, std::span<const std::string_view> user_programs);

}  // namespace console
