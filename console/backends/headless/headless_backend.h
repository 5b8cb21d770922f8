// The headless back-end: no window, no sound, no sleeping. Keys come from a
// key script; the virtual clock runs as fast as the program does.
#pragma once

#include <console_backend>

#include "keyscript.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace console {

class HeadlessBackend final : public Backend {
public:
    // items: a parsed key script; script_size: its length in bytes.
    explicit HeadlessBackend(std::vector<ScriptItem> items = {}, std::size_t script_size = 0);

    bool realtime() const override { return false; }
    void present(const Frame&, bool, double) override {}
    void speaker(double, float) override {}
    void poll_input(InputSink& sink) override;
    bool input_exhausted() const override;
    std::optional<double> next_input_ms() const override { return wait_until_; }
    void sleep_until(double) override {}
    // A wait under way starts again for the next program, whose clock starts at 0.
    void start_program(std::string_view) override { wait_until_.reset(); }

    // Byte offset in the script of the first key the program has not read,
    // given how many of the keys handed over still wait in the buffer.
    std::size_t resume_offset(std::size_t keys_still_buffered) const;

private:
    void release_keys(InputSink& sink);

    std::vector<ScriptItem> items_;
    std::size_t script_size_ = 0;
    std::size_t next_ = 0;
    bool started_ = false;
    std::optional<double> wait_until_;
    std::vector<std::size_t> released_offsets_;
};

}  // namespace console
