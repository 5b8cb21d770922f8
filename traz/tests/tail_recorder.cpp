// A stand-in for the copy program: appends its arguments to the file named
// by ZORBLATT_TAIL_RECORD, one line "argc=N" and then each argument in
// brackets, so a test sees the exact command tail it was given.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* record = std::getenv("ZORBLATT_TAIL_RECORD");
    if (!record) return 3;
    std::FILE* f = std::fopen(record, "a");
    if (!f) return 3;
    std::fprintf(f, "argc=%d\n", argc);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "[%s]\n", argv[i]);
    std::fclose(f);
    return 0;
}
