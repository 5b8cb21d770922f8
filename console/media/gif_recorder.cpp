#include "gif_recorder.h"

#include "output_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace console {

namespace {

constexpr int frame_height = 200;
constexpr int max_delay_cs = 65535;  // the GIF's 16-bit delay
// An image begins with its control extension, 21 F9 04 FLAGS DELAY(2) ...
constexpr std::size_t delay_at = 4;

// The size check lets frame() index the pixels without further bounds checks, and the two widths
// make the canvas width a whole multiple of the frame's.
bool valid(const Frame& f) {
    return (f.width == 320 || f.width == 640) && f.height == frame_height &&
           f.pixels.size() == static_cast<std::size_t>(f.width) * frame_height;
}

long long centiseconds(double ms) { return std::isfinite(ms) ? std::llround(ms / 10.0) : 0; }

// A file with no name, in the temporary folder: the recording of a target
// that is a FIFO or a device until it is written there.
int unnamed_file() {
    const std::string dir = [] {
        const char* t = ::getenv("TMPDIR");
        return std::string(t && *t == '/' ? t : "/tmp");
    }();
#ifdef O_TMPFILE
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string name = dir + "/zorblatt-recording-XXXXXX";
    const int made = ::mkostemp(name.data(), O_CLOEXEC);
    if (made >= 0) ::unlink(name.c_str());
    return made;
}

// ---------------------------------------------------------------- signals
//
// What a signal handler needs to end a recording: set by the recorder in the
// one of two shots the handler does not read, then switched to. Only
// system calls that are safe in a handler use it.

struct Shot {
    int fd = -1;                         // the file that holds the recording
    off_t length = 0;                    // its images so far
    const std::uint8_t* tail = nullptr;  // the picture shown now, its delay to be set
    std::size_t tail_length = 0;
    long long start_cs = 0;
    const char* temp = nullptr;  // renamed to target (nullptr: written to place_fd)
    const char* target = nullptr;
    const char* other = nullptr;  // the other file, removed
    int place_fd = -1;
    bool no_replace = false;  // the target is a new name: nothing there is replaced
};

struct Slot {
    volatile std::sig_atomic_t used = 0;
    volatile std::sig_atomic_t current = 0;
    Shot shots[2];
    std::atomic<long long> now_cs{0};
};

constexpr int slot_count = 4;
Slot g_slots[slot_count];
constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_before[sizeof ending_signals / sizeof *ending_signals];
bool g_installed = false;

bool put(int fd, const void* data, std::size_t size, off_t at) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

// Copies the first `length` bytes of fd into place (handler-safe).
bool copy_into(int fd, off_t length, int place) {
    static char buffer[65536];
    for (off_t at = 0; at < length;) {
        const ssize_t n =
            ::pread(fd, buffer, static_cast<std::size_t>(std::min<off_t>(length - at, sizeof buffer)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(place, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
        at += n;
    }
    return true;
}

void end_in_handler(Slot& slot) {
    if (!slot.used) return;
    slot.used = 0;
    const Shot& s = slot.shots[slot.current];
    if (s.fd < 0) return;
    off_t at = s.length;
    if (s.tail && s.tail_length > delay_at + 2) {
        const long long d =
            std::clamp<long long>(slot.now_cs.load() - s.start_cs, GifRecorder::min_delay_cs, max_delay_cs);
        const std::uint8_t delay[2] = {static_cast<std::uint8_t>(d & 0xFF), static_cast<std::uint8_t>(d >> 8)};
        put(s.fd, s.tail, delay_at, at);
        put(s.fd, delay, 2, at + static_cast<off_t>(delay_at));
        put(s.fd, s.tail + delay_at + 2, s.tail_length - delay_at - 2, at + static_cast<off_t>(delay_at + 2));
        at += static_cast<off_t>(s.tail_length);
    }
    const char trailer = ';';
    put(s.fd, &trailer, 1, at++);
    [[maybe_unused]] const int cut = ::ftruncate(s.fd, at);
    if (s.place_fd >= 0) {
        copy_into(s.fd, at, s.place_fd);
    } else if (s.temp && s.target) {
        ::fsync(s.fd);
        if (s.no_replace)
            rename_no_replace(s.temp, s.target);  // on a name taken meanwhile the part stays, swept later
        else
            ::rename(s.temp, s.target);
    }
    if (s.other) ::unlink(s.other);
}

void on_ending_signal(int sig) {
    const int saved = errno;
    for (Slot& slot : g_slots) end_in_handler(slot);
    // Then whatever the signal did before: the default ends the process.
    for (std::size_t i = 0; i < sizeof ending_signals / sizeof *ending_signals; ++i) {
        if (ending_signals[i] == sig) ::sigaction(sig, &g_before[i], nullptr);
    }
    ::raise(sig);
    errno = saved;
}

int take_slot() {
    if (!g_installed) {
        g_installed = true;
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = on_ending_signal;
        sa.sa_flags = SA_NODEFER;
        for (std::size_t i = 0; i < sizeof ending_signals / sizeof *ending_signals; ++i) {
            ::sigaction(ending_signals[i], nullptr, &g_before[i]);
            if (g_before[i].sa_handler == SIG_IGN) continue;  // as with nohup: the signal ends nothing
            ::sigaction(ending_signals[i], &sa, nullptr);
        }
    }
    for (int i = 0; i < slot_count; ++i) {
        if (!g_slots[i].used) {
            g_slots[i].current = 0;
            g_slots[i].shots[0] = Shot{};
            g_slots[i].used = 1;
            return i;
        }
    }
    return -1;
}

int write_bytes(GifFileType* gif, const GifByteType* data, int length);

}  // namespace

// One GIF being written: giflib's bytes go to `out`, then to the file (or
// to memory) as whole images, the newest image held back as the tail until
// its delay is known.
struct GifRecorder::Stream {
    GifFileType* gif = nullptr;
    int hs = 1, vs = 1;                // pixels a canvas pixel, across and down
    std::vector<std::uint8_t> out;     // written by giflib since the last take
    std::vector<std::uint8_t> memory;  // in memory: the file so far
    std::unique_ptr<OutputFile> file;  // beside the target
    int fd = -1;                       // the file's descriptor (or an unnamed file's)
    bool own_fd = false;               // the unnamed file, closed here
    off_t length = 0;
    std::vector<std::uint8_t> tails[2];
    int tail = -1;  // the one holding the picture shown now
    bool failed = false;
    std::string temp;  // the file's name while it is written

    ~Stream() {
        if (gif) {
            int error = 0;
            EGifCloseFile(gif, &error);  // its trailer goes to `out`, unused
        }
        if (own_fd && fd >= 0) ::close(fd);
    }

    void check(int ok) {
        if (ok != GIF_OK) failed = true;
    }

    bool open(int width, int height, bool write_header) {
        int error = 0;
        gif = EGifOpen(this, write_bytes, &error);
        if (!gif) return !(failed = true);
        EGifSetGifVersion(gif, true);
        GifColorType colours[16];
        for (int i = 0; i < 16; ++i) {
            colours[i].Red = static_cast<GifByteType>(cga_rgb[i] >> 16);
            colours[i].Green = static_cast<GifByteType>(cga_rgb[i] >> 8);
            colours[i].Blue = static_cast<GifByteType>(cga_rgb[i]);
        }
        ColorMapObject* map = GifMakeMapObject(16, colours);
        check(map && EGifPutScreenDesc(gif, width, height, 8, 0, map));
        GifFreeMapObject(map);
        // Shown over and over.
        static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop[] = {1, 0, 0};
        check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
        check(EGifPutExtensionBlock(gif, sizeof app, app));
        check(EGifPutExtensionBlock(gif, sizeof loop, loop));
        check(EGifPutExtensionTrailer(gif));
        if (write_header) {
            append(out.data(), out.size());
        }
        out.clear();
        return !failed;
    }

    void append(const std::uint8_t* data, std::size_t size) {
        if (failed) return;
        if (fd < 0) {
            memory.insert(memory.end(), data, data + size);
        } else if (!put(fd, data, size, length)) {
            failed = true;
            return;
        }
        length += static_cast<off_t>(size);
    }

    // One image of the canvas rectangle left..right, top..bottom with the
    // given delay, into `out`.
    void image(int delay_cs, int left, int top, int right, int bottom, const std::vector<std::uint8_t>& canvas,
               int canvas_w) {
        if (!gif || failed) return;
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = delay_cs;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof ext, ext));
        const int width = (right - left + 1) * hs, height = (bottom - top + 1) * vs;
        check(EGifPutImageDesc(gif, left * hs, top * vs, width, height, false, nullptr));
        std::vector<GifByteType> line(static_cast<std::size_t>(width));
        for (int i = 0; i < height && !failed; ++i) {
            const int y = top + i / vs;
            for (int x = left; x <= right; ++x)
                for (int k = 0; k < hs; ++k)
                    line[static_cast<std::size_t>((x - left) * hs + k)] =
                        canvas[static_cast<std::size_t>(y * canvas_w + x)];
            check(EGifPutLine(gif, line.data(), width));
        }
    }
};

namespace {

int write_bytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* s = static_cast<GifRecorder::Stream*>(gif->UserData);
    s->out.insert(s->out.end(), data, data + length);
    return length;
}

}  // namespace

