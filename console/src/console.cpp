// The Console object: the clock, the trace and the inspection a program
// and its tests see; the rest of its services live by subject beside it.
#include "core.h"

namespace console {

Console::Console(Backend& backend, ConsoleOptions options)
    : core_(std::make_unique<Core>(backend, std::move(options))) {}

Console::~Console() = default;

Core& core_of(Console& con) { return *con.core_; }

double Console::now_ms() const { return core_->now; }

void Console::spend(Work work, long count) {
    if (count > 0) core_->advance(work_cost_ms(work) * static_cast<double>(count));
}

const std::vector<std::string>& Console::trace() const { return core_->trace_lines; }

Snapshot Console::snapshot() const { return core_->make_snapshot(); }

void Console::write_dump(const std::string& prefix) const { core_->write_dump(prefix); }

ScreenMode Console::screen_mode() const { return core_->mode; }
int Console::columns() const { return core_->cols; }

}  // namespace console
