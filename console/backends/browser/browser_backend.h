// The browser back-end: the display on the page's canvas, the speaker
// through Web Audio, keys from the page's keyboard events, and real time
// kept in step with the virtual clock by sleeping through the page's event
// loop (Asyncify). Its page side is browser_page.js.
#pragma once

#include <console_backend>

#include <memory>

namespace console {

struct BrowserOptions {
    bool mute = false;              // start with the sound off (F12 and the page's button toggle it)
    bool monitor = false;           // start in the monitor look (Ctrl+F9 toggles it)
    double audio_latency_ms = 100;  // virtual time is heard this much after it is shown
};

std::unique_ptr<Backend> make_browser_backend(const BrowserOptions& options);

}  // namespace console
