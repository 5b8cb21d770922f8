// Random trees, random command lines, read-only files, left-over temporary
// names, names DOS cannot see, moves between drives through the real copy
// program and injected rename failures: after every run each file content
// is still there exactly once, unless a move replaced the file that held it
// (then another content stands at its place), and no read-only or hidden
// file was replaced or touched.
//
// Then runs at the same time, as processes of the built programs: two
// moving the same files in opposite directions, on one drive and between
// drives, and three moving them around a cycle, with links among the names
// (a folder reached under two names, names that lead to files elsewhere).
// Afterwards every file is there exactly once, nothing is left away from
// its name, and every "Done" was true: each name's moves add up to where
// it stands now.
//
// ZORBLATT_TRAZ_SEED and ZORBLATT_TRAZ_ROUNDS choose another seed and a
// longer run (1000 rounds and more); the suite runs a fixed seed.
#include "drives.h"
#include "traz.h"

#include <random>
#include <set>
#include <sstream>

#include <gmock/gmock.h>

namespace {

using traz_test::Drives;
using traz_test::Machine;
using Files = std::map<std::string, std::string>;

unsigned long setting(const char* name, unsigned long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::stoul(v) : fallback;
}

struct World {
    std::mt19937 random;
    Drives drives{"CDE"};
    std::set<std::string> locked;                   // contents of read-only files
    Files hidden;                                   // files DOS cannot see: must never change
    std::vector<std::string> folders;               // DOS folders, "C:\\SUB" style, roots as "C:\\"
    std::vector<std::string> work_folders = {"c"};  // host folders to start in
    int next_content = 0;

    explicit World(unsigned seed) : random(seed) {
        drives.dir("e/bin");
        std::filesystem::copy_file(DUPLO_BINARY, drives.host("e/bin/duplo.exe"));
        drives.path_folders = {drives.host("e/bin").string()};
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
    }

