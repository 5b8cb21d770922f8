// Recordings: what a GIF holds for a sequence of frames, and a scripted run
// recorded twice, checked against its own dumps and clock.
#include "gif_recorder.h"
#include "recording_backend.h"

#include "core.h"
#include "gif_decode.h"
#include "headless_backend.h"
#include "keyscript.h"
#include "maze.h"

#include <gtest/gtest.h>

#include <map>
#include <fstream>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <numeric>

namespace console {
namespace {

// Checks recordings by decoding the GIFs they produce and comparing sizes, pixels and delays with
// what was fed in. The first tests drive a GifRecorder with hand-made frames at chosen times, in
// memory, in files, across forked children that die by a signal, and across a hand-over. The last
// one runs a key script through a chain of back-ends, recording around SnapTimes around headless,
// and uses the snapshots SnapTimes takes as the expected pictures. Times go in as milliseconds and
// come back as hundredths of a second.
Frame solid(int width, int colour) {
    Frame f;
    f.width = width;
    f.height = 200;
    f.pixels.assign(static_cast<std::size_t>(width) * 200, static_cast<std::uint8_t>(colour));
    return f;
}

std::vector<std::uint8_t> fill(int width, int height, int colour) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), static_cast<std::uint8_t>(colour));
}

std::vector<int> delays(const test::DecodedGif& g) {
    std::vector<int> d;
    for (const auto& p : g.pictures) d.push_back(p.delay_cs);
    return d;
}

// Pictures change on hundredths of a second: 2 would span 50 to 51 and is dropped, so 3 runs from
// 50 to 100. The end at 1504.9 ms counts as 150, which leaves 50 for the last picture.
TEST(GifRecorder, HoldsEachPictureForItsTimeAndMergesTheRest) {
    GifRecorder r(1, 0);
    r.frame(solid(320, 1), 16.7);
    r.frame(solid(320, 1), 33.4);  // unchanged: merged
    r.frame(solid(320, 2), 500);
    r.frame(solid(320, 3), 510);  // 2 lasted 1/100 s, too short to show: 3 takes its place
    Frame dot = solid(320, 3);
    dot.pixels[100 * 320 + 7] = 15;
    r.frame(dot, 1000);
    const auto g = test::decode_gif(r.finish(1504.9));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.width, 320);
    EXPECT_EQ(g.height, 200);
    ASSERT_EQ(g.palette.size(), 16u);
    // The palette must keep the CGA order, since the pixel checks compare colour indices and would
    // not notice swapped colours.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g.palette[static_cast<std::size_t>(i)], cga_rgb[i]);
    EXPECT_EQ(delays(g), (std::vector<int>{50, 50, 50}));  // from 0, as the recording started
    EXPECT_EQ(g.pictures[0].pixels, fill(320, 200, 1));
    EXPECT_EQ(g.pictures[1].pixels, fill(320, 200, 3));
    EXPECT_EQ(g.pictures[2].pixels, dot.pixels);
    EXPECT_TRUE(GifRecorder(1, 0).finish(100).empty());  // nothing shown, nothing written
}

TEST(GifRecorder, ScaleWidthChangesAndLongHolds) {
    {
        GifRecorder r(2, 0);
        r.frame(solid(640, 4), 0);
        const auto g = test::decode_gif(r.finish(100));
        EXPECT_EQ(g.width, 1280);
        EXPECT_EQ(g.height, 400);
        EXPECT_EQ(delays(g), std::vector<int>{10});
    }
    {
        // 320 columns first, then 640: what came before is widened, not lost.
        GifRecorder r(1, 0);
        r.frame(solid(320, 5), 0);
        Frame left = solid(320, 1);
        // Marks column 0 of each row. Doubled to 640 columns, the mark must fill columns 0 and 1
        // and colour 1 must start at column 2, which a stretch by the wrong factor would miss.
        for (int y = 0; y < 200; ++y) left.pixels[static_cast<std::size_t>(y * 320)] = 14;
        r.frame(left, 100);
        Frame hi = solid(640, 15);
        r.frame(hi, 300);
        r.frame(solid(320, 2), 600);
        const auto g = test::decode_gif(r.finish(900));
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.width, 640);
        ASSERT_EQ(g.pictures.size(), 4u);
        EXPECT_EQ(g.pictures[0].pixels, fill(640, 200, 5));
        EXPECT_EQ(g.pictures[1].pixels[0], 14);
        EXPECT_EQ(g.pictures[1].pixels[1], 14);
        EXPECT_EQ(g.pictures[1].pixels[2], 1);
        EXPECT_EQ(g.pictures[2].pixels, hi.pixels);
        // A 320-column frame that arrives after the widening is doubled too; the recording does
        // not go back to the narrow size.
        EXPECT_EQ(g.pictures[3].pixels, fill(640, 200, 2));
        EXPECT_EQ(delays(g), (std::vector<int>{10, 20, 30, 30}));
    }
    {
        // Held longer than one delay can say: the rest in pictures of its own.
        GifRecorder r(1, 0);
        r.frame(solid(320, 1), 0);
        r.frame(solid(320, 2), 1'000'000);
        const auto g = test::decode_gif(r.finish(1'000'100));
        ASSERT_TRUE(g.ok);
        // A GIF delay is a 16-bit count of hundredths. 1,000,000 ms is 100,000 of them, so the
        // hold is split into 65535 + 34465, and the second picture repeats the first.
        EXPECT_EQ(delays(g), (std::vector<int>{65535, 34465, 10}));
        EXPECT_EQ(g.pictures[1].pixels, fill(320, 200, 1));
    }
}

