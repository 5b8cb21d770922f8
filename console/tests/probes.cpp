// A pair of tiny console programs for the run-contract tests: the first
// reads two keys and chains to the second, which shows what it reads.
#include <console_host>

#include <string>

namespace {

void probe(console::Console& con) {
    const std::string me = PROBE_NAME;
    con.print_text(me + ":");
    if (me == "probe_first") {
        con.print_text(con.wait_key());
        con.print_text(con.wait_key(), true);
        con.chain_program("PROBE_SECOND");
    }
    for (;;) con.print_text(con.wait_key());
}

}  // namespace

constexpr console::Program programs[] = {{PROBE_NAME, probe}};

int main(int argc, char** argv) { return console::host_main(programs, argc, argv); }
