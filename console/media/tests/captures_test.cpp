// The captures folder and new capture names.
#include "captures.h"

#include "environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace console {
namespace {

TEST(Captures, FolderFromTheEnvironment) {
    const auto dir = std::filesystem::temp_directory_path() / ("zorblatt-captures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "with" / "Pictures");
    std::filesystem::create_directories(dir / "without");
    struct Case {
        std::map<std::string, std::string> env;
        std::filesystem::path folder;
    } cases[] = {
        {{{"XDG_PICTURES_DIR", "/p"}, {"HOME", (dir / "with").string()}}, "/p/zorblatt"},
        {{{"XDG_PICTURES_DIR", ""}, {"HOME", (dir / "with").string()}}, dir / "with" / "Pictures" / "zorblatt"},
        {{{"XDG_PICTURES_DIR", "Pictures"}, {"HOME", (dir / "with").string()}}, dir / "with" / "Pictures" / "zorblatt"},
        {{{"HOME", (dir / "without").string()}}, "captures"},
        {{}, "captures"},
    };
    for (const Case& c : cases) EXPECT_EQ(captures_folder(test_support::environment_of(c.env)), c.folder);
    std::filesystem::remove_all(dir);
}

TEST(Captures, NewNamesNeverOverwrite) {
    const auto dir = std::filesystem::temp_directory_path() / ("zorblatt-names-" + std::to_string(::getpid())) / "sub";
    const std::time_t when = 1700000000;
    const NewFile first = new_capture_file(dir, "glittrix", ".png", when);
    ASSERT_TRUE(first.error.empty()) << first.error;
    std::ofstream(first.path) << "kept";
    const NewFile second = new_capture_file(dir, "glittrix", ".png", when);
    const NewFile gif = new_capture_file(dir, "glittrix", ".gif", when);
    EXPECT_EQ(first.path.parent_path(), dir);
    EXPECT_EQ(first.path.filename().string().substr(0, 9), "glittrix-");
    EXPECT_EQ(second.path.string(), first.path.stem().string().insert(0, dir.string() + "/") + "-2.png");
    EXPECT_EQ(gif.path.extension(), ".gif");
    EXPECT_EQ(gif.path.stem(), first.path.stem());
    std::ifstream in(first.path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
    // A folder that cannot be made is an error, not a file elsewhere.
    const NewFile bad = new_capture_file(first.path / "x", "glittrix", ".png", when);
    EXPECT_TRUE(bad.path.empty());
    EXPECT_FALSE(bad.error.empty());
    std::filesystem::remove_all(dir.parent_path());
}

}  // namespace
}  // namespace console
