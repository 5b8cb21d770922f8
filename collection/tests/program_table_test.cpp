// The program table is the one list of the programs: the README's table
// agrees with it, and no file of the tree but a program's own folder, the
// table and a few named ones (each with its reason) names a program. So a
// new program is its folder and its row in the table, which holds its
// touch-key layout.
#include "programs.h"
#include "process.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path source_dir = ZORBLATT_SOURCE_DIR;

// The programs the user starts, in the table's order.
std::vector<std::string> user_programs() {
    std::vector<std::string> names;
    for (const console::Program& p : collection_programs()) {
        if (p.started_by == console::Program::StartedBy::user) names.emplace_back(p.name);
    }
    return names;
}

TEST(ProgramTable, TheReadmesTableListsTheProgramsTheUserStarts) {
    std::istringstream readme(test_support::read_file(source_dir / "README.md"));
    std::vector<std::string> rows;
    bool in_table = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("| program |")) {
            in_table = true;
        } else if (in_table && !line.starts_with("|")) {
            break;
        } else if (in_table && line.starts_with("| `")) {
            rows.push_back(line.substr(3, line.find('`', 3) - 3));
        }
    }
    std::vector<std::string> expected = user_programs();
    expected.push_back("traz");  // the file mover, no console program
    EXPECT_EQ(rows, expected) << "README.md's table of programs, against collection/programs.cpp";
}

// Whether TEXT names NAME as a word of its own, the case ignored.
bool names(std::string_view text, std::string_view name) {
    auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
    for (auto it = text.begin();; ++it) {
        it = std::search(it, text.end(), name.begin(), name.end(), same);
        if (it == text.end()) return false;
        const auto end = it + static_cast<std::ptrdiff_t>(name.size());
        if ((it == text.begin() || !word_char(*(it - 1))) && (end == text.end() || !word_char(*end))) return true;
    }
}

// Files that name programs they are not: about the programs there are, or
// naming one for a reason of their own. A new program needs none of them.
struct Named {
    std::string_view path;
    std::vector<std::string_view> programs;
    std::string_view why;
};
const Named named_files[] = {
    {"collection/programs.cpp", {}, "the table"},
    {"README.md", {}, "its table of programs, checked against the table above"},
    {"assets/tools/menu_art.cpp", {}, "the menu's pictures name the entries it starts"},
    {"collection/install/CMakeLists.txt", {"tintomat"}, "the desktop entry's action starts the colour tester"},
    {"scenarios/CMakeLists.txt", {"tintomat"}, "the scenario driver's own checks are colour tester runs"},
    {"scripts/measure-window", {"tintomat"}, "the colour tester is what is measured"},
    {"scripts/measure-web", {"tintomat"}, "the colour tester is what is measured"},
    {"scripts/measure-lines",
     {"quizzard", "glittrix", "mazelock"},
     "the line mode's answers to their keys are measured"},
};

// Tests, benchmarks, documentation and recorded runs are about the
// programs there are.
bool about_programs(const std::string& path) {
    if (path.starts_with("docs/") || path.ends_with(".md")) return true;
    if (path.starts_with("scenarios/") && !path.ends_with("CMakeLists.txt")) return true;
    for (const auto& part : fs::path(path)) {
        const std::string p = part.string();
        if (p == "tests" || p == "bench" || p.find("test") != std::string::npos) return true;
    }
    return false;
}

#ifdef ZORBLATT_GIT
TEST(ProgramTable, NoFileButTheProgramsOwnTheTableAndTheNamedOnesNamesAProgram) {
    // The tracked files, as git has them.
    test_support::TempFolder work("program-table");
    const int status =
        test_support::run_process(ZORBLATT_GIT, {.args = {"git", "-C", source_dir.string(), "ls-files", "-z"},
                                                 .env = {"PATH=/usr/bin:/bin", "HOME=" + work.path().string()},
                                                 .out = work / "files"});
    if (status != 0) GTEST_SKIP() << "the source is no git checkout";
    const std::string listing = test_support::read_file(work / "files");

    // Each program's folder, as its zorblatt_console_program names it. The
    // menu's name is the collection's too, and "return" a common word: not
    // looked for.
    std::map<std::string, std::string> folders;
    std::istringstream pairs(ZORBLATT_PROGRAM_FOLDERS);
    for (std::string pair; std::getline(pairs, pair, ',');) {
        folders[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1) + "/";
    }
    const std::string menu_folder = folders.at("zorblatt");
    std::vector<std::string> looked_for;
    for (const console::Program& p : collection_programs()) {
        if (p.name != "zorblatt" && p.name != "return") looked_for.emplace_back(p.name);
    }
    ASSERT_FALSE(looked_for.empty());

    std::vector<std::string> stray;
    std::istringstream files(listing);
    for (std::string path; std::getline(files, path, '\0');) {
        if (about_programs(path) || path.starts_with(menu_folder)) continue;  // the menu starts programs by name
        const std::string text = test_support::read_file(source_dir / path);
        if (text.find('\0') != std::string::npos) continue;  // a picture
        for (const std::string& name : looked_for) {
            ASSERT_TRUE(folders.contains(name)) << name << " has no folder";
            if (path.starts_with(folders[name]) || !names(text, name)) continue;
            const auto known = std::find_if(std::begin(named_files), std::end(named_files), [&](const Named& n) {
                return n.path == path && (n.programs.empty() ||
                                          std::find(n.programs.begin(), n.programs.end(), name) != n.programs.end());
            });
            if (known == std::end(named_files)) stray.push_back(path + " names " + name);
        }
    }
    EXPECT_TRUE(stray.empty()) << "a program's name belongs in its folder, the program table "
                                  "(collection/programs.cpp, its touch keys too); these name one:\n  "
                               << testing::PrintToString(stray);
}
#endif

TEST(ProgramTable, WordsAreFoundWhole) {
    const struct {
        std::string_view text;
        bool named;
    } cases[] = {
        {"quizzard", true},   {"Run QUIZZARD now", true}, {"run_quizzard(con)", true}, {"bin/quizzard\n", true},
        {"quizzards", false}, {"xquizzard", false},       {"quizz ard", false},        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.text, "quizzard"), c.named) << c.text;
}

}  // namespace