GifRecorder::GifRecorder(int scale, double start_ms, bool to_file)
    : scale_(std::clamp(scale, 1, 8)), start_cs_(centiseconds(start_ms)), to_file_(to_file) {}

GifRecorder::GifRecorder(int scale, double start_ms) : GifRecorder(scale, start_ms, false) {}

GifRecorder::GifRecorder(int scale, double start_ms, const std::filesystem::path& target)
    : GifRecorder(scale, start_ms, true) {
    target_ = target;
    open_target();
}

GifRecorder::GifRecorder(int scale, double start_ms, std::function<std::filesystem::path(int)> names)
    : GifRecorder(scale, start_ms, true) {
    target_ = names(1);
    names_ = std::move(names);
    open_target();
}

void GifRecorder::open_target() {
    // Opened now, so that a target that cannot be written is said at once.
    auto probe = std::make_unique<OutputFile>(target_, OutputOptions{.new_name = static_cast<bool>(names_)});
    if (!probe->is_open()) {
        error_ = probe->error();
        return;
    }
    if (probe->in_place()) {
        place_fd_ = probe->release();
    } else {
        probe_ = std::move(probe);
    }
}

GifRecorder::~GifRecorder() {
    if (signal_slot_ >= 0) g_slots[signal_slot_].used = 0;
    if (place_fd_ >= 0) ::close(place_fd_);
}