    std::string mixed_case(const std::string& name) {
        std::string out = name;
        int style = below(3);
        for (char& c : out) {
            bool low = style == 0 || (style == 2 && chance(50));
            if (low && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }

    // Few names, shared by all folders, so that moves often meet an
    // existing target.
    std::string random_name() {
        static const std::vector<std::string> names = {"A", "B.TXT", "AB.TXT", "C.DOC", "BA", "A.TXT", "CC.TXT"};
        return pick(names);
    }

    bool taken(const std::string& folder, const std::string& dos_name) {
        for (auto& e : std::filesystem::directory_iterator(drives.host(folder)))
            if (dos::upper(e.path().filename().string()) == dos_name) return true;
        return false;
    }

    void build() {
        for (const char* drive : {"c", "d"}) {
            std::vector<std::string> here = {drive};
            std::string letter = dos::upper(std::string(drive, 1));
            folders.push_back(letter + ":\\");
            int subs = below(3);
            for (int i = 0; i < subs; ++i) {
                std::string name = i == 0 ? "SUB" : "S" + std::to_string(i);
                std::string host = std::string(drive) + "/" + mixed_case(name);
                if (taken(drive, name)) continue;
                drives.dir(host);
                here.push_back(host);
                if (drive[0] == 'c') work_folders.push_back(host);
                folders.push_back(letter + ":\\" + name);
            }
            int count = 4 + below(14);
            for (int i = 0; i < count; ++i) {
                std::string folder = pick(here);
                std::string name = random_name();
                if (taken(folder, name)) continue;
                std::string host = folder + "/" + mixed_case(name);
                bool read_only = chance(15);
                std::string content = "content " + std::to_string(next_content++);
                drives.put(host, content, read_only);
                if (read_only) locked.insert(content);
            }
            if (chance(15)) {
                std::string host = std::string(drive) + "/traz.$$$";
                drives.put(host, "left over " + std::to_string(next_content++));
            }
            if (chance(30)) {
                std::string host = std::string(drive) + "/longname.text";
                drives.put(host, "hidden " + std::to_string(next_content++));
                hidden[host] = *drives.content(host);
            }
            if (chance(20)) {
                for (const char* twin : {"/twin.txt", "/TWIN.TXT"}) {
                    std::string host = std::string(drive) + twin;
                    drives.put(host, "twin " + std::to_string(next_content++));
                    hidden[host] = *drives.content(host);
                }
            }
        }
    }

    std::string random_element() {
        static const std::vector<std::string> patterns = {"*.*",    "*.TXT",    "A*.*",     "?.TXT",   "*",
                                                          "B?.DOC", "*.DOC",    "A.TXT",    "AB.DOC",  "C",
                                                          "?",      "TRAZ.$$$", "TWIN.TXT", "NONE.TXT"};
        std::string element;
        int prefix = below(4);
        std::string folder = pick(folders);
        if (prefix == 0) element = folder.substr(0, 2);                           // "D:"
        if (prefix == 1) element = folder + (folder.back() == '\\' ? "" : "\\");  // "D:\\SUB\\"
        if (prefix == 2 && folder.size() > 3) element = folder.substr(3) + "\\";  // "SUB\\" on the current drive
        return element + pick(patterns);
    }

    std::string random_command() {
        std::string tail;
        if (chance(30)) tail += "-q ";
        if (chance(30)) tail += "-v ";
        int elements = 1 + below(3);
        for (int i = 0; i < elements; ++i) tail += (i ? "," : "") + random_element();
        switch (below(7)) {
            case 0: break;  // no target
            case 1: tail += " " + pick(folders); break;
            case 2: tail += " " + pick(folders) + "\\"; break;
            case 3: tail += " D:"; break;
            case 4: tail += " \\"; break;
            case 5: tail += " " + random_name(); break;
            case 6: tail += " " + pick(folders) + "\\" + random_name(); break;
        }
        if (chance(20)) tail = mixed_case(tail);
        return tail;
    }

    Files contents() {
        Files all = drives.files();
        for (auto it = all.begin(); it != all.end();)
            it = it->first.rfind("e/", 0) == 0 ? all.erase(it) : std::next(it);
        return all;
    }
};

// One step that changes the drives (a rename, a replace, a run of the copy
// program): every content is still there exactly once, except one whose
// place the step gave to another content; read-only contents never go.
void check_step(const Files& before, const Files& after, const World& w) {
    std::map<std::string, std::string> where_after;  // content -> path
    for (const auto& [path, content] : after) {
        EXPECT_TRUE(where_after.emplace(content, path).second) << "duplicated: " << content;
        EXPECT_EQ(path.find(".duplo-"), std::string::npos) << "unfinished copy left: " << path;
    }
    std::set<std::string> before_contents;
    for (const auto& [path, content] : before) before_contents.insert(content);
    for (const auto& [path, content] : after) EXPECT_TRUE(before_contents.count(content)) << "from nowhere: " << path;
    for (const auto& [path, content] : before) {
        if (where_after.count(content)) continue;
        auto now = after.find(path);
        EXPECT_TRUE(now != after.end() && now->second != content) << "lost: " << path << " " << content;
        EXPECT_FALSE(w.locked.count(content)) << "read-only file replaced: " << path;
    }
    for (const auto& [path, content] : w.hidden) {
        auto now = after.find(path);
        EXPECT_TRUE(now != after.end() && now->second == content) << "hidden file touched: " << path;
    }
}

TEST(TrazConservation, RandomMoves) {
    const unsigned long seed = setting("ZORBLATT_TRAZ_SEED", 20261218);
    const unsigned long rounds = setting("ZORBLATT_TRAZ_ROUNDS", 30);
    for (unsigned long round = 0; round < rounds; ++round) {
        World w(static_cast<unsigned>(seed + round));
        w.build();
        for (int run = 0; run < 3; ++run) {
            const std::string command = w.random_command();
            SCOPED_TRACE("seed " + std::to_string(seed + round) + " run " + std::to_string(run) + ": traz " + command);
            Machine m(w.drives, w.pick(w.work_folders));
            for (int i = 0; i < 8; ++i) {
                static const std::string answers = "yyn!x\r";
                m.keys +=
                    w.chance(3) ? '\x03' : answers[static_cast<std::size_t>(w.below(static_cast<int>(answers.size())))];
            }
            // Each step that changes the drives is checked on its own, and
            // some renames and replaces are made to fail.
            std::set<std::string> replaced;  // contents a step gave the place of
            auto step = [&](auto&& call) {
                const Files in = w.contents();
                auto result = call();
                const Files out = w.contents();
                check_step(in, out, w);
                std::set<std::string> left;
                for (const auto& [path, content] : out) left.insert(content);
                for (const auto& [path, content] : in)
                    if (!left.count(content)) replaced.insert(content);
                return result;
            };
            auto park = m.dos.park_file;
            m.dos.park_file = [&](const std::string& f, const std::string& folder, dos::Parked& p) {
                return w.chance(12) ? dos::access_denied : step([&] { return park(f, folder, p); });
            };
            auto unpark = m.dos.unpark_file;
            m.dos.unpark_file = [&](const dos::Parked& p, const std::string& t, bool replace) {
                return w.chance(12) ? dos::access_denied : step([&] { return unpark(p, t, replace); });
            };
            auto restore = m.dos.restore_parked;
            m.dos.restore_parked = [&](const dos::Parked& p) { return step([&] { return restore(p); }); };
            auto run_program = m.dos.run_program;
            m.dos.run_program = [&](const std::string& p, const std::string& t) {
                return step([&] { return run_program(p, t); });
            };
            const Files before = w.contents();
            const int exit = traz::run(m.dos, command);
            EXPECT_TRUE(exit == 0 || exit == 1);
            // Whatever went in the whole run went in one of the steps.
            std::set<std::string> contents_after;
            for (const auto& [path, content] : w.contents()) contents_after.insert(content);
            for (const auto& [path, content] : before)
                EXPECT_TRUE(contents_after.count(content) || replaced.count(content))
                    << "lost outside a step: " << path;
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << m.out << w.drives.child_output();
                return;
            }
        }
    }
}

// ---- Runs at the same time ----

// Folders x and y on drive C, z on drive D; yl in C is y under another name,
// zl in D is x. Names A1.TXT... are files, L1.TXT... lead to files in keep,
// which no run touches. Every name stands in one folder.
struct Shared {
    std::mt19937 random;
    Drives drives{"CDE"};
    std::map<std::string, std::string> first_place;  // DOS name -> x, y or z

