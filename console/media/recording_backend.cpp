#include "recording_backend.h"

#include "gif_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace console {

namespace {

class RecordingBackend final : public Backend {
public:
    RecordingBackend(std::unique_ptr<Backend> inner, const RecordOptions& options)
        : inner_(std::move(inner)), path_(options.path), recorder_(options.scale, 0.0) {}

    bool realtime() const override { return inner_->realtime(); }
    bool wants_frames() const override { return true; }
    bool draws_cursor() const override { return inner_->draws_cursor(); }

    void present(const Frame& frame, bool changed, double now_ms) override {
        seen(now_ms);
        if (changed || !presented_) recorder_.frame(frame, offset_ + now_ms);
        presented_ = true;
        if (inner_->wants_frames()) inner_->present(frame, changed, now_ms);
    }
    void speaker(double at_ms, float hz) override {
        seen(at_ms);
        inner_->speaker(at_ms, hz);
    }
    void poll_input(InputSink& sink) override {
        seen(sink.moment().now_ms);
        inner_->poll_input(sink);
    }
    bool input_exhausted() const override { return inner_->input_exhausted(); }
    std::optional<double> next_input_ms() const override { return inner_->next_input_ms(); }
    void sleep_until(double now_ms) override { inner_->sleep_until(now_ms); }

    // Each program's clock starts at 0; the recording's goes on.
    void start_program(std::string_view name) override {
        offset_ += last_ms_;
        last_ms_ = 0;
        presented_ = false;
        inner_->start_program(name);
    }

    std::string exec_state() const override { return inner_->exec_state(); }

    std::optional<std::string> write_outputs(double now_ms) override {
        seen(now_ms);
        if (written_) return std::nullopt;
        written_ = true;
        const auto bytes = recorder_.finish(offset_ + last_ms_);
        if (bytes.empty()) return "no recording written to " + path_ + ": nothing was shown";
        if (!write_file_whole(path_, bytes)) return "cannot write the recording " + path_ + ": " + std::strerror(errno);
        return std::nullopt;
    }

    void finish(double now_ms) override {
        if (auto failure = write_outputs(now_ms)) std::fprintf(stderr, "%s\n", failure->c_str());
        inner_->finish(now_ms);
    }

private:
    void seen(double ms) {
        if (std::isfinite(ms)) last_ms_ = std::max(last_ms_, ms);
    }

    std::unique_ptr<Backend> inner_;
    std::string path_;
    GifRecorder recorder_;
    double offset_ = 0;   // the recording's time at the running program's 0
    double last_ms_ = 0;  // the latest time of the running program seen
    bool presented_ = false;
    bool written_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_recording_backend(std::unique_ptr<Backend> inner, const RecordOptions& options) {
    if (!inner) return nullptr;
    return std::make_unique<RecordingBackend>(std::move(inner), options);
}

}  // namespace console
