// The page's entry: the collection's programs on the page (or headless, for
// the page's tests), started by the name the page gives (`?program=`). When
// the last program ends, the page hears its exit status.
#include "programs.h"

#include <emscripten.h>

EM_JS(void, page_ended, (int status), {
    if (Module["ended"]) Module["ended"](status);
});

int main(int argc, char** argv) {
    const int status = console::host_main(collection_programs(), argc, argv);
    page_ended(status);
    return status;
}
