// Animated GIF recordings of the display: the CGA palette, each picture held
// for its virtual time, unchanged pictures merged. The same frames at the
// same times give the same bytes.
//
// A recording to a file goes to the disk as it is made (memory stays the
// same however long it runs): into a new file beside the target, renamed
// into place at the end. Until the first 640-column frame a second file of
// the same pictures at double width is written along, so that widening the
// canvas from 320 to 640 columns goes on in that one and nothing written is
// read again. A recording to a FIFO or a device is made in unnamed files and
// written into it at the end. SIGTERM, SIGINT or SIGHUP end a recording to a
// file with what it holds, the picture on the screen included.
#pragma once

#include <console_backend>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace console {

class OutputFile;

class GifRecorder {
public:
    // A recording in memory that starts at virtual time start_ms; every mode
    // pixel becomes scale x scale pixels (1 to 8).
    GifRecorder(int scale, double start_ms);
    // A recording into the file `target`; error() says when it cannot be.
    GifRecorder(int scale, double start_ms, const std::filesystem::path& target);
    // A recording into a new file: the first of names(1), names(2) ... that
    // is free when it ends (written() then says which); no file is put under
    // any of them before.
    GifRecorder(int scale, double start_ms, std::function<std::filesystem::path(int)> names);
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Why a recording to a file cannot go on ("" while it can).
    const std::string& error() const { return error_; }

    // From ms on the display shows frame (an invalid frame is ignored).
    void frame(const Frame& frame, double ms);

    // Ends the recording at ms. In memory: the file's bytes (empty when no
    // frame was ever given). Nothing can be added afterwards.
    std::vector<std::uint8_t> finish(double ms);

    // Ends a recording to a file at ms: "" when it was written, else why not
    // (nothing written when nothing was shown).
    std::string finish_file(double ms);
    // The file a finished recording went to.
    const std::filesystem::path& written() const { return written_; }

    // Ends this process's part of a recording to a file, for a program
    // started by exec to go on with: what it needs, as text for the
    // environment, and the files left open for it (empty when nothing was
    // shown yet or the recording failed; it is then finished here).
    std::string hand_over(double ms);
    // A recording to `target` that goes on from a part handed over; nullptr
    // when `state` is not one.
    static std::unique_ptr<GifRecorder> resume(int scale, const std::filesystem::path& target,
                                               const std::string& state);

    // Delays shorter than this are shown longer by the usual viewers, so a
    // picture that would last less is merged into the one after it.
    static constexpr int min_delay_cs = 2;

    struct Stream;

private:
    GifRecorder(int scale, double start_ms, bool to_file);
    void start(int width);
    void encode_pending();
    void commit_pending(int delay_cs);
    void widen();
    void publish();
    void open_target();
    Stream* live() const;

    int scale_;
    long long start_cs_;                 // when the pending picture began
    int canvas_w_ = 0;                   // in mode pixels: 320 or 640 (a 320 frame on 640 is doubled)
    std::vector<std::uint8_t> canvas_;   // what the file shows after its last image
    std::vector<std::uint8_t> pending_;  // the picture shown since start_cs_
    bool have_pending_ = false;
    bool finished_ = false;
    bool to_file_ = false;
    std::filesystem::path target_, written_;
    std::function<std::filesystem::path(int)> names_;  // set for a recording under a new name
    int place_fd_ = -1;                                // the FIFO or device written at the end
    std::unique_ptr<OutputFile> probe_;                // the target's new file, opened at the start
    std::string error_;
    std::unique_ptr<Stream> narrow_, wide_;  // narrow_ only while the canvas is 320 columns
    int signal_slot_ = -1;
};

}  // namespace console
