// The collection's one executable. The disk holds it under each program's
// name; the name it is started by says which program runs first.
#include "programs.h"

int main(int argc, char** argv) {
    return console::host_main(collection_programs(), argc, argv, collection_user_state());
}
