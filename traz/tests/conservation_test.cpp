// Random trees, random command lines, read-only files, left-over temporary
// names, names DOS cannot see, moves between drives through the real copy
// program and injected rename failures: after every run each file content
// is still there exactly once, unless a move replaced the file that held it
// (then another content stands at its place), and no read-only or hidden
// file was replaced or touched.
//
// ZORBLATT_TRAZ_SEED and ZORBLATT_TRAZ_ROUNDS choose another seed and a
// longer run; the suite runs a fixed seed.
#include "drives.h"
#include "traz.h"

#include <random>
#include <set>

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
    std::set<std::string> locked;  // contents of read-only files
    Files hidden;                  // files DOS cannot see: must never change
    std::vector<std::string> folders;  // DOS folders, "C:\\SUB" style, roots as "C:\\"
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
    const T& pick(const std::vector<T>& v) { return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))]; }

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
        static const std::vector<std::string> patterns = {"*.*", "*.TXT", "A*.*", "?.TXT", "*", "B?.DOC", "*.DOC", "A.TXT",
                                                          "AB.DOC", "C", "?", "TRAZ.$$$", "TWIN.TXT", "NONE.TXT"};
        std::string element;
        int prefix = below(4);
        std::string folder = pick(folders);
        if (prefix == 0) element = folder.substr(0, 2);                       // "D:"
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
        for (auto it = all.begin(); it != all.end();) it = it->first.rfind("e/", 0) == 0 ? all.erase(it) : std::next(it);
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
                m.keys += w.chance(3) ? '\x03' : answers[static_cast<std::size_t>(w.below(static_cast<int>(answers.size())))];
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
            m.dos.run_program = [&](const std::string& p, const std::string& t) { return step([&] { return run_program(p, t); }); };
            const Files before = w.contents();
            const int exit = traz::run(m.dos, command);
            EXPECT_TRUE(exit == 0 || exit == 1);
            // Whatever went in the whole run went in one of the steps.
            std::set<std::string> contents_after;
            for (const auto& [path, content] : w.contents()) contents_after.insert(content);
            for (const auto& [path, content] : before)
                EXPECT_TRUE(contents_after.count(content) || replaced.count(content)) << "lost outside a step: " << path;
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << m.out << w.drives.child_output();
                return;
            }
        }
    }
}

}  // namespace
