// The collection's one executable. The disk holds it under each program's
// name; the name it is started by says which program runs first.
#include "programs.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // The build asks for the names, to make the disk's links.
    if (argc == 2 && std::strcmp(argv[1], "--list-programs") == 0) {
        for (const console::Program& p : collection_programs()) std::printf("%.*s\n", static_cast<int>(p.name.size()), p.name.data());
        return 0;
    }
    return console::host_main(collection_programs(), argc, argv);
}
