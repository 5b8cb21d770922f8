// The two ways a program ends: starting another one, and back to DOS.
#include "core.h"

namespace console {

void Console::chain_program(std::string_view name) {
    core_->trace_chain(name);
    core_->stop(ProgramStop::Reason::chained, 0, std::string(name));
}

void Console::end_program() { core_->stop(ProgramStop::Reason::ended, 0); }

}  // namespace console
