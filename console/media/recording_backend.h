// A back-end around another one that records what it shows as a GIF, from
// the first program's start to the end of the run.
#pragma once

#include <console_backend>

#include <memory>
#include <string>

namespace console {

struct RecordOptions {
    std::string path;  // the GIF to write at the end of the run
    int scale = 1;     // pixels a mode pixel, each way (1 to 8)
};

// The inner back-end with a recording around it. Frames are rendered for
// it even when the inner one is not real-time (headless); everything else
// goes on to the inner one unchanged.
std::unique_ptr<Backend> make_recording_backend(std::unique_ptr<Backend> inner, const RecordOptions& options);

}  // namespace console