    explicit Shared(unsigned seed) : random(seed) {
        drives.dir("e/bin");
        std::filesystem::copy_file(DUPLO_BINARY, drives.host("e/bin/duplo.exe"));
        drives.path_folders = {drives.host("e/bin").string()};
        for (const char* f : {"c/x", "c/y", "d/z", "c/keep"}) drives.dir(f);
        std::filesystem::create_symlink("y", drives.host("c/yl"));
        std::filesystem::create_symlink("../c/x", drives.host("d/zl"));
        const int files = 4 + below(14), links = below(5);
        for (int i = 1; i <= files + links; ++i) {
            const std::string place = pick({"x", "y", "z"});
            const std::string folder = (place == "z" ? "d/" : "c/") + place;
            const std::string name = (i <= files ? "a" : "l") + std::to_string(i) + ".txt";
            const std::string content = "content " + std::to_string(i);
            if (i <= files) {
                drives.put(folder + "/" + name, content);
            } else {
                drives.put("c/keep/k" + std::to_string(i) + ".txt", content);
                std::filesystem::create_symlink(
                    (place == "z" ? "../../c/keep/k" : "../keep/k") + std::to_string(i) + ".txt",
                    drives.host(folder + "/" + name));
            }
            first_place[dos::upper(name)] = place;
        }
    }

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    std::string pick(const std::vector<std::string>& v) {
        return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))];
    }

    // x, y or z for a DOS folder as the runs write it.
    static std::string place_of(const std::string& folder) {
        static const std::map<std::string, std::string> places = {
            {"C:\\X", "x"}, {"C:\\Y", "y"}, {"C:\\YL", "y"}, {"D:\\Z", "z"}, {"D:\\ZL", "x"}};
        auto it = places.find(folder);
        return it == places.end() ? "?" + folder : it->second;
    }

    // Where each name DOS sees stands now.
    std::map<std::string, std::string> places_now() const {
        std::map<std::string, std::string> now;
        for (const char* folder : {"c/x", "c/y", "d/z"})
            for (auto& e : std::filesystem::directory_iterator(drives.host(folder))) {
                std::error_code ec;
                if (!std::filesystem::is_regular_file(e.path(), ec)) continue;  // a link leading nowhere now
                const std::string name = dos::upper(e.path().filename().string());
                EXPECT_FALSE(now.count(name)) << name << " stands in two places";
                now[name] = std::string(folder).substr(2);
            }
        return now;
    }

    // Every content and where it is, hidden files too.
    Files contents() const {
        Files all = drives.files();
        all.erase("e/bin/duplo.exe");
        return all;
    }
};

