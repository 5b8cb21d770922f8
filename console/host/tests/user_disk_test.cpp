// The user's copy of an installed disk: made on the first start, brought up
// to date on later ones, the user's state kept.
#include "user_disk.h"

#include "environment.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

namespace console {
namespace {

namespace fs = std::filesystem;

// The tests install files with chosen times, run the update, and compare the user's folder byte
// for byte. The update takes the new contents but carries over the user's state, here one byte at
// offset 7776 of main.pac, a name that also matches main.PAC. An update returns an empty text on
// success and the reason otherwise. The order inside the first test matters, because each update
// builds on the folder the one before it left.
constexpr UserState marker[] = {{"main.pac", 7776}};

void write_file(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Members are set up in order, so root must stay first: the other two paths are built from it. The
// user's folder is not created here, which leaves that to the first update.
struct Disks {
    test_support::TempFolder root{"user-disk"};
    fs::path installed = root / "share" / "disk";
    fs::path user = root / "data" / "zorblatt" / "disk";
    Disks() { fs::create_directories(installed); }
    // The time is set after writing, since writing would replace it with the present.
    void install(const std::string& name, std::string bytes, fs::file_time_type time) const {
        write_file(installed / name, bytes);
        fs::last_write_time(installed / name, time);
    }
    std::string mine(const std::string& name) const { return read_file(user / name); }
    std::string update() const { return update_user_disk(installed, user, marker); }
};

// The fill letter shows which version the picture came from and the byte at 7776 whose state it
// holds. Seven more fill bytes follow, so a copy that cut the file off after the state would be
// noticed.
std::string title(char fill, char state) {
    std::string bytes(7784, fill);
    bytes[7776] = state;
    return bytes;
}

TEST(UserDisk, FirstStartCopiesTheDiskAndLaterStartsWhatANewerVersionBrings) {
    const Disks d;
    const auto built = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    d.install("main.PAC", title('a', 0), built);
    d.install("menu.PAK", "menu one", built);
    d.install(".hidden", "not the disk's", built);
    fs::create_directories(d.installed / "folder");

    ASSERT_EQ(d.update(), "");
    EXPECT_EQ(d.mine("main.PAC"), title('a', 0));
    EXPECT_EQ(d.mine("menu.PAK"), "menu one");
    EXPECT_FALSE(fs::exists(d.user / ".hidden"));
    EXPECT_FALSE(fs::exists(d.user / "folder"));

    // The menu keeps its marker; a start with nothing new writes nothing.
    std::string played = title('a', 6);
    write_file(d.user / "main.PAC", played);
    const auto seen = fs::last_write_time(d.user / "menu.PAK");
    ASSERT_EQ(d.update(), "");
    EXPECT_EQ(d.mine("main.PAC"), played);
    EXPECT_EQ(fs::last_write_time(d.user / "menu.PAK"), seen);

    // A copy damaged since (its entry in the list still matches its source) is
    // found by its own size and time, and copied again.
    write_file(d.user / "menu.PAK", "menu 0ne");
    ASSERT_EQ(d.update(), "");
    EXPECT_EQ(d.mine("menu.PAK"), "menu one");
    EXPECT_EQ(d.mine("main.PAC"), played);

    // A newer version, its files older than the user's copies (as a package
    // keeps its build times): the new pictures come, the marker stays.
    d.install("main.PAC", title('b', 0), built + std::chrono::hours(1));
    d.install("menu.PAK", "menu two", built + std::chrono::hours(1));
    d.install("new.PAC", "new", built + std::chrono::hours(1));
    ASSERT_EQ(d.update(), "");
    EXPECT_EQ(d.mine("main.PAC"), title('b', 6));
    EXPECT_EQ(d.mine("menu.PAK"), "menu two");
    EXPECT_EQ(d.mine("new.PAC"), "new");

    // A file the user lost comes back; a shorter main.pac still keeps the marker.
    fs::remove(d.user / "menu.PAK");
    d.install("main.PAC", "short", built + std::chrono::hours(2));
    ASSERT_EQ(d.update(), "");
    EXPECT_EQ(d.mine("menu.PAK"), "menu two");
    EXPECT_EQ(d.mine("main.PAC"), "short" + std::string(7771, '\0') + '\6');
    for (const auto& entry : fs::directory_iterator(d.user))  // no pieces left behind
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST(UserDisk, WhatCannotBeCopiedIsSaid) {
    const Disks d;
    d.install("menu.PAK", "menu", fs::file_time_type::clock::now());
    fs::create_directories(d.user.parent_path());
    write_file(d.user, "a file where the folder goes");
    EXPECT_NE(d.update().find("cannot make " + d.user.string()), std::string::npos) << d.update();

    fs::remove(d.user);
    fs::create_directories(d.user / "menu.PAK");  // a folder where a picture goes
    EXPECT_EQ(d.update(), "cannot copy menu.PAK: Is a directory");

    EXPECT_NE(update_user_disk(d.root / "none", d.user, marker).find("cannot read"), std::string::npos);
}

// The list of copies: lines that do not read are dropped when it is written
// again, a folder in its place is set aside, a killed update's pieces go.
TEST(UserDisk, TheListAndAKilledUpdatesPiecesAreMended) {
    const Disks d;
    const auto built = fs::file_time_type::clock::now() - std::chrono::hours(24);
    d.install("menu.PAK", "menu", built);
    fs::create_directories(d.user);
    const fs::path list = d.user.parent_path() / "disk-copied.txt";
    fs::create_directories(list / "inside");
    write_file(d.user / ".menu.PAK.part-99999", "half");
    ASSERT_EQ(d.update(), "");
    EXPECT_TRUE(fs::is_regular_file(list));
    EXPECT_TRUE(fs::is_directory(d.user.parent_path() / "disk-copied.txt.set-aside" / "inside"));
    EXPECT_FALSE(fs::exists(d.user / ".menu.PAK.part-99999"));

    const std::string good = read_file(list);
    write_file(list, good + "garbage \x1b[2J line\n12 x\n");
    ASSERT_EQ(d.update(), "");
    EXPECT_EQ(read_file(list), good);
    EXPECT_EQ(d.mine("menu.PAK"), "menu");
}

// A start that brings the copy up to date while another start's menu writes
// its marker: the update waits for the write, so the marker is kept.
// The list's lines: four numbers between blanks of any kind, then the name
// (the rest of the line, blanks within and after it kept); anything else is
// garbage, and the lines around it still count.
TEST(UserDisk, TheCopiedListReadsEachLineOnItsOwn) {
    const struct {
        std::string text;
        std::map<std::string, Copied> copied;
        bool garbage;
    } cases[] = {
        {"", {}, false},
        {"1 2 3 4 a.pac\n5 6 7 8 b c \n", {{"a.pac", {"1 2", "3 4"}}, {"b c ", {"5 6", "7 8"}}}, false},
        {"1\t2  3\v4 \t last", {{"last", {"1 2", "3 4"}}}, false},
        {"1 2 3 4 a\n\n-1 2 3 4 b\n", {{"a", {"1 2", "3 4"}}, {"b", {"-1 2", "3 4"}}}, true},
        {"1 2 3 4\n1 2 3 4 \n1 x 3 4 c\n1 2 3 4 d\n", {{"d", {"1 2", "3 4"}}}, true},
    };
    for (const auto& c : cases) {
        bool garbage = !c.garbage;
        EXPECT_EQ(parse_copied_list(c.text, garbage), c.copied) << c.text;
        EXPECT_EQ(garbage, c.garbage) << c.text;
    }
}

TEST(UserDisk, TheMarkerSurvivesAConcurrentUpdate) {
    const Disks d;
    const auto built = fs::file_time_type::clock::now() - std::chrono::hours(24);
    d.install("main.PAC", title('a', 0), built);
    ASSERT_EQ(d.update(), "");
    d.install("main.PAC", title('b', 0), built + std::chrono::hours(1));
    std::string result = "not run";
    std::thread other;
    bool waiting = false;
    {
        DiskLock writing(d.user, false);  // as the menu holds it while its file is open
        other = std::thread([&] { result = d.update(); });
        // Until the kernel lists this process's update as waiting for the lock.
        const std::string mine = " " + std::to_string(::getpid()) + " ";
        for (int i = 0; i < 2000 && !waiting; ++i) {
            std::istringstream locks(read_file("/proc/locks"));
            for (std::string line; std::getline(locks, line);)
                waiting =
                    waiting || (line.find("-> FLOCK") != std::string::npos && line.find(mine) != std::string::npos);
            if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        write_file(d.user / "main.PAC", title('a', 6));
    }
    other.join();
    EXPECT_TRUE(waiting) << "the update did not wait for the program's write";
    EXPECT_EQ(result, "");
    EXPECT_EQ(d.mine("main.PAC"), title('b', 6));
}

TEST(UserDisk, PlacesFollowTheEnvironmentAndTheInstallTree) {
    const struct {
        std::map<std::string, std::string> env;
        fs::path folder;
    } places[] = {
        {{{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}}, "/d/zorblatt/disk"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share/zorblatt/disk"},
        {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}, "/h/.local/share/zorblatt/disk"},
        {{}, ""},
    };
    // The rules match those of the settings file: an empty or relative XDG_DATA_HOME falls back to
    // HOME, and without either there is no folder.
    for (const auto& p : places) EXPECT_EQ(user_disk_folder(test_support::environment_of(p.env)), p.folder);

    const Disks d;
    fs::create_directories(d.root / "bin");
    // The relative path is taken from the folder of the program, which itself does not exist here.
    // Paths compare by their text, so the ".." must be gone from the result.
    EXPECT_EQ(installed_disk(d.root / "bin" / "zorblatt", "../share/disk"), d.installed);
    // A disk that is not there gives an empty path rather than a path to nothing.
    EXPECT_EQ(installed_disk(d.root / "bin" / "zorblatt", "../share/none"), fs::path());
}

}  // namespace
}  // namespace console
