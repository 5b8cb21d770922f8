// A back-end around another one that records what it shows as a GIF, from
// the first program's start to the end of the run (across programs started
// by exec too, which go on with the same file).
#pragma once

#include <console_backend>

#include <memory>
#include <string>

namespace console {

struct RecordOptions {
    std::string path;    // the GIF to write at the end of the run
    int scale = 1;       // pixels a mode pixel, each way (1 to 8)
    std::string resume;  // a recording handed over by the program before (ZORBLATT_RECORD_PART)
};

// The environment variable that carries a recording across exec.
inline constexpr const char* record_part_variable = "ZORBLATT_RECORD_PART";

// The inner back-end with a recording around it. Frames are rendered for
// it even when the inner one is not real-time (headless); everything else
// goes on to the inner one unchanged. nullptr when the recording cannot be
// written (a FIFO no one reads, a folder), with the reason in `error`.
std::unique_ptr<Backend> make_recording_backend(std::unique_ptr<Backend> inner, const RecordOptions& options,
                                                std::string* error = nullptr);

// Finishes a recording that was handed over for an exec that failed; the
// reason when it could not be written, or "".
std::string finish_handed_over_recording(const RecordOptions& options);

}  // namespace console
