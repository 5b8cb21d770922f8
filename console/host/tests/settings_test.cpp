// The settings file: read, refused in one line, written whole.
#include "settings.h"

#include "environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace console {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zorblatt-settings-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path file = dir / "zorblatt" / "settings.ini";
    void SetUp() override { std::filesystem::create_directories(file.parent_path()); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SettingsTest, ReadsWhatItKnowsAndPassesOverTheRest) {
    write(
        "; kept by hand\n[window]\nscale = 2\nfullscreen = yes\nscaling = integer\nlook = monitor\nborder = wide\n\n"
        "[sound]\nmute=off\nvolume = 70\n[later]\nthing = 1\n");
    const SettingsFile f(file);
    EXPECT_EQ(f.error(), "");
    const Settings want{
        .scale = 2, .fullscreen = true, .scaling = "integer", .look = "monitor", .mute = false, .volume = 70};
    EXPECT_EQ(f.settings(), want);
    EXPECT_EQ(SettingsFile(dir / "none.ini").settings(), Settings{});  // missing: nothing, no error
    EXPECT_EQ(SettingsFile(dir / "none.ini").error(), "");
}

TEST_F(SettingsTest, ABrokenFileIsReportedInOneLineIgnoredAndKept) {
    const struct {
        std::string text, error;
    } cases[] = {
        {"[window]\nscale = 0\n", "line 2: scale must be a whole number from 1 to 16, not \"0\""},
        {"[window]\nscale = 2x\nfullscreen = maybe\n", "line 2: scale must be a whole number from 1 to 16, not \"2x\""},
        {"[window]\nfullscreen = maybe\n", "line 2: fullscreen must be true or false, not \"maybe\""},
        {"[window]\nscaling = blurry\n", "line 2: scaling must be sharp, integer or nearest, not \"blurry\""},
        {"[window]\nlook = crt\n", "line 2: look must be sharp or monitor, not \"crt\""},
        {"[sound]\nvolume = 101\n", "line 2: volume must be a whole number from 0 to 100, not \"101\""},
        {"[window\nscale = 2\n", "line 1: not a section, a name = value or a comment"},
        {"[sound]\nmute\n", "line 2: not a section, a name = value or a comment"},
    };
    for (const auto& c : cases) {
        write(c.text);
        SettingsFile f(file);
        EXPECT_EQ(f.error(), "settings " + file.string() + ", " + c.error) << c.text;
        EXPECT_EQ(f.error().find('\n'), std::string::npos);
        EXPECT_EQ(f.settings(), Settings{}) << c.text;
        EXPECT_NE(f.save(Settings{.mute = true}), "");  // the user's file is not written over
        EXPECT_EQ(read(), c.text);
    }
}

TEST_F(SettingsTest, SavedSettingsReadBackAndThePlaceFollowsTheEnvironment) {
    std::filesystem::remove_all(dir);  // the folders are made
    SettingsFile f(file);
    const Settings s{
        .scale = 3, .fullscreen = false, .scaling = "sharp", .look = "monitor", .mute = true, .volume = 20};
    ASSERT_EQ(f.save(s), "");
    EXPECT_EQ(SettingsFile(file).settings(), s);
    EXPECT_EQ(SettingsFile(file).error(), "");

    const struct {
        std::map<std::string, std::string> env;
        std::filesystem::path path;
    } places[] = {
        {{{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}}, "/c/zorblatt/settings.ini"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}}, "/h/.config/zorblatt/settings.ini"},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}}, "/h/.config/zorblatt/settings.ini"},
        {{}, ""},
    };
    for (const auto& p : places) EXPECT_EQ(settings_path(test_support::environment_of(p.env)), p.path);
    EXPECT_NE(SettingsFile("").save(s), "");
}

// A run started with --scale 1 --mute over a file with scale 3: the user
// turns the volume up, and only the volume is kept.
TEST_F(SettingsTest, WhatTheRunWasAskedForIsKeptOnlyWhenTheUserChangesIt) {
    write("[window]\nscale = 3\n[sound]\nvolume = 40\n");
    SettingsFile f(file);
    const Settings opened{.scale = 1, .fullscreen = false, .scaling = "sharp", .mute = true, .volume = 40};
    Settings now = opened;
    now.volume = 50;
    ASSERT_EQ(f.save_changes(setting_changes(opened, now)), "");
    EXPECT_EQ(SettingsFile(file).settings(), (Settings{.scale = 3, .volume = 50}));
    Settings later = now;
    later.scale = 2;
    later.mute = false;
    ASSERT_EQ(f.save_changes(setting_changes(now, later)), "");
    EXPECT_EQ(SettingsFile(file).settings(), (Settings{.scale = 2, .mute = false, .volume = 50}));
}

