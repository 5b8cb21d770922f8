/*
 * Wraps another back-end, passing calls through to it while copying each changed picture into a
 * GIF recorder. Times reported by the running program go through seen(), which keeps the latest
 * one, and offset_ shifts them onto one timeline that spans successive programs. The recording is
 * closed by whichever comes first of write_outputs(), a successful hand_over_outputs() or
 * finish(); written_ makes later calls leave it alone.
 */
#include "recording_backend.h"

#include "gif_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <stdlib.h>

namespace console {

namespace {

class RecordingBackend final : public Backend {
public:
    RecordingBackend(std::unique_ptr<Backend> inner, const RecordOptions& options,
                     std::unique_ptr<GifRecorder> recorder)
        : inner_(std::move(inner)), path_(options.path), recorder_(std::move(recorder)) {}

    bool realtime() const override { return inner_->realtime(); }
    bool wants_frames() const override { return true; }
    bool draws_cursor() const override { return inner_->draws_cursor(); }

    void present(const Frame& frame, bool changed, double now_ms) override {
        seen(now_ms);
        // Unchanged pictures are skipped, except the first one after each program start, which is
        // recorded even when changed is false.
        if (changed || !presented_) recorder_->frame(frame, offset_ + now_ms);
        presented_ = true;
        // wants_frames() is true for the recorder's sake, so frames arrive here even when the
        // wrapped back-end has no use for them.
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
        // If the first program was last seen at 1500 ms, a frame at 200 ms in the next one is
        // recorded at 1700. last_ms_ must be reset after the addition, or that time would count
        // twice.
        offset_ += last_ms_;
        last_ms_ = 0;
        presented_ = false;
        inner_->start_program(name);
    }

    std::string exec_state() const override { return inner_->exec_state(); }

    // The wrapped back-end's outputs (the line mode's lines) and the
    // recording: what failed of either, the wrapped one's first.
    std::optional<std::string> write_outputs(double now_ms) override {
        seen(now_ms);
        const std::optional<std::string> inner = inner_->write_outputs(now_ms);
        // Runs even when the wrapped back-end failed, so one failure does not cost the other
        // output.
        const std::optional<std::string> own = write_recording();
        if (inner && own) return *inner + "\n" + *own;
        return inner ? inner : own;
    }

    void hand_over_outputs(double now_ms) override {
        seen(now_ms);
        if (!written_) {
            const std::string state = recorder_->hand_over(offset_ + last_ms_);
            // With an empty state written_ stays false, so a later finish() still asks the
            // recorder for its result and can report it.
            if (!state.empty()) {
                ::setenv(record_part_variable, state.c_str(), 1);
                written_ = true;
            }
        }
        inner_->hand_over_outputs(now_ms);
    }

    void finish(double now_ms) override {
        seen(now_ms);
        if (auto failure = write_recording()) std::fprintf(stderr, "%s\n", failure->c_str());
        inner_->finish(now_ms);
    }

private:
    std::optional<std::string> write_recording() {
        if (written_) return std::nullopt;
        // Set before the attempt, so a failure is reported once and not retried.
        written_ = true;
        const std::string problem = recorder_->finish_file(offset_ + last_ms_);
        // Compared by text, so this must match the recorder's wording exactly.
        if (problem == "nothing was shown") return "no recording written to " + path_ + ": nothing was shown";
        if (!problem.empty()) return "cannot write the recording " + path_ + ": " + problem;
        return std::nullopt;
    }

    void seen(double ms) {
        // The maximum keeps time from running backwards: 100 then 90 stays 100. An infinity let in
        // here would stick and spoil offset_ too.
        if (std::isfinite(ms)) last_ms_ = std::max(last_ms_, ms);
    }

    std::unique_ptr<Backend> inner_;
    std::string path_;
    std::unique_ptr<GifRecorder> recorder_;
    double offset_ = 0;   // the recording's time at the running program's 0
    double last_ms_ = 0;  // the latest time of the running program seen
    bool presented_ = false;
    bool written_ = false;
};

std::unique_ptr<GifRecorder> recorder_for(const RecordOptions& options) {
    if (!options.resume.empty()) {
        // A state that cannot be resumed falls through to a fresh recording at time 0.
        if (auto resumed = GifRecorder::resume(options.scale, options.path, options.resume)) return resumed;
    }
    return std::make_unique<GifRecorder>(options.scale, 0.0, options.path);
}

}  // namespace

// Returns nullptr on failure; a null inner leaves *error untouched. Since inner is taken by value,
// it is destroyed if the recorder cannot start.
std::unique_ptr<Backend> make_recording_backend(std::unique_ptr<Backend> inner, const RecordOptions& options,
                                                std::string* error) {
    if (!inner) return nullptr;
    auto recorder = recorder_for(options);
    if (!recorder->error().empty()) {
        if (error) *error = "cannot write the recording " + options.path + ": " + recorder->error();
        return nullptr;
    }
    return std::make_unique<RecordingBackend>(std::move(inner), options, std::move(recorder));
}

std::string finish_handed_over_recording(const RecordOptions& options) {
    if (options.resume.empty()) return {};
    auto resumed = GifRecorder::resume(options.scale, options.path, options.resume);
    // Unlike recorder_for(), no new recording is begun here, as there would be no pictures to put
    // in it.
    if (!resumed) return "the recording's part was lost";
    return resumed->finish_file(0);
}

}  // namespace console
