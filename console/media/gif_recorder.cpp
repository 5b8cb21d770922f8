/*
 * Turns timed frames into a looping GIF held in memory, and writes finished bytes to disk. frame()
 * keeps one pending picture and passes it to emit() once a different one arrives, since only then
 * is its duration known; emit() sends the changed rectangle to the Encoder, which wraps giflib and
 * appends to a byte vector. A 640-pixel frame after 320-pixel ones makes widen() decode and encode
 * again what was written. finish() flushes the pending picture and closes the encoder, which
 * completes the bytes. Times are kept in hundredths of a second, the unit of GIF delays.
 */
#include "gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace console {

namespace {

constexpr int frame_height = 200;
constexpr int max_delay_cs = 65535;  // the GIF's 16-bit delay

// The size check lets frame() index the pixels without further bounds checks, and the two widths
// make the canvas width a whole multiple of the frame's.
bool valid(const Frame& f) {
    return (f.width == 320 || f.width == 640) && f.height == frame_height &&
           f.pixels.size() == static_cast<std::size_t>(f.width) * frame_height;
}

// giflib's output callback. UserData is the address of the Encoder's bytes, so an Encoder must
// stay where it was built; the recorder holds it by pointer.
int write_bytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

struct Reader {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

// giflib's input callback. at never passes the size, so the subtraction cannot wrap; near the end
// fewer bytes than asked are returned, which giflib takes as a read error.
int read_bytes(GifFileType* gif, GifByteType* data, int length) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), r->bytes->size() - r->at);
    std::memcpy(data, r->bytes->data() + r->at, n);
    r->at += n;
    return static_cast<int>(n);
}

}  // namespace

// The file being written, in memory: a GIF89a of 16 colours that loops.
struct GifRecorder::Encoder {
    std::vector<std::uint8_t> bytes;
    GifFileType* gif = nullptr;
    // Once set it stays set: image() then adds nothing more and finish() returns no bytes.
    bool failed = false;
    int images = 0;

    Encoder(int width, int height) {
        int error = 0;
        gif = EGifOpen(&bytes, write_bytes, &error);
        if (!gif) {
            failed = true;
            return;
        }
        // Has to come before the screen description, which writes the header with the version in
        // it.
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
    }
    ~Encoder() { close(); }

    void check(int ok) {
        if (ok != GIF_OK) failed = true;
    }

    // One image at left, top with the given delay, its lines from line(i).
    template <typename Line>
    void image(int delay_cs, int left, int top, int width, int height, Line line) {
        if (!gif || failed) return;
        GraphicsControlBlock gcb{};
        // The earlier picture stays in place, which is what allows emit() to send only the
        // rectangle that changed.
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.UserInputFlag = false;
        gcb.DelayTime = delay_cs;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof ext, ext));
        check(EGifPutImageDesc(gif, left, top, width, height, false, nullptr));
        for (int i = 0; i < height && !failed; ++i) check(EGifPutLine(gif, line(i), width));
        ++images;
    }

    // Writes the GIF's trailer, so bytes is complete only after this call. Clearing gif makes a
    // second call, such as the destructor's, do nothing.
    void close() {
        if (!gif) return;
        int error = 0;
        if (EGifCloseFile(gif, &error) != GIF_OK) failed = true;
        gif = nullptr;
    }
};

GifRecorder::GifRecorder(int scale, double start_ms)
    : scale_(std::clamp(scale, 1, 8)), start_cs_(std::isfinite(start_ms) ? std::llround(start_ms / 10.0) : 0) {}

GifRecorder::~GifRecorder() = default;

void GifRecorder::frame(const Frame& f, double ms) {
    if (finished_ || !valid(f) || !std::isfinite(ms)) return;
    if (canvas_w_ == 0) {
        canvas_w_ = f.width;
        // Colours are masked to 0 to 15, so 0xFF differs from all of them and the first image
        // covers the whole canvas.
        canvas_.assign(static_cast<std::size_t>(canvas_w_) * frame_height, 0xFF);  // nothing shown yet
        encoder_ = std::make_unique<Encoder>(canvas_w_ * scale_, frame_height * scale_);
    }
    if (f.width > canvas_w_) widen();
    // A 320-pixel frame on a 640-pixel canvas takes two columns a pixel.
    std::vector<std::uint8_t> picture(canvas_.size());
    // On a 640 canvas a 320 frame has step 2, so columns 4 and 5 both read frame pixel 2. Equal
    // widths give step 1.
    const int step = canvas_w_ / f.width;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const std::size_t y = i / static_cast<std::size_t>(canvas_w_), x = i % static_cast<std::size_t>(canvas_w_);
        picture[i] = f.pixels[y * static_cast<std::size_t>(f.width) + x / static_cast<std::size_t>(step)] & 15;
    }
    // start_cs_ is left alone here, so a repeated picture just lasts longer.
    if (have_pending_ && picture == pending_) return;
    const long long now_cs = std::llround(ms / 10.0);
    // Example with a start at 0: A comes at 0 ms, B at 14 ms and C at 50 ms. At B only 1 hundredth
    // has passed, so B replaces A and counts from 0; at C 5 have passed, so B is emitted with
    // delay 5 and C starts at 5.
    if (have_pending_ && now_cs - start_cs_ >= min_delay_cs) {
        // The cap keeps the difference within an int.
        emit(static_cast<int>(std::min<long long>(now_cs - start_cs_, 1LL << 30)));
        start_cs_ = now_cs;
    }
    // Otherwise the pending picture lasted too short to be seen: this one
    // takes its place from its start.
    pending_ = std::move(picture);
    have_pending_ = true;
}