GifRecorder::Stream* GifRecorder::live() const { return canvas_w_ == 640 || !narrow_ ? wide_.get() : narrow_.get(); }

// The first frame: the streams, one for its width and, for 320 columns, one
// at double width besides.
void GifRecorder::start(int width) {
    canvas_w_ = width;
    canvas_.assign(static_cast<std::size_t>(canvas_w_) * frame_height, 0xFF);  // nothing shown yet
    auto make = [&](int hs, int pixels_w) {
        auto s = std::make_unique<Stream>();
        s->hs = hs;
        s->vs = scale_;
        if (to_file_ && place_fd_ >= 0) {
            s->fd = unnamed_file();
            s->own_fd = true;
            s->failed = s->fd < 0;
        } else if (to_file_) {
            std::unique_ptr<OutputFile> file =
                probe_ ? std::move(probe_)
                       : std::make_unique<OutputFile>(target_, OutputOptions{.new_name = static_cast<bool>(names_)});
            if (file->is_open() && !file->in_place()) {
                s->fd = file->fd();
                s->temp = file->temporary().string();
                s->file = std::move(file);
            } else {
                s->failed = true;
            }
        }
        s->open(pixels_w, frame_height * scale_, true);
        return s;
    };
    if (width == 320) narrow_ = make(scale_, 320 * scale_);
    wide_ = make(width == 320 ? 2 * scale_ : scale_, 640 * scale_);
    if (to_file_ && signal_slot_ < 0) signal_slot_ = take_slot();
}