// The scenarios: each run's source and target, all at once.
const std::vector<std::vector<std::pair<std::string, std::string>>> scenarios = {
    {{"C:\\X\\*.*", "C:\\YL"}, {"C:\\Y\\*.*", "C:\\X"}},                            // opposite, one drive
    {{"C:\\X\\*.*", "D:\\Z"}, {"D:\\Z\\*.*", "C:\\X"}},                             // opposite, between drives
    {{"D:\\ZL\\*.*", "D:\\Z"}, {"D:\\Z\\*.*", "C:\\X"}},                            // x as a folder of D
    {{"C:\\X\\*.*", "C:\\Y"}, {"C:\\Y\\*.*", "D:\\Z"}, {"D:\\Z\\*.*", "C:\\X"}},    // a cycle
    {{"C:\\X\\*.*", "C:\\YL"}, {"C:\\Y\\*.*", "D:\\Z"}, {"D:\\Z\\*.*", "D:\\ZL"}},  // a cycle through the other names
};

TEST(TrazConservation, RunsAtTheSameTime) {
    const unsigned long seed = setting("ZORBLATT_TRAZ_SEED", 20261218);
    const unsigned long rounds = setting("ZORBLATT_TRAZ_ROUNDS", 30);
    for (unsigned long round = 0; round < rounds; ++round) {
        Shared w(static_cast<unsigned>(seed + round));
        const auto& scenario = scenarios[static_cast<std::size_t>(w.below(static_cast<int>(scenarios.size())))];
        SCOPED_TRACE("seed " + std::to_string(seed + round) + ", scenario from " + scenario[0].first);
        const Files before = w.contents();
        std::vector<traz_test::Started> runs;
        for (const auto& [source, target] : scenario) {
            const std::string cwd = w.pick({"c", "c/x", "c/y", "d", "d/z"});
            runs.push_back(traz_test::start_binary(TRAZ_BINARY, {source, target}, w.drives.setup(cwd)));
        }
        // Each name's moves, folder to folder.
        std::map<std::string, std::map<std::string, int>> balance;  // name -> place -> moves in less moves out
        std::string outputs;
        for (const traz_test::Started& run : runs) {
            const traz_test::Ran ran = traz_test::finish(run);
            EXPECT_TRUE(ran.exited(0)) << ran.status;
            outputs += ran.out;
            std::istringstream lines(ran.out);
            for (std::string line; std::getline(lines, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.ends_with(": Not found")) continue;
                const std::size_t arrow = line.find(" --> "), dots = line.find(" ...");
                if (!line.starts_with("Moving ") || arrow == std::string::npos || dots == std::string::npos) {
                    ADD_FAILURE() << "not a line of a move: " << line;
                    continue;
                }
                const std::string from = line.substr(7, arrow - 7), to = line.substr(arrow + 5, dots - arrow - 5);
                if (!line.ends_with(" ... Done")) {
                    EXPECT_TRUE(line.ends_with(" ... Can't!") || line.find(" ... Can't! (") != std::string::npos)
                        << line;
                    continue;
                }
                const std::string name = from.substr(from.rfind('\\') + 1);
                EXPECT_EQ(name, to.substr(to.rfind('\\') + 1)) << line;
                --balance[name][Shared::place_of(from.substr(0, from.rfind('\\')))];
                ++balance[name][Shared::place_of(to.substr(0, to.rfind('\\')))];
            }
        }
        // Every content once, nothing left under a hidden name.
        const Files after = w.contents();
        std::map<std::string, int> seen;
        for (const auto& [path, content] : after) {
            ++seen[content];
            EXPECT_EQ(std::filesystem::path(path).filename().string()[0] != '.', true) << "left hidden: " << path;
        }
        for (const auto& [path, content] : before) EXPECT_EQ(seen[content], 1) << content << ", first at " << path;
        EXPECT_EQ(after.size(), before.size());
        // Every Done true: the moves of each name lead from its first place
        // to where it stands now.
        const auto now = w.places_now();
        for (const auto& [name, first] : w.first_place) {
            std::map<std::string, int> expected;
            --expected[first];
            if (auto it = now.find(name); it != now.end()) ++expected[it->second];
            std::map<std::string, int> moved = balance[name];
            std::erase_if(moved, [](const auto& kv) { return kv.second == 0; });
            std::erase_if(expected, [](const auto& kv) { return kv.second == 0; });
            EXPECT_EQ(moved, expected) << name;
        }
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << outputs;
            return;
        }
    }
}

}  // namespace
