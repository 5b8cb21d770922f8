#include "headless_backend.h"

namespace console {

HeadlessBackend::HeadlessBackend(std::vector<ScriptItem> items, std::size_t script_size)
    : items_(std::move(items)), script_size_(script_size) {}

void HeadlessBackend::release_keys(InputSink& sink) {
    // Type-ahead: every key up to the next wait or snap is in the buffer at once.
    while (next_ < items_.size() && items_[next_].kind == ScriptItem::Kind::key) {
        sink.key(items_[next_].text);
        released_offsets_.push_back(items_[next_].offset);
        ++next_;
    }
}

void HeadlessBackend::poll_input(InputSink& sink) {
    const auto [now_ms, looking, buffer_empty] = sink.moment();
    if (!started_) {
        started_ = true;
        release_keys(sink);
        if (next_ > 0) return;  // keys were handed over, the buffer is no longer empty
    }
    // Waits and snaps take effect once every key before them has been read.
    if (!looking || !buffer_empty) return;
    while (next_ < items_.size()) {
        const ScriptItem& item = items_[next_];
        if (item.kind == ScriptItem::Kind::snap) {
            ++next_;
            sink.snap(item.text);
        } else if (item.kind == ScriptItem::Kind::wait) {
            if (!wait_until_) wait_until_ = now_ms + item.wait_ms;
            if (now_ms < *wait_until_) return;
            wait_until_.reset();
            ++next_;
        }
        const std::size_t before = next_;
        release_keys(sink);
        if (next_ != before) return;
    }
}

bool HeadlessBackend::input_exhausted() const { return next_ >= items_.size(); }

std::size_t HeadlessBackend::resume_offset(std::size_t keys_still_buffered) const {
    if (keys_still_buffered > 0 && keys_still_buffered <= released_offsets_.size()) {
        return released_offsets_[released_offsets_.size() - keys_still_buffered];
    }
    if (next_ < items_.size()) return items_[next_].offset;
    return script_size_;
}

}  // namespace console
