// Files written for the user: never through a planted link, never in place
// of a FIFO or a device, never waiting for a FIFO no one reads; and the
// quoting of outside text in messages.
#include "output_file.h"

#include <quoted_text.h>

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <vector>
#include <cstring>

namespace console {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(OutputFile, ALinkPlantedAtTheTemporaryNameIsNotWrittenThrough) {
    test_support::TempFolder dir("output-link");
    const fs::path target = dir.path() / "out.gif", victim = dir.path() / "victim";
    std::ofstream(victim) << "mine";
    const std::string pid = std::to_string(::getpid());
    // The names another user could guess: the old one and the new.
    fs::create_symlink(victim, target.string() + ".part-" + pid);
    fs::create_symlink(victim, dir.path() / (".out.gif.part-" + pid));
    ASSERT_EQ(write_output(target, "picture"), "");
    EXPECT_EQ(contents(target), "picture");
    EXPECT_EQ(contents(victim), "mine");
    EXPECT_FALSE(fs::is_symlink(target));
}

// The parts that writers killed before their end left are swept when their
// target is next written; a running writer's part, another target's and
// names that only look alike stay.
TEST(OutputFile, PartsOfWritersThatAreGoneAreSwept) {
    test_support::TempFolder dir("output-sweep");
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const pid_t running = ::fork();  // this program, still at work
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string g = std::to_string(gone), r = std::to_string(running);
    const std::vector<std::string> swept = {"out.png.part-" + g, "out.png.part-" + g + "-3", ".out.png.part-" + g};
    const std::vector<std::string> kept = {"out.png.part-" + r, "other.png.part-" + g, "out.png.part-" + g + "x",
                                           "out.png.part-", "notes.part-" + g + ".txt"};
    for (const auto& names : {swept, kept})
        for (const std::string& name : names) std::ofstream(dir.path() / name) << "left";
    ASSERT_EQ(write_output(dir.path() / "out.png", "picture"), "");
    for (const std::string& name : swept) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    ASSERT_EQ(write_output(dir.path() / "other.png", "picture"), "");
    EXPECT_FALSE(fs::exists(dir.path() / ("other.png.part-" + g)));
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
}

TEST(OutputFile, AFileIsReplacedWholeAndKeepsItsPermissions) {
    test_support::TempFolder dir("output-whole");
    const fs::path target = dir.path() / "settings.ini";
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    {
        OutputFile out(target);
        ASSERT_TRUE(out.is_open());
        out.write("new");
        EXPECT_EQ(contents(target), "old");  // until it is committed
    }
    EXPECT_EQ(contents(target), "old");  // dropped uncommitted: nothing changed, nothing left
    ASSERT_EQ(write_output(target, "new"), "");
    EXPECT_EQ(contents(target), "new");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

TEST(OutputFile, DevicesAndFifosStayWhatTheyAre) {
    test_support::TempFolder dir("output-device");
    // A link to the null device: written into, neither replaced.
    const fs::path null_link = dir.path() / "null";
    fs::create_symlink("/dev/null", null_link);
    EXPECT_EQ(write_output(null_link, "x"), "");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_symlink(null_link));
    // The full device: its error, not a file in its place.
    EXPECT_EQ(write_output("/dev/full", "x"), std::strerror(ENOSPC));
    // A FIFO no one reads: refused at once, never waited for.
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(write_output(fifo, "x"), "no one reads that FIFO");
    EXPECT_EQ(AppendFile(fifo).error(), "no one reads that FIFO");
    EXPECT_TRUE(fs::is_fifo(fifo));
    // A FIFO with a reader gets the bytes.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(write_output(fifo, "bytes"), "");
    char got[8] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    EXPECT_STREQ(got, "bytes");
    // A reader that went away: an error, not the end of the process.
    OutputFile late(fifo);
    ASSERT_TRUE(late.is_open());
    ::close(reader);
    EXPECT_FALSE(late.write("x"));
    EXPECT_EQ(late.error(), std::strerror(EPIPE));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(write_output(dir.path(), "x"), std::strerror(EISDIR));
}

TEST(QuotedText, ControlBytesAreEscapedAndPrintableTextKept) {
    const struct {
        std::string in, quoted, message;
    } cases[] = {
        {"plain ÄÖ ☺ text", "plain ÄÖ ☺ text", "plain ÄÖ ☺ text"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"a\nb\tc\rd\\e", "a\\nb\\tc\\rd\\\\e", "a\nb\\tc\\rd\\e"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m", "\\xc2\\x9b31m"},  // the one-byte CSI in UTF-8
        {"\x9b"
         "31m\xff\x7f",
         "\\x9b31m\\xff\\x7f", "\\x9b31m\\xff\\x7f"},  // bytes that are not UTF-8
        {"\xe2\x82", "\\xe2\\x82", "\\xe2\\x82"},      // a cut sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zorblatt::quoted_text(c.in), c.quoted) << c.in;
        EXPECT_EQ(zorblatt::message_text(c.in), c.message) << c.in;
    }
}

}  // namespace
}  // namespace console