void GifRecorder::frame(const Frame& f, double ms) {
    if (finished_ || !valid(f) || !std::isfinite(ms)) return;
    if (to_file_ && !error_.empty()) return;
    if (canvas_w_ == 0) start(f.width);
    if (signal_slot_ >= 0) g_slots[signal_slot_].now_cs = centiseconds(ms);
    if (f.width > canvas_w_) widen();
    // A 320-pixel frame on a 640-pixel canvas takes two columns a pixel.
    std::vector<std::uint8_t> picture(canvas_.size());
    const int step = canvas_w_ / f.width;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::size_t y = i / static_cast<std::size_t>(canvas_w_), x = i % static_cast<std::size_t>(canvas_w_);
        picture[i] = f.pixels[y * static_cast<std::size_t>(f.width) + x / static_cast<std::size_t>(step)] & 15;
    }
    if (have_pending_ && picture == pending_) return;
    const long long now_cs = centiseconds(ms);
    if (have_pending_ && now_cs - start_cs_ >= min_delay_cs) {
        commit_pending(static_cast<int>(std::min<long long>(now_cs - start_cs_, 1LL << 30)));
        start_cs_ = now_cs;
    }
    // Otherwise the pending picture lasted too short to be seen: this one
    // takes its place from its start.
    pending_ = std::move(picture);
    have_pending_ = true;
    encode_pending();
}

// The pending picture as each stream's next image, its delay still open:
// the rectangle in which it differs from what the file shows.
void GifRecorder::encode_pending() {
    const int w = canvas_w_;
    int x0 = w, x1 = -1, y0 = frame_height, y1 = -1;
    for (int y = 0; y < frame_height; ++y) {
        const std::uint8_t* a = &canvas_[static_cast<std::size_t>(y * w)];
        const std::uint8_t* b = &pending_[static_cast<std::size_t>(y * w)];
        if (std::memcmp(a, b, static_cast<std::size_t>(w)) == 0) continue;
        y0 = std::min(y0, y);
        y1 = y;
        int left = 0, right = w - 1;
        while (a[left] == b[left]) ++left;
        while (a[right] == b[right]) --right;
        x0 = std::min(x0, left);
        x1 = std::max(x1, right);
    }
    if (x1 < 0) x0 = x1 = y0 = y1 = 0;  // no change: one pixel stands for the time
    for (Stream* s : {narrow_.get(), wide_.get()}) {
        if (!s) continue;
        const int next = s->tail == 0 ? 1 : 0;  // never the one the signal handler may read
        s->out.clear();
        s->image(0, x0, y0, x1, y1, pending_, w);
        s->tails[next].swap(s->out);
        s->out.clear();
        s->tail = next;
    }
    publish();
}

// The pending picture lasted delay_cs: its image goes into the files.
void GifRecorder::commit_pending(int delay_cs) {
    for (Stream* s : {narrow_.get(), wide_.get()}) {
        if (!s || s->tail < 0) continue;
        std::vector<std::uint8_t>& image = s->tails[s->tail];
        const int first = std::min(delay_cs, max_delay_cs);
        if (image.size() > delay_at + 2) {
            image[delay_at] = static_cast<std::uint8_t>(first & 0xFF);
            image[delay_at + 1] = static_cast<std::uint8_t>(first >> 8);
        }
        s->append(image.data(), image.size());
        // Longer than one delay can say: the same pixel again for the rest.
        for (int left = delay_cs - max_delay_cs; left > 0; left -= max_delay_cs) {
            s->out.clear();
            s->image(std::min(left, max_delay_cs), 0, 0, 0, 0, pending_, canvas_w_);
            s->append(s->out.data(), s->out.size());
            s->out.clear();
        }
    }
    canvas_ = pending_;
    publish();
}

