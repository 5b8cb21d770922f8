// Animated GIF recordings of the display: the CGA palette, each picture held
// for its virtual time, unchanged pictures merged. The same frames at the
// same times give the same bytes.
#pragma once

#include <console_backend>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace console {

class GifRecorder {
public:
    // A recording that starts at virtual time start_ms; every mode pixel
    // becomes scale x scale pixels (1 to 8).
    GifRecorder(int scale, double start_ms);
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // From ms on the display shows frame (an invalid frame is ignored).
    void frame(const Frame& frame, double ms);

    // Ends the recording at ms and gives the file's bytes (empty when no
    // frame was ever given). Nothing can be added afterwards.
    std::vector<std::uint8_t> finish(double ms);

    // Delays shorter than this are shown longer by the usual viewers, so a
    // picture that would last less is merged into the one after it.
    static constexpr int min_delay_cs = 2;

private:
    struct Encoder;
    void emit(int delay_cs);
    void widen();

    int scale_;
    long long start_cs_;          // when the pending picture began
    int canvas_w_ = 0;            // in mode pixels: 320 or 640 (a 320 frame on 640 is doubled)
    std::vector<std::uint8_t> canvas_;   // what the file shows after its last image
    std::vector<std::uint8_t> pending_;  // the picture shown since start_cs_
    bool have_pending_ = false;
    bool finished_ = false;
    std::unique_ptr<Encoder> encoder_;
};

// Writes bytes to path through a temporary file beside it, so that the
// path holds either nothing new or the whole file; false with errno set on
// failure.
bool write_file_whole(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace console
