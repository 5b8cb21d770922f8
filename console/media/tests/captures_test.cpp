// The captures folder and new capture names.
#include "captures.h"

#include "environment.h"
#include "process.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>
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

// A capture takes the first free name, never an existing file's, and puts
// nothing under a name until it is whole.
TEST(Captures, NewNamesNeverOverwriteAndNothingIsReservedEmpty) {
    const auto dir = std::filesystem::temp_directory_path() / ("zorblatt-names-" + std::to_string(::getpid())) / "sub";
    const std::time_t when = 1700000000;
    // What a killed capture left (here a recording) is swept at the next one
    // (its own program's only).
    std::filesystem::create_directories(dir);
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const auto left = dir / ("glittrix-20200101-000000.gif.part-" + std::to_string(gone));
    const auto others = dir / ("mazelock-20200101-000000.png.part-" + std::to_string(gone));
    std::ofstream(left) << "PNG";
    std::ofstream(others) << "PNG";
    const NewCapture where = capture_names(dir, "glittrix", ".png", when);
    ASSERT_EQ(where.error, "");
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::exists(others));
    std::filesystem::remove(others);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0);  // nothing is put under a name
    const std::filesystem::path first = where.names.name(1);
    EXPECT_EQ(first.parent_path(), dir);
    EXPECT_EQ(first.filename().string().substr(0, 9), "glittrix-");
    EXPECT_EQ(first.extension(), ".png");
    EXPECT_EQ(where.names.name(3).string(), first.stem().string().insert(0, dir.string() + "/") + "-3.png");
    std::ofstream(first) << "kept";
    const std::vector<std::uint32_t> red(4, 0xFF0000);
    const NewFile saved = save_png_capture(where.names, 2, 2, red);
    EXPECT_EQ(saved.error, "");
    EXPECT_EQ(saved.path, where.names.name(2));
    EXPECT_EQ(test_support::read_file(first), "kept");
    EXPECT_EQ(test_support::read_file(saved.path).substr(1, 3), "PNG");
    // A picture that cannot be made says why and leaves nothing.
    const NewFile bad = save_png_capture(where.names, 3, 2, red);
    EXPECT_TRUE(bad.path.empty());
    EXPECT_EQ(bad.error, "4 pixels given for a picture of 3 x 2");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
    // A folder that cannot be made is an error, not a file elsewhere.
    const NewCapture nowhere = capture_names(first / "x", "glittrix", ".png", when);
    EXPECT_FALSE(nowhere.error.empty());
    std::filesystem::remove_all(dir.parent_path());
}

}  // namespace
}  // namespace console