// What the signal handler finds: the live stream as it stands.
void GifRecorder::publish() {
    if (signal_slot_ < 0) return;
    Slot& slot = g_slots[signal_slot_];
    const Stream* s = live();
    const int next = slot.current == 0 ? 1 : 0;
    Shot shot;
    if (s && !s->failed) {
        shot.fd = s->fd;
        shot.length = s->length;
        if (have_pending_ && s->tail >= 0) {
            shot.tail = s->tails[s->tail].data();
            shot.tail_length = s->tails[s->tail].size();
        }
        shot.start_cs = start_cs_;
        shot.place_fd = place_fd_;
        if (place_fd_ < 0) {
            shot.temp = s->temp.c_str();
            shot.target = target_.c_str();
            shot.no_replace = static_cast<bool>(names_);
        }
        const Stream* other = s == narrow_.get() ? wide_.get() : nullptr;
        if (other && !other->temp.empty()) shot.other = other->temp.c_str();
    }
    slot.shots[next] = shot;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.current = next;
}

// The canvas grows from 320 to 640 columns: the double-width stream goes on
// alone.
void GifRecorder::widen() {
    if (narrow_ && narrow_->file) narrow_->file->abandon();
    if (narrow_) narrow_->temp.clear();
    std::vector<std::uint8_t> canvas(canvas_.size() * 2);
    for (std::size_t i = 0; i < canvas_.size(); ++i) canvas[2 * i] = canvas[2 * i + 1] = canvas_[i];
    std::vector<std::uint8_t> pending(pending_.size() * 2);
    for (std::size_t i = 0; i < pending_.size(); ++i) pending[2 * i] = pending[2 * i + 1] = pending_[i];
    canvas_ = std::move(canvas);
    pending_ = std::move(pending);
    canvas_w_ = 640;
    wide_->hs = scale_;
    publish();
    narrow_.reset();
}

std::vector<std::uint8_t> GifRecorder::finish(double ms) {
    if (finished_ || to_file_) return {};
    finished_ = true;
    Stream* s = live();
    if (!s) return {};
    if (have_pending_) {
        const long long end_cs = std::isfinite(ms) ? std::llround(ms / 10.0) : start_cs_;
        // The last picture is shown at least as long as a viewer can show it.
        commit_pending(static_cast<int>(std::clamp<long long>(end_cs - start_cs_, min_delay_cs, 1LL << 30)));
    }
    const std::uint8_t trailer = ';';
    s->append(&trailer, 1);
    if (s->failed) return {};
    return std::move(s->memory);
}

std::string GifRecorder::finish_file(double ms) {
    if (!to_file_) return "not a recording to a file";
    if (finished_) return {};
    finished_ = true;
    if (signal_slot_ >= 0) g_slots[signal_slot_].used = 0;
    signal_slot_ = -1;
    if (!error_.empty()) return error_;
    Stream* s = live();
    if (!s) {
        probe_.reset();
        return "nothing was shown";
    }
    if (have_pending_) {
        const long long end_cs = std::isfinite(ms) ? std::llround(ms / 10.0) : start_cs_;
        commit_pending(static_cast<int>(std::clamp<long long>(end_cs - start_cs_, min_delay_cs, 1LL << 30)));
    }
    const std::uint8_t trailer = ';';
    s->append(&trailer, 1);
    Stream* other = s == narrow_.get() ? wide_.get() : nullptr;
    if (other && other->file) other->file->abandon();
    if (s->failed) {
        if (s->file) s->file->abandon();
        return std::strerror(errno != 0 ? errno : EIO);
    }
    if (::ftruncate(s->fd, s->length) != 0) return std::strerror(errno);
    if (place_fd_ >= 0) {
        const bool copied = copy_into(s->fd, s->length, place_fd_);
        return copied ? "" : std::strerror(errno != 0 ? errno : EIO);
    }
    if (!s->file) return "no file";
    if (!names_) {
        written_ = target_;
        return s->file->commit();
    }
    written_ = s->file->commit_new(names_);
    return written_.empty() ? s->file->error() : "";
}