// Needs a pending picture of the canvas's size. Afterwards canvas_ equals it, ready for the next
// comparison.
void GifRecorder::emit(int delay_cs) {
    const int w = canvas_w_, s = scale_;
    // The rectangle in which the picture differs from what the file shows.
    int x0 = w, x1 = -1, y0 = frame_height, y1 = -1;
    for (int y = 0; y < frame_height; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            if (canvas_[i] == pending_[i]) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) x0 = x1 = y0 = y1 = 0;  // no change: one pixel stands for the time
    // Must precede the calls of piece, which reads its pixels from canvas_.
    canvas_ = pending_;
    std::vector<GifByteType> line(static_cast<std::size_t>((x1 - x0 + 1) * s));
    auto piece = [&](int delay, int left, int top, int right, int bottom) {
        encoder_->image(delay, left * s, top * s, (right - left + 1) * s, (bottom - top + 1) * s, [&](int i) {
            // Each picture row serves s output rows: with s = 3, rows 3 to 5 all come from top +
            // 1.
            const int y = top + i / s;
            for (int x = left; x <= right; ++x)
                for (int k = 0; k < s; ++k)
                    line[static_cast<std::size_t>((x - left) * s + k)] = canvas_[static_cast<std::size_t>(y * w + x)];
            return line.data();
        });
    };
    // A delay of 100000 becomes an image with 65535 and then a single pixel with the remaining
    // 34465.
    piece(std::min(delay_cs, max_delay_cs), x0, y0, x1, y1);
    // Longer than one delay can say: the same pixel again for the rest.
    for (int left = delay_cs - max_delay_cs; left > 0; left -= max_delay_cs) piece(std::min(left, max_delay_cs), 0, 0, 0, 0);
}

// The canvas grows from 320 to 640 columns: everything written so far is
// written again with each column doubled.
void GifRecorder::widen() {
    // The decoder needs a complete file, so the old encoder is closed before its bytes are taken.
    encoder_->close();
    const std::vector<std::uint8_t> old = std::move(encoder_->bytes);
    auto wide = std::make_unique<Encoder>(2 * canvas_w_ * scale_, frame_height * scale_);
    wide->failed = encoder_->failed;
    Reader reader{&old};
    int error = 0;
    // With no image written yet there is nothing to decode, and the fresh encoder is enough.
    GifFileType* in = encoder_->images > 0 ? DGifOpen(&reader, read_bytes, &error) : nullptr;
    if (encoder_->images > 0 && (!in || DGifSlurp(in) != GIF_OK)) wide->failed = true;
    for (int n = 0; in && !wide->failed && n < in->ImageCount; ++n) {
        const SavedImage& img = in->SavedImages[n];
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(in, n, &gcb);
        const GifImageDesc& d = img.ImageDesc;
        std::vector<GifByteType> line(static_cast<std::size_t>(d.Width) * 2);
        // Positions here are already scaled, and doubling them still fits: at scale 3 column 10
        // starts at 30, and 60 is where column 20 starts. Rows keep their place and height.
        wide->image(gcb.DelayTime, d.Left * 2, d.Top, d.Width * 2, d.Height, [&](int i) {
            for (int x = 0; x < d.Width; ++x)
                line[static_cast<std::size_t>(2 * x)] = line[static_cast<std::size_t>(2 * x + 1)] =
                    img.RasterBits[static_cast<std::size_t>(i) * static_cast<std::size_t>(d.Width) + static_cast<std::size_t>(x)];
            return line.data();
        });
    }
    if (in) DGifCloseFile(in, &error);
    encoder_ = std::move(wide);
    // The canvas and the pending picture are doubled as well, so that later comparisons in frame()
    // and emit() match the new width.
    std::vector<std::uint8_t> canvas(canvas_.size() * 2);
    for (std::size_t i = 0; i < canvas_.size(); ++i) canvas[2 * i] = canvas[2 * i + 1] = canvas_[i];
    std::vector<std::uint8_t> pending(pending_.size() * 2);
    for (std::size_t i = 0; i < pending_.size(); ++i) pending[2 * i] = pending[2 * i + 1] = pending_[i];
    canvas_ = std::move(canvas);
    pending_ = std::move(pending);
    canvas_w_ *= 2;
}

std::vector<std::uint8_t> GifRecorder::finish(double ms) {
    if (finished_) return {};
    finished_ = true;
    if (!encoder_) return {};
    if (have_pending_) {
        // Without a finite end time the last picture gets the minimum delay.
        const long long end_cs = std::isfinite(ms) ? std::llround(ms / 10.0) : start_cs_;
        // The last picture is shown at least as long as a viewer can show it.
        emit(static_cast<int>(std::clamp<long long>(end_cs - start_cs_, min_delay_cs, 1LL << 30)));
    }
    encoder_->close();
    if (encoder_->failed) return {};
    return std::move(encoder_->bytes);
}

bool write_file_whole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path target(path);
    std::filesystem::path temp = target;
    temp += ".part-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    // write may take only part of the data, so the loop goes on from done; a call interrupted by a
    // signal is simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is forced to disk before the rename, so that the final name does not come to stand
    // for contents not yet stored.
    const bool synced = ::fsync(fd) == 0;
    // errno is kept aside because the close and unlink calls that follow may overwrite the value
    // the caller is to see.
    int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!closed) saved = errno;
    if (synced && closed && std::rename(temp.c_str(), target.c_str()) == 0) return true;
    if (synced && closed) saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return false;
}

}  // namespace console
