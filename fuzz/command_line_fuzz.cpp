// Fuzz entry for the command line: the bytes are the options, one a line
// (a NUL ends the input, as it ends an argument). Whatever they are, the
// reader gives a run contract or a refusal with status 2, and a run's
// contract is the one its variables give without any option.
#include "command_line.h"
#include "environment.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> args;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) args.push_back(line);

    const std::map<std::string, std::string> display = {{"DISPLAY", ":0"}};
    const auto line = console::read_command_line("prog", args, test_support::environment_of(display));
    if (const auto* error = std::get_if<console::ContractError>(&line)) {
        check(error->status == 2 && !error->message.empty());
        return 0;
    }
    const auto& asked = std::get<console::CommandLine>(line);
    if (asked.action != console::CommandLine::Action::run) return 0;
    std::map<std::string, std::string> vars = display;
    for (const auto& [name, value] : asked.variables) vars[name] = value;
    const auto again = console::read_command_line("prog", {}, test_support::environment_of(vars));
    check(std::holds_alternative<console::CommandLine>(again));
    check(std::get<console::CommandLine>(again).contract == asked.contract);
    return 0;
}
