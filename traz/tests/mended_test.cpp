// Faults a hostile user can provoke, one group each: races with other runs,
// links, the working folder, device names, searches, memory, a killed copy
// program. Every case here lost, misplaced or leaked a file, or said the
// wrong thing, before its mend.
#include "drives.h"
#include "duplo/duplo.h"
#include "traz.h"

#include <dirent.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <gmock/gmock.h>

namespace {

using traz_test::Drives;
using traz_test::Machine;
using Files = std::map<std::string, std::string>;
namespace fs = std::filesystem;

std::string parked_name(const std::string& tag, const std::string& name) {
    return "." + tag + ".$$$." + std::to_string(getpid()) + "." + name;
}

// ---- The copy program deletes only the file it copied ----

// Another file takes the source's name while the copy is made: it stays,
// and the file copied is the one that goes.
TEST(TrazCopyDeletesWhatItCopied, AnotherFileTakesTheName) {
    struct Case {
        const char* name;
        bool copy_fails;
        std::string out;
        Files after;
    };
    const Case cases[] = {
        {"Copied", false, "Moving D:A.TXT --> C:A.TXT ... Done\r\n", {{"c/a.txt", "A"}, {"d/a.txt", "another"}}},
        // The name is taken when the file would get it back: it waits under
        // its parking name, beside the other.
        {"CopyFails",
         true,
         "Moving D:A.TXT --> C:A.TXT ... Can't! (access denied)\r\n",
         {{"d/" + parked_name("traz", "a.txt"), "A"}, {"d/a.txt", "another"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drives drives;
        drives.put("d/a.txt", "A");
        Machine m(drives);
        auto copy = m.dos.copy_parked;
        m.dos.copy_parked = [&](const dos::Parked& f, const std::string& t, bool r) {
            const int e = c.copy_fails ? dos::access_denied : copy(f, t, r);
            drives.put("d/a.txt", "another");
            return e;
        };
        duplo::run(m.dos, "-d! D:A.TXT C:");
        EXPECT_EQ(m.out, c.out);
        EXPECT_EQ(drives.files(), c.after);
    }
}

// ---- A parked file is no other run's ----

// While one run has a file parked, another run searches the folder it is
// parked in, or moves a file onto the name DOS parked files under.
TEST(TrazParkedFiles, NoOtherRunSeesOrReplacesThem) {
    struct Case {
        const char* name;
        std::string other_cwd, other_tail, other_out;
        Files after;
    };
    const Case cases[] = {
        {"SearchListsNothingParked",
         "c",
         "*.$$$ other",
         "*.$$$: Not found\r\n",
         {{"c/sub/a.txt", "A"}, {"c/other/b.txt", "B"}}},
        {"MoveOntoTheOldParkingName",
         "c/other",
         "b.txt c:\\traz.$$$",
         "Moving B.TXT --> C:\\TRAZ.$$$ ... Done\r\n",
         {{"c/sub/a.txt", "A"}, {"c/traz.$$$", "B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drives drives;
        drives.put("c/a.txt", "A");
        drives.put("c/other/b.txt", "B");
        drives.dir("c/sub");
        Machine first(drives), other(drives, c.other_cwd);
        auto unpark = first.dos.unpark_file;
        first.dos.unpark_file = [&](const dos::Parked& p, const std::string& t, bool replace) {
            traz::run(other.dos, c.other_tail);
            return unpark(p, t, replace);
        };
        traz::run(first.dos, "a.txt sub");
        EXPECT_EQ(first.out, "Moving A.TXT --> SUB\\A.TXT ... Done\r\n");
        EXPECT_EQ(other.out, c.other_out);
        EXPECT_EQ(drives.files(), c.after);
    }
}

// ---- A target that leads back to the file being moved ----

TEST(TrazTargetLeadsBack, TheFileIsNeverItsOwnVictim) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it holds
        std::string tail, out;
        Files after;
    };
    const Case cases[] = {
        // A link where DOS would park the file: the target leads nowhere
        // once the file is parked under a name of the run's own.
        {"LinkToTheParkingName",
         {{"c/sub/a.txt", "../traz.$$$"}},
         "a.txt sub",
         "Moving A.TXT --> SUB\\A.TXT ... Can't!\r\n",
         {{"c/a.txt", "A"}}},
        // The parking name through a folder that leads back: a plain name.
        {"FolderBackToTheParkingName",
         {{"c/lnk", "."}},
         "a.txt lnk\\traz.$$$",
         "Moving A.TXT --> LNK\\TRAZ.$$$ ... Done\r\n",
         {{"c/traz.$$$", "A"}}},
        // A link to the file itself as the target of its own move.
        {"LinkToTheSource",
         {{"c/b.txt", "a.txt"}},
         "a.txt b.txt",
         "Replacing A.TXT --> B.TXT ... Can't!\r\n",
         {{"c/a.txt", "A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drives drives;
        drives.put("c/a.txt", "A");
        drives.dir("c/sub");
        for (const auto& [link, to] : c.links) fs::create_symlink(to, drives.host(link));
        Machine m(drives);
        EXPECT_EQ(traz::run(m.dos, c.tail), 0);
        EXPECT_EQ(m.out, c.out);
        EXPECT_EQ(drives.files(), c.after);
    }
}

// ---- The copy program that is started is the file that was checked ----

// A script outside every drive, to be run by nothing.
struct Planted {
    Drives drives;
    fs::path script, ran;

    Planted() {
        drives.dir("outside");
        drives.dir("c/work");
        script = drives.host("outside/evil.sh");
        ran = drives.host("outside/ran");
        std::ofstream(script) << "#!/bin/sh\necho ran > '" << ran.string() << "'\n";
        fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    }
};

TEST(TrazProgramFile, NoLinkIsFollowedAndNoSwapIsRun) {
    struct Case {
        const char* name;
        bool link_from_the_start;     // duplo.exe is a link to the script
        bool swap_for_link;           // swapped for that link after the check
        bool swap_for_writable_copy;  // swapped for a copy anyone may change
    };
    const Case cases[] = {
        {"PlantedLink", true, false, false},
        {"SwappedForALinkAfterTheCheck", false, true, false},
        {"SwappedForAWritableFileAfterTheCheck", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Planted planted;
        Drives& drives = planted.drives;
        const fs::path program = drives.host("c/work/duplo.exe");
        if (c.link_from_the_start)
            fs::create_symlink(planted.script, program);
        else
            fs::copy_file(TRAZ_TAIL_RECORDER, program);
        Machine m(drives, "c/work");
        auto can_run = m.dos.can_run;
        m.dos.can_run = [&](const std::string& path) {
            const bool may = can_run(path);
            if (c.swap_for_link || c.swap_for_writable_copy) fs::remove(program);
            if (c.swap_for_link) fs::create_symlink(planted.script, program);
            if (c.swap_for_writable_copy) {
                fs::copy_file(planted.script, program);
                fs::permissions(program, fs::perms::all);
            }
            return may;
        };
        traz::run(m.dos, "d:a.txt c:");
        EXPECT_EQ(m.out, "Can't spawn DUPLO.EXE\r\n");
        EXPECT_FALSE(fs::exists(planted.ran)) << "the planted script ran";
    }
}

// ---- The mapped drives are the boundary ----

// Links in drive C: out.txt and outdir lead outside every drive, in.txt
// and indir into drive D.
struct Bounded {
    Drives drives;
    Bounded() {
        drives.put("outside/secret.txt", "S");
        drives.put("d/x.txt", "X");
        drives.put("c/a.txt", "A");
        drives.dir("c/sub");
        for (const auto& [link, to] :
             std::vector<std::pair<std::string, std::string>>{{"c/out.txt", "../outside/secret.txt"},
                                                              {"c/outdir", "../outside"},
                                                              {"c/in.txt", "../d/x.txt"},
                                                              {"c/indir", "../d"}})
            fs::create_symlink(to, drives.host(link));
    }
    Files outside() const {
        Files all;
        for (auto& e : fs::directory_iterator(drives.host("outside")))
            all[e.path().filename()] = traz_test::read_text(e.path());
        return all;
    }
};

TEST(TrazDriveBoundary, LinksOutsideAreNotFollowed) {
    struct Case {
        const char* name;
        bool copy_program;  // run the copy program itself, else the file mover
        std::string tail, out;
        Files after;
    };
    const Files untouched = {{"c/a.txt", "A"}, {"d/x.txt", "X"}};
    const Case cases[] = {
        {"SourceLinkOutside", false, "out.txt sub", "OUT.TXT: Not found\r\n", untouched},
        {"SourceFolderOutside", false, "outdir\\*.* sub", "OUTDIR\\*.*: Not found\r\n", untouched},
        {"TargetFolderOutside", false, "a.txt outdir", "Moving A.TXT --> OUTDIR ... Can't!\r\n", untouched},
        {"TargetPathOutside", false, "a.txt outdir\\b.txt", "Moving A.TXT --> OUTDIR\\B.TXT ... Can't!\r\n", untouched},
        {"TargetFileOutside", false, "a.txt out.txt", "Moving A.TXT --> OUT.TXT ... Can't!\r\n", untouched},
        {"CopyReadsNothingOutside", true, "-d! C:OUT.TXT D:", "C:OUT.TXT: Not found\r\n", untouched},
        {"CopyWritesNothingOutside", true, "-d! D:X.TXT C:OUTDIR",
         "Moving D:X.TXT --> C:OUTDIR ... Can't! (access denied)\r\n", untouched},
        // Links that stay inside the drives lead where they lead.
        {"SourceLinkInside",
         false,
         "in.txt sub",
         "Moving IN.TXT --> SUB\\IN.TXT ... Done\r\n",
         {{"c/a.txt", "A"}, {"c/sub/in.txt", "X"}}},
        {"TargetFolderInside",
         false,
         "a.txt indir",
         "Moving A.TXT --> INDIR\\A.TXT ... Done\r\n",
         {{"d/a.txt", "A"}, {"d/x.txt", "X"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bounded b;
        Machine m(b.drives);
        if (c.copy_program)
            duplo::run(m.dos, c.tail);
        else
            traz::run(m.dos, c.tail);
        EXPECT_EQ(m.out, c.out);
        EXPECT_EQ(b.drives.files(), c.after);
        EXPECT_EQ(b.outside(), (Files{{"secret.txt", "S"}}));
    }
}

// With the host root as drive C everything is inside.
TEST(TrazDriveBoundary, TheRootHoldsEverything) {
    Bounded b;
    dos::HostSetup s = b.drives.setup();
    s.environment = {std::string(dos::drives_variable) + "=C=/"};
    Machine m(s);
    EXPECT_TRUE(m.dos.file_exists("OUT.TXT"));  // only looked at: C is the real root here
    EXPECT_EQ(m.dos.get_attributes("OUTDIR").value_or(0), dos::attr_directory);
}

// ---- A working folder that cannot be read stops the program ----

// Removes a tree deeper than a host path can name.
void remove_deep(int folder, const char* name) {
    const int fd = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* dir = fdopendir(fd)) {
            std::vector<std::string> names;
            while (dirent* d = readdir(dir))
                if (std::string_view(d->d_name) != "." && std::string_view(d->d_name) != "..")
                    names.emplace_back(d->d_name);
            for (const std::string& n : names) remove_deep(dirfd(dir), n.c_str());
            closedir(dir);
        } else {
            close(fd);
        }
    }
    if (unlinkat(folder, name, AT_REMOVEDIR) != 0) unlinkat(folder, name, 0);
}

TEST(TrazWorkingFolder, UnreadableStopsAtStart) {
    struct Case {
        const char* name;
        std::function<void(const Drives&)> in_child;  // leaves the child in its working folder
    };
    const Case cases[] = {
        {"Removed",
         [](const Drives& d) {
             const std::string gone = d.host("c/gone");
             if (mkdir(gone.c_str(), 0700) != 0 || chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) _exit(122);
         }},
        {"DeeperThanThePathLimit",
         [](const Drives& d) {
             if (chdir(d.host("c").c_str()) != 0) _exit(122);
             const std::string part(200, 'x');
             for (int i = 0; i < 24; ++i)
                 if ((mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) || chdir(part.c_str()) != 0) _exit(122);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drives drives;
        drives.put("c/a.txt", "A");
        drives.dir("c/sub");
        const traz_test::Ran ran =
            traz_test::run_binary(TRAZ_BINARY, {"a.txt", "sub"}, drives.setup(), [&] { c.in_child(drives); });
        EXPECT_TRUE(ran.exited(2)) << ran.status;
        EXPECT_THAT(ran.out, ::testing::StartsWith("Current folder cannot be read"));
        EXPECT_EQ(drives.content("c/a.txt"), "A");
        remove_deep(AT_FDCWD, drives.host("c").c_str());
    }
}

// ---- DOS device names are devices ----

TEST(TrazDeviceNames, NoFileTakesTheirName) {
    struct Case {
        std::string target;
        bool device;
    };
    const Case cases[] = {
        {"NUL", true},  {"nul.txt", true}, {"SUB\\CON", true}, {"COM1.X", true},  {"com4", true},
        {"LPT3", true}, {"AUX", true},     {"PRN.DOC", true},  {"AUX.TXT", true}, {"SUB\\PRN", true},
        {"LPT1", true}, {"COM5", false},   {"LPT4", false},    {"NULL", false},   {"CONX", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Drives drives;
        drives.put("c/a.txt", "A");
        drives.dir("c/sub");
        Machine m(drives);
        traz::run(m.dos, "a.txt " + c.target);
        const std::string shown = dos::upper(c.target);
        // A device exists on DOS, so the line says it would be replaced.
        EXPECT_EQ(m.out, (c.device ? "Replacing A.TXT --> " + shown + " ... Can't!\r\n"
                                   : "Moving A.TXT --> " + shown + " ... Done\r\n"));
        if (c.device) {
            EXPECT_EQ(drives.files(), (Files{{"c/a.txt", "A"}}));
        }
    }
    // Between drives the copy program refuses them too: on DOS the data
    // would have gone into the device and the source been deleted.
    Drives drives;
    drives.put("d/a.txt", "A");
    Machine m(drives);
    EXPECT_EQ(duplo::run(m.dos, "-d! D:A.TXT C:NUL"), 1);
    EXPECT_EQ(m.out, "Replacing D:A.TXT --> C:NUL ... Can't! (access denied)\r\n");
    EXPECT_EQ(drives.files(), (Files{{"d/a.txt", "A"}}));
}

// ---- "." and ".." are found by searches, as DOS finds them ----

TEST(TrazDotEntries, FoundInEveryFolderButARoot) {
    struct Case {
        std::string cwd, tail, out;
    };
    const Case cases[] = {
        {"c/sub", "*.* ..", ""},  // found, and passed over as folders
        {"c/sub", "* ..", ""},
        {"c/sub", "? ..", ""},  // "." only
        {"c/sub", "*.TXT ..", "*.TXT: Not found\r\n"},
        {"c/sub", "A* ..", "A*: Not found\r\n"},
        {"c/sub", "d:\\*.* d:\\", "D:\\*.*: Not found\r\n"},  // a root has neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cwd + " " + c.tail);
        Drives drives;
        drives.dir("c/sub");
        Machine m(drives, c.cwd);
        EXPECT_EQ(traz::run(m.dos, c.tail), 0);
        EXPECT_EQ(m.out, c.out);
    }
}

// ---- Out of memory: a message and status 2, never an abort ----

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

// From the least address space the program loads in, upwards: every run
// ends with its move, or with "not enough memory" and status 2, and the
// file is in one place.
TEST(TrazOutOfMemory, SaysSoAndStops) {
    if (address_sanitizer) GTEST_SKIP() << "the address sanitizer needs more address space than it can be given";
    Drives drives;
    drives.put("c/a.txt", "A");
    drives.dir("c/sub");
    auto run_within = [&](rlim_t bytes) {
        return traz_test::run_binary(TRAZ_BINARY, {"a.txt", "sub"}, drives.setup(), [bytes] {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);  // the loader's complaints
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        });
    };
    rlim_t least = 1 << 20;
    while (least < (rlim_t{256} << 20) && run_within(least).exited(127)) least += 64 << 10;  // the loader gives up
    int short_of_memory = 0;
    for (rlim_t bytes = least > (64 << 10) ? least - (64 << 10) : least; bytes < least + (1 << 20); bytes += 8 << 10) {
        SCOPED_TRACE(bytes);
        const traz_test::Ran ran = run_within(bytes);
        if (ran.exited(127)) continue;
        if (ran.exited(2)) {
            EXPECT_EQ(ran.out, "not enough memory\r\n");
            ++short_of_memory;
        } else {
            EXPECT_TRUE(ran.exited(0)) << ran.status << " " << ran.out;
            EXPECT_EQ(ran.out, "Moving A.TXT --> SUB\\A.TXT ... Done\r\n");
        }
        const Files files = drives.files();
        EXPECT_TRUE(files == (Files{{"c/a.txt", "A"}}) || files == (Files{{"c/sub/a.txt", "A"}}))
            << ::testing::PrintToString(files);
        if (files.count("c/sub/a.txt")) fs::rename(drives.host("c/sub/a.txt"), drives.host("c/a.txt"));
    }
    EXPECT_GT(short_of_memory, 0) << "no limit was tight enough to run short";
}

// ---- A copy program that was killed ----

// The copy program on PATH, and a source larger than the file size limit
// it is killed at.
struct Killed {
    Drives drives{"CDE"};
    Killed() {
        drives.dir("e/bin");
        fs::copy_file(DUPLO_BINARY, drives.host("e/bin/duplo.exe"));
        drives.path_folders = {drives.host("e/bin").string()};
        drives.put("d/big.txt", std::string(1 << 20, 'b'));
    }
    Files left() const {
        Files all = drives.files();
        all.erase("e/bin/duplo.exe");
        for (auto& [path, content] : all)
            if (content.size() > 100) content = "<" + std::to_string(content.size()) + " bytes>";
        return all;
    }
};

TEST(TrazKilledCopy, ReportedAndPutBack) {
    struct Case {
        std::string options, out;
    };
    const Case cases[] = {
        {"", "Moving D:BIG.TXT --> C:BIG.TXT ... Can't!\r\n"},
        {"-q", "Can't move D:BIG.TXT\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        Killed k;
        std::vector<std::string> args = {"d:big.txt", "c:"};
        if (!c.options.empty()) args.insert(args.begin(), c.options);
        const traz_test::Ran ran = traz_test::run_binary(TRAZ_BINARY, args, k.drives.setup(), [] {
            const rlimit limit{64 << 10, 64 << 10};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_TRUE(ran.exited(0)) << ran.status;
        EXPECT_EQ(ran.out, c.out);
        EXPECT_EQ(k.left(), (Files{{"d/big.txt", "<1048576 bytes>"}}));
    }
}

// The next copy into a folder removes unfinished copies that a copy program
// now gone left there, and only those: not a live program's, not one still
// locked by its writer, not another user's.
TEST(TrazKilledCopy, NextCopyRemovesWhatIsProvablyLeftOver) {
    Killed k;
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string gone = ".duplo-" + std::to_string(dead) + "-";
    const std::string live = ".duplo-" + std::to_string(getpid()) + "-";
    k.drives.put("c/" + gone + "aaaaaa", "left over");
    k.drives.put("c/" + live + "bbbbbb", "a live run's");
    k.drives.put("c/" + gone + "cccccc", "still locked");
    k.drives.put("c/" + gone + "dddddd", "another user's");
    k.drives.put("c/" + gone + "toolong", "not a copy's name");
    const int locked = open(k.drives.host("c/" + gone + "cccccc").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(locked, LOCK_EX), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(k.drives.host("c/" + gone + "dddddd").c_str(), 65534, 65534), 0);
    }
    k.drives.put("d/a.txt", "A");
    const traz_test::Ran ran = traz_test::run_binary(TRAZ_BINARY, {"-q", "d:a.txt", "c:"}, k.drives.setup());
    EXPECT_EQ(ran.out, "");
    Files expected = {{"c/a.txt", "A"},
                      {"c/" + live + "bbbbbb", "a live run's"},
                      {"c/" + gone + "cccccc", "still locked"},
                      {"c/" + gone + "toolong", "not a copy's name"},
                      {"d/big.txt", "<1048576 bytes>"}};
    if (root) expected["c/" + gone + "dddddd"] = "another user's";
    EXPECT_EQ(k.left(), expected);
    close(locked);
}

// A copy program killed by a signal while a file was away from its name
// (SIGKILL gives it no chance to say so): the file gets its name back and
// its unfinished copy goes.
TEST(TrazKilledCopy, WhatItLeftIsPutBack) {
    Killed k;
    Machine m(k.drives);
    const int id = 99999;
    m.dos.run_program = [&](const std::string&, const std::string&) {
        fs::rename(k.drives.host("d/big.txt"), k.drives.host("d/.duplo.$$$." + std::to_string(id) + ".big.txt"));
        k.drives.put("c/.duplo-" + std::to_string(id) + "-xyzxyz", "part");
        return dos::ProgramEnd{true, true, SIGKILL, id};
    };
    traz::run(m.dos, "d:big.txt c:");
    EXPECT_EQ(m.out, " Can't!\r\n");
    EXPECT_EQ(k.left(), (Files{{"d/big.txt", "<1048576 bytes>"}}));
}

}  // namespace