// A file that cannot be opened gives an empty vector, which decode_gif then reports as not ok.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frames of a 320-column start widened to 640, at scale 2.
void feed(GifRecorder& r) {
    // One changed pixel on a plain picture, used both before and after the 640-column frame, so
    // the same content is recorded on either side of the widening.
    Frame dot = solid(320, 3);
    dot.pixels[50 * 320 + 9] = 12;
    r.frame(solid(320, 1), 0);
    r.frame(dot, 250);
    r.frame(solid(640, 6), 700);
    r.frame(dot, 900);
}

TEST(GifRecorder, AFileRecordingIsTheSameBytesAsOneInMemoryAndLeavesNothingBeside) {
    const auto dir = std::filesystem::temp_directory_path() / ("zorblatt-gif-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Both passes write r.gif, so the second also checks that a finished file from an earlier
    // recording is replaced.
    for (const bool widened : {false, true}) {
        GifRecorder memory(2, 0), file(2, 0, dir / "r.gif");
        ASSERT_EQ(file.error(), "");
        if (widened) {
            feed(memory);
            feed(file);
        } else {
            memory.frame(solid(320, 1), 0);
            file.frame(solid(320, 1), 0);
        }
        const auto bytes = memory.finish(1200);
        ASSERT_EQ(file.finish_file(1200), "");
        EXPECT_EQ(file_bytes(dir / "r.gif"), bytes);
        EXPECT_EQ(test::decode_gif(bytes).width, widened ? 1280 : 640);
        // Counted while both recorders still exist, so finish_file itself must have cleared its
        // working file, not the destructor.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    }
    // Nothing shown: no file.
    std::filesystem::remove(dir / "r.gif");
    EXPECT_EQ(GifRecorder(1, 0, dir / "r.gif").finish_file(100), "nothing was shown");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0);
    std::filesystem::remove_all(dir);
}

// A recording under a new name (the window's Ctrl+F7): nothing is under
// any name while it runs, so a kill leaves no empty file there; at its end
// it takes the first free name.
TEST(GifRecorder, ANewNameIsTakenOnlyWhenTheRecordingIsWhole) {
    const auto dir = std::filesystem::temp_directory_path() / ("zorblatt-gif-names-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Gives r.gif for 1, r-2.gif for 2 and r-3.gif for 3. The recorder calls it with rising
    // numbers to find a free name.
    auto names = [&](int n) { return dir / ("r" + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".gif"); };
    // Lists finished names, leaving out working files, which have .part- in theirs. Sorted because
    // directory order is unspecified; '-' sorts before '.', so r-2.gif comes ahead of r.gif.
    auto named = [&] {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().find(".part-") == std::string::npos)
                files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    // Takes the first name beforehand, so the recording has to end up as r-2.gif and leave these
    // four bytes alone.
    std::ofstream(names(1)) << "kept";
    GifRecorder r(1, 0, names);
    ASSERT_EQ(r.error(), "");
    r.frame(solid(320, 1), 0);
    EXPECT_EQ(named(), std::vector<std::string>{"r.gif"});
    ASSERT_EQ(r.finish_file(500), "");
    EXPECT_EQ(r.written(), names(2));
    EXPECT_EQ(file_bytes(names(1)), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_TRUE(test::decode_gif(file_bytes(names(2))).ok);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);  // no part left

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGKILL cannot be caught, so neither a handler nor a destructor runs in the child.
        // Whatever is in the folder afterwards is what the recorder had put there while running.
        GifRecorder killed(1, 0, names);
        killed.frame(solid(320, 1), 0);
        killed.frame(solid(320, 2), 400);
        ::raise(SIGKILL);
        ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(named(), (std::vector<std::string>{"r-2.gif", "r.gif"}));  // parts only, no empty r-3.gif
    std::filesystem::remove_all(dir);
}

// SIGTERM, SIGINT or SIGHUP in the middle of a recording: the file holds
// every picture up to the one on the screen, and decodes.
TEST(GifRecorder, AnEndingSignalFinishesTheRecording) {
    const auto dir = std::filesystem::temp_directory_path() / ("zorblatt-gif-signal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        const auto gif = dir / ("r" + std::to_string(sig) + ".gif");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            GifRecorder r(1, 0, gif);
            Frame dot = solid(320, 3);
            dot.pixels[7] = 15;
            r.frame(solid(320, 1), 0);
            r.frame(dot, 400);
            r.frame(solid(640, 2), 1000);  // widened
            // No finish time is given when a signal ends the run, so this unchanged frame supplies
            // it: the last picture holds from 1000 to 1500 ms, the 50 expected below.
            r.frame(solid(640, 2), 1500);  // seen, unchanged
            ::raise(sig);
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must still die by the signal itself. A handler that finished the file and then
        // exited normally would hide from the parent why the program ended.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        const auto g = test::decode_gif(file_bytes(gif));
        ASSERT_TRUE(g.ok) << sig;
        EXPECT_EQ(g.width, 640);
        EXPECT_EQ(delays(g), (std::vector<int>{40, 60, 50}));
        EXPECT_EQ(g.pictures.back().pixels, fill(640, 200, 2));
    }
    // One file for each of the three signals, as the signal number is part of the name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3);  // no part left beside them
    std::filesystem::remove_all(dir);
}

// A part handed over (as for an exec) and taken up again: one file, both parts.
TEST(GifRecorder, AHandedOverRecordingGoesOnInTheSameFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("zorblatt-gif-resume-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto gif = dir / "r.gif";
    std::string state;
    {
        GifRecorder first(1, 0, gif);
        first.frame(solid(320, 4), 0);
        // The first recorder is destroyed right after this, so what it leaves on disk must outlive
        // it for resume to find.
        state = first.hand_over(300);
    }
    ASSERT_FALSE(state.empty());
    auto next = GifRecorder::resume(1, gif, state);
    ASSERT_TRUE(next);
    // The new program's clock starts at 0 again, and its times are added after the 300 ms handed
    // over: 30, then 20 up to its 200 ms, then 30 up to its 500.
    next->frame(solid(320, 5), 0);
    next->frame(solid(640, 9), 200);
    ASSERT_EQ(next->finish_file(500), "");
    const auto g = test::decode_gif(file_bytes(gif));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(delays(g), (std::vector<int>{30, 20, 30}));
    EXPECT_EQ(g.pictures[0].pixels, fill(640, 200, 4));
    EXPECT_EQ(g.pictures[1].pixels, fill(640, 200, 5));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    EXPECT_FALSE(GifRecorder::resume(1, gif, "gif1 320 -1 99 10 0:"));  // not a part
    std::filesystem::remove_all(dir);
}

// Records when each snap of the script is taken, and what it shows.
class SnapTimes final : public Backend {
public:
    struct Snap {
        double ms;
        Snapshot shot;
    };
    explicit SnapTimes(std::unique_ptr<Backend> inner) : inner_(std::move(inner)) {}
    // Not owned. Must be set before the first poll that can reach a snap, because the snap handler
    // uses it without a check.
    Console* console = nullptr;
    std::map<std::string, Snap> snaps;

    bool realtime() const override { return false; }
    void present(const Frame&, bool, double) override {}
    void speaker(double, float) override {}
    // Passes the inner back-end a sink of its own, which forwards keys and quits but keeps snaps
    // here. The snapshot is taken inside the poll, before the program can draw again, and is
    // stored with the time the poll began.
    void poll_input(InputSink& sink) override {
        struct Sink : InputSink {
            SnapTimes* self;
            InputSink* to;
            double ms;
            void key(std::string t) override { to->key(std::move(t)); }
            void quit() override { to->quit(); }
            void snap(std::string_view name) override {
                self->snaps[std::string(name)] = {ms, self->console->snapshot()};
            }
            Moment moment() const override { return to->moment(); }
        } s;
        s.self = this;
        s.to = &sink;
        s.ms = sink.moment().now_ms;
        inner_->poll_input(s);
    }
    // Both script questions go to the inner back-end, so the run ends and skips ahead as it would
    // without this layer.
    bool input_exhausted() const override { return inner_->input_exhausted(); }
    std::optional<double> next_input_ms() const override { return inner_->next_input_ms(); }
    void sleep_until(double) override {}

private:
    std::unique_ptr<Backend> inner_;
};

struct Recorded {
    std::vector<std::uint8_t> bytes;
    std::map<std::string, SnapTimes::Snap> snaps;
    double end_ms = 0;
};

// Runs the maze program once under a key script and returns the GIF's bytes, the snaps and the
// virtual end time.
Recorded record_maze(const std::string& keys, const std::filesystem::path& gif) {
    ParsedScript parsed = parse_key_script(keys);
    EXPECT_FALSE(parsed.error);
    auto headless = std::make_unique<HeadlessBackend>(std::move(parsed.items), keys.size());
    auto timed = std::make_unique<SnapTimes>(std::move(headless));
    // Kept because the next line moves ownership into the recording back-end; valid as long as
    // that back-end lives.
    SnapTimes* snaps = timed.get();
    auto backend = make_recording_backend(std::move(timed), {gif.string(), 1});
    backend->start_program("mazelock");
    Recorded out;
    {
        // The Console refers to the back-end, so it lives in an inner block and is gone before the
        // back-end is.
        Console con(*backend, ConsoleOptions{.program_name = "mazelock"});
        snaps->console = &con;
        try {
            // The run may end by a thrown ProgramStop, for instance when the script is used up.
            // Catching it here lets the clock be read and the recording finished.
            run_mazelock(con);
        } catch (const ProgramStop&) {}
        out.end_ms = con.now_ms();
        // Writes the GIF, so it has to come before the file is read below.
        backend->finish(out.end_ms);
        out.snaps = snaps->snaps;
    }
    std::ifstream in(gif, std::ios::binary);
    out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return out;
}

TEST(Recording, ScriptedRunIsTheSameBytesShowsItsSnapsAndKeepsItsTime) {
    const auto dir = std::filesystem::temp_directory_path() / ("zorblatt-record-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The 400 ms wait after each snap keeps its picture on the screen long enough to be found 100
    // ms later.
    const std::string keys = "2<snap:maze><wait:400><Ctrl-Home><Ctrl-Home><Alt-=><snap:moved><wait:400>";
    const Recorded a = record_maze(keys, dir / "a.gif");
    const Recorded b = record_maze(keys, dir / "b.gif");
    std::filesystem::remove_all(dir);
    ASSERT_FALSE(a.bytes.empty());
    // Holds because time is virtual: a delay taken from the real clock would make the two runs
    // differ.
    EXPECT_EQ(a.bytes, b.bytes);

    const auto g = test::decode_gif(a.bytes);
    ASSERT_TRUE(g.ok);
    ASSERT_GT(g.pictures.size(), 3u);
    // The delays add up to the run's virtual time, within 1/100 s a picture.
    const int total = std::accumulate(g.pictures.begin(), g.pictures.end(), 0,
                                      [](int s, const test::GifPicture& p) { return s + p.delay_cs; });
    // Each delay may be off by up to 10 ms from rounding, so the tolerance grows with the number
    // of pictures: 40 ms for four.
    EXPECT_NEAR(total * 10.0, a.end_ms, 10.0 * static_cast<double>(g.pictures.size()));
    // The picture shown a moment after each snap is the snap's dump.
    ASSERT_EQ(a.snaps.size(), 2u);
    for (const auto& [name, snap] : a.snaps) {
        SCOPED_TRACE(name);
        // A change reaches the recording with the next display frame, up to about 17 ms later, so
        // looking at the exact snap time could find the picture before it.
        const double at = snap.ms + 100;
        double t = 0;
        std::size_t i = 0;
        // Steps past pictures that end at or before the wanted time. With delays 50 and 20 and a
        // time of 600 ms, the first ends at 500 and is passed; the second ends at 700 and is the
        // one. The last picture is never passed.
        while (i + 1 < g.pictures.size() && t + g.pictures[i].delay_cs * 10.0 <= at)
            t += g.pictures[i++].delay_cs * 10.0;
        ASSERT_EQ(g.width, snap.shot.width);
        EXPECT_EQ(g.pictures[i].pixels, snap.shot.pixels);
    }
    // The two snaps must differ, or a recording stuck on one picture could match both.
    EXPECT_NE(a.snaps.at("maze").shot.pixels, a.snaps.at("moved").shot.pixels);
}

}  // namespace
}  // namespace console
