// The process entry shared by the file mover and its copy program: builds
// the DOS layer from the process and runs a program over its command tail.
#pragma once

#include "dos/dos.h"

#include <functional>
#include <string_view>

namespace traz {

// Builds the DOS layer from the environment, the working folder, standard
// input and standard output, runs the program and gives the exit status.
// name is the program's, in the names of the files it leaves away from
// their names. A drive mapping or a working folder that cannot be read
// stops it at start with status 2, as does a lack of memory ("not enough
// memory"), at start or later.
int host_main(int argc, char** argv, const char* name,
              const std::function<int(dos::Services&, std::string_view)>& program);

}  // namespace traz