// ---------------------------------------------------------------- exec

std::string GifRecorder::hand_over(double ms) {
    if (!to_file_ || finished_ || !error_.empty()) return {};
    Stream* s = live();
    if (!s || s->failed) return {};
    if (have_pending_) {
        const long long end_cs = std::isfinite(ms) ? std::llround(ms / 10.0) : start_cs_;
        commit_pending(static_cast<int>(std::clamp<long long>(end_cs - start_cs_, min_delay_cs, 1LL << 30)));
    }
    finished_ = true;
    if (signal_slot_ >= 0) g_slots[signal_slot_].used = 0;
    signal_slot_ = -1;
    // Each stream: its descriptor (kept open across exec), its length and
    // its temporary name, the names as LENGTH:NAME.
    std::ostringstream state;
    state << "gif1 " << canvas_w_ << ' ' << place_fd_;
    for (Stream* st : {narrow_.get(), wide_.get()}) {
        if (!st || st->failed) {
            state << " -1 0 0:";
            continue;
        }
        const int fd = st->file ? st->file->release() : st->fd;
        st->own_fd = false;
        ::fcntl(fd, F_SETFD, 0);
        state << ' ' << fd << ' ' << st->length << ' ' << st->temp.size() << ':' << st->temp;
    }
    if (place_fd_ >= 0) ::fcntl(place_fd_, F_SETFD, 0);
    place_fd_ = -1;
    return state.str();
}

std::unique_ptr<GifRecorder> GifRecorder::resume(int scale, const std::filesystem::path& target,
                                                 const std::string& text) {
    std::istringstream in(text);
    std::string magic;
    int width = 0, place = -1;
    if (!(in >> magic >> width >> place) || magic != "gif1" || (width != 320 && width != 640)) return nullptr;
    std::unique_ptr<GifRecorder> r(new GifRecorder(scale, 0.0, true));
    r->target_ = target;
    auto usable = [](int fd, bool file) {
        struct stat st {};
        return fd >= 0 && ::fstat(fd, &st) == 0 && (!file || S_ISREG(st.st_mode));
    };
    if (place >= 0 && !usable(place, false)) return nullptr;
    if (place >= 0) ::fcntl(place, F_SETFD, FD_CLOEXEC);
    r->place_fd_ = place;
    for (std::unique_ptr<Stream>* slot : {&r->narrow_, &r->wide_}) {
        int fd = -1;
        long long length = 0;
        std::size_t name_length = 0;
        char colon = 0;
        if (!(in >> fd >> length >> name_length) || !in.get(colon) || colon != ':') return nullptr;
        std::string temp(name_length, '\0');
        if (name_length > 0 && !in.read(temp.data(), static_cast<std::streamsize>(name_length))) return nullptr;
        if (fd < 0) continue;
        if (!usable(fd, true) || length <= 0) return nullptr;
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        auto s = std::make_unique<Stream>();
        s->fd = fd;
        s->length = static_cast<off_t>(length);
        s->temp = temp;
        if (place < 0)
            s->file = OutputFile::adopt(target, temp, fd);
        else
            s->own_fd = true;
        *slot = std::move(s);
    }
    if (!r->wide_ || (width == 640 && r->narrow_)) return nullptr;
    r->scale_ = std::clamp(scale, 1, 8);
    r->canvas_w_ = width;
    r->canvas_.assign(static_cast<std::size_t>(width) * frame_height, 0xFF);  // what it shows is not known: drawn whole
    if (r->narrow_) {
        r->narrow_->hs = r->narrow_->vs = r->scale_;
        r->narrow_->open(320 * r->scale_, frame_height * r->scale_, false);
    }
    r->wide_->hs = width == 320 ? 2 * r->scale_ : r->scale_;
    r->wide_->vs = r->scale_;
    r->wide_->open(640 * r->scale_, frame_height * r->scale_, false);
    r->signal_slot_ = take_slot();
    r->publish();
    return r;
}

}  // namespace console