// Full screen on, then off again: the last choice is the one kept, though
// it is how the run opened.
TEST_F(SettingsTest, AChangeBackToTheOpeningValueIsKept) {
    SettingsFile f(file);
    const Settings opened{.fullscreen = false, .volume = 40};
    Settings on = opened;
    on.fullscreen = true;
    ASSERT_EQ(f.save_changes(setting_changes(opened, on)), "");
    ASSERT_EQ(f.save_changes(setting_changes(on, opened)), "");
    EXPECT_EQ(SettingsFile(file).settings().fullscreen, false);
}

// A change sets its own line; comments and names this version does not know stay.
TEST_F(SettingsTest, AChangeKeepsTheRestOfTheFileAsItWas) {
    write("; kept by hand\n[window]\nscale = 2   \nborder = wide\n\n[later]\nthing = 1\n");
    SettingsFile f(file);
    ASSERT_EQ(f.save_changes(Settings{.scale = 3, .fullscreen = true, .volume = 70}), "");
    EXPECT_EQ(read(),
              "; kept by hand\n[window]\nscale = 3\nborder = wide\nfullscreen = true\n\n[later]\nthing = 1\n"
              "\n[sound]\nvolume = 70\n");
    EXPECT_EQ(f.settings(), (Settings{.scale = 3, .fullscreen = true, .volume = 70}));
}

// Two windows open at once, each changing a setting of its own.
TEST_F(SettingsTest, TwoWindowsKeepBothChanges) {
    write("[window]\nscale = 2\n[sound]\nvolume = 40\n");
    SettingsFile one(file), two(file);
    const Settings opened{.scale = 2, .volume = 40};
    ASSERT_EQ(one.save_changes(setting_changes(opened, Settings{.scale = 2, .volume = 70})), "");
    ASSERT_EQ(two.save_changes(setting_changes(opened, Settings{.scale = 4, .volume = 40})), "");
    EXPECT_EQ(SettingsFile(file).settings(), (Settings{.scale = 4, .volume = 70}));
}

TEST_F(SettingsTest, ALinkStaysALinkAndAFolderIsReportedAtOnce) {
    const auto kept = dir / "dotfiles" / "settings.ini";
    std::filesystem::create_directories(kept.parent_path());
    std::ofstream(kept) << "[window]\nscale = 2\n";
    std::filesystem::create_symlink(kept, file);
    SettingsFile f(file);
    ASSERT_EQ(f.save_changes(Settings{.volume = 30}), "");
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(SettingsFile(kept).settings(), (Settings{.scale = 2, .volume = 30}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kept.parent_path()), {}), 1);  // nothing left beside it

    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    const SettingsFile folder(file);
    EXPECT_EQ(folder.error(), "the settings " + file.string() + " is a folder, not a file");
}

// Each line is one thing to the reader and to the editor alike.
TEST(SettingsLineTest, EachLineIsOneKindOfLine) {
    using Kind = SettingsLine::Kind;
    const struct {
        std::string line;
        Kind kind;
        std::string section, name, value;
    } cases[] = {
        {"", Kind::blank},
        {" \t ", Kind::blank},
        {"; note", Kind::comment},
        {"  # note = 3", Kind::comment},
        {"[window]", Kind::section, "window"},
        {"  [ sound ]  ; the speaker", Kind::section, "sound"},
        {"\t[sound]", Kind::section, "sound"},  // indented: still a section, never a continued value
        {"scale = 2", Kind::entry, "", "scale", "2"},
        {"  volume:40 ; loud", Kind::entry, "", "volume", "40"},
        {"scaling = a;b", Kind::entry, "", "scaling", "a;b"},
        {"name =", Kind::entry, "", "name", ""},
        {"[window", Kind::refused},
        {"[window] scale = 2", Kind::refused},
        {"= 2", Kind::refused},
        {"mute", Kind::refused},
        {"\r[window]", Kind::refused},  // a CR is not a blank
        {std::string("volume = 4\0"
                     "0",
                     12),
         Kind::refused},
        {std::string("; a\0", 4), Kind::refused},
    };
    for (const auto& c : cases) {
        const SettingsLine l = read_settings_line(c.line);
        EXPECT_EQ(l.kind, c.kind) << c.line;
        EXPECT_EQ(l.section, c.section) << c.line;
        EXPECT_EQ(l.name, c.name) << c.line;
        EXPECT_EQ(l.value, c.value) << c.line;
        EXPECT_EQ(l.problem.empty(), c.kind != Kind::refused) << c.line;
    }
    EXPECT_EQ(read_settings_line(std::string("volume = 4\0"
                                             "0",
                                             12))
                  .problem,
              "a NUL byte at column 11");
}

