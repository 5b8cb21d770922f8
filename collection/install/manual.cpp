// Writes the collection's manual page from the program table and the
// command line's tables, at build time:
//   zorblatt_manual OUT.6 NAME...   (the names the page is for)
#include "help.h"
#include "programs.h"

#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zorblatt_manual OUT.6 NAME...\n");
        return 2;
    }
    const std::vector<std::string_view> names(argv + 2, argv + argc);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << console::manual_page(collection_programs(), names);
    out.close();
    if (!out) {
        std::fprintf(stderr, "zorblatt_manual: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
