// The page's entry: the collection's programs on the page (or headless, for
// the page's tests), started by the name the page gives (`?program=`). When
// the last program ends, the page hears its exit status.
#include "programs.h"

#include <emscripten.h>

EM_JS(void, page_ended, (int status), {
    if (Module.ended) Module.ended(status);
});

// The touch keys' layout of the program of that name (the page asks at each
// program start); empty where the table has none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zb_touch_keys(const char* name) {
    const console::Program* program = console::find_program(collection_programs(), name);
    // The table's texts are whole string literals, so each ends in a NUL.
    return program && !program->touch_keys.empty() ? program->touch_keys.data() : "";
}

int main(int argc, char** argv) {
    const int status = console::host_main(collection_programs(), argc, argv);
    page_ended(status);
    return status;
}