// Lines that the reader once took as a continued value and the editor as a
// section: a change is now read back where it was written, or the file is
// refused with the line that does not read.
TEST_F(SettingsTest, WhatAChangeWritesReadsBack) {
    const struct {
        std::string text, error;  // error: "" when the change is kept
    } cases[] = {
        {"[window]\nscale = 2\n   [sound]\nvolume = 40\n", ""},
        {"[other]\nname = x\n\t[window]\nscaling = sharp\n", ""},
        {"[window]\nscale = 2\n\r[sound]\nvolume = 40\n", "line 3: not a section, a name = value or a comment"},
        {std::string("[sound]\nvolume = 4\0"
                     "0\n",
                     21),
         "line 2: a NUL byte at column 11"},
    };
    for (const auto& c : cases) {
        write(c.text);
        SettingsFile f(file);
        const std::string problem = f.save_changes(Settings{.scaling = "nearest", .volume = 55});
        const SettingsFile back(file);
        if (c.error.empty()) {
            EXPECT_EQ(problem, "") << c.text;
            EXPECT_EQ(back.settings().scaling, "nearest") << c.text;
            EXPECT_EQ(back.settings().volume, 55) << c.text;
        } else {
            EXPECT_EQ(back.error(), "settings " + file.string() + ", " + c.error) << c.text;
            EXPECT_NE(problem, "") << c.text;
            EXPECT_EQ(read(), c.text);  // not written over
        }
    }
}

// A long comment is a comment, and the lines after it keep their numbers.
TEST_F(SettingsTest, ALongCommentReadsAndTheLinesKeepTheirNumbers) {
    const std::string comment = "; " + std::string(100 * 1024, 'x') + "\n";
    write("[window]\n" + comment + "scale = 3\n");
    EXPECT_EQ(SettingsFile(file).settings(), Settings{.scale = 3});
    write("[window]\n" + comment + "scale = 0\n");
    EXPECT_EQ(SettingsFile(file).error(),
              "settings " + file.string() + ", line 3: scale must be a whole number from 1 to 16, not \"0\"");
}

// A file written on another system keeps its mark and its line ends.
TEST_F(SettingsTest, AChangeKeepsTheLineEndsAndTheByteOrderMark) {
    write("\xef\xbb\xbf[window]\r\nscale = 2 ; by hand\r\n");
    SettingsFile f(file);
    ASSERT_EQ(f.save_changes(Settings{.scale = 4, .fullscreen = true, .mute = true}), "");
    EXPECT_EQ(read(), "\xef\xbb\xbf[window]\r\nscale = 4\r\nfullscreen = true\r\n\r\n[sound]\r\nmute = true\r\n");
    EXPECT_EQ(SettingsFile(file).settings(), (Settings{.scale = 4, .fullscreen = true, .mute = true}));
}

// A window's changes: a problem is told once a run, and a file that did not
// read, which was said at the start, is not told again.
TEST_F(SettingsTest, AProblemIsToldOnceARun) {
    std::filesystem::create_directory(file);  // the settings in a folder's place
    const std::filesystem::path not_a_folder = dir / "plain";
    std::ofstream(not_a_folder) << "x";
    for (const auto& [path, times] : {std::pair{file, 0}, std::pair{not_a_folder / "settings.ini", 1}}) {
        int told = 0;
        auto keep = settings_keeper(std::make_shared<SettingsFile>(path), Settings{.volume = 40},
                                    [&](const std::string&) { ++told; });
        keep(Settings{.volume = 50});
        keep(Settings{.volume = 60});
        EXPECT_EQ(told, times) << path;
    }
}

// A crafted file cannot drive the terminal through the error line.
TEST_F(SettingsTest, ControlBytesOfTheFileAreShownEscaped) {
    write("[window]\nscaling = \x1b]0;owned\x07\x1b[2J\xc2\x9b\n");
    const SettingsFile f(file);
    EXPECT_NE(f.error().find("not \"\\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b\""), std::string::npos) << f.error();
    for (const char c : f.error()) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << f.error();
}

}  // namespace
}  // namespace console
