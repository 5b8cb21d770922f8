// Writes, at build time and from the program table, the collection's manual
// page for the programs the user starts (the stand-ins are left out), and
// their names one a line: the names the install links to the executable and
// to the page, and the metadata's binaries.
//   zorblatt_manual OUT.6 NAMES.txt
#include "help.h"
#include "programs.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool write(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "zorblatt_manual: cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zorblatt_manual OUT.6 NAMES.txt\n");
        return 2;
    }
    std::vector<std::string_view> names;
    std::string list;
    for (const console::Program& p : collection_programs()) {
        if (p.started_by != console::Program::StartedBy::user) continue;
        names.push_back(p.name);
        list += std::string(p.name) + "\n";
    }
    return write(argv[1], console::manual_page(collection_programs(), names)) && write(argv[2], list) ? 0 : 2;
}
