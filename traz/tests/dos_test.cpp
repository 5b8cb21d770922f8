// The DOS layer: its pure rules against tables, and its services over
// temporary folders mapped as drives.
#include "drives.h"
#include "dos/drive_mapping.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

namespace {

using traz_test::Drives;
using traz_test::Machine;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

// A host name is visible only if it fits a base of one to eight characters and at most one dot
// followed by an extension of one to three, in a limited character set; letters are then raised to
// capitals. So "abcdefghi" fails on its ninth character, "a.text" on its fourth extension
// character, and "trailing." on its empty extension.
TEST(TrazDosName, Table) {
    struct Case {
        const char* host;
        const char* dos;  // nullptr: DOS cannot see it
    };
    const Case cases[] = {
        {"a.txt", "A.TXT"},     {"Read.Me", "READ.ME"},   {"ABCDEFGH.XYZ", "ABCDEFGH.XYZ"},
        {"noext", "NOEXT"},     {"$$$.~1_", "$$$.~1_"},   {"a-b@c{1}.(x)", "A-B@C{1}.(X)"},
        {"abcdefghi", nullptr}, {"a.text", nullptr},      {"a.b.c", nullptr},
        {".hidden", nullptr},   {"trailing.", nullptr},   {"with space", nullptr},
        {"a+b", nullptr},       {"a;b", nullptr},         {"caf\xc3\xa9", nullptr},
        {"", nullptr},          {"traz.$$$", "TRAZ.$$$"},
    };
    for (const Case& c : cases) {
        auto d = dos::dos_name(c.host);
        EXPECT_EQ(d.value_or("<none>"), c.dos ? c.dos : "<none>") << c.host;
    }
}

// Name and extension are compared as separate padded fields. "?" accepts padding, so "A?" takes
// "A" and "AB" but not "ABC"; "*" accepts the rest of its own field only, so "*" without a dot
// demands an empty extension. A pattern field longer than eight or three characters matches
// nothing instead of being shortened.
TEST(TrazMatches, DosSearchSemantics) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "A.TXT", true},
        {"*.*", "ABC", true},
        {"*", "ABC", true},
        {"*", "A.TXT", false},  // "*" alone: no extension
        {"*.", "ABC", true},
        {"*.", "A.TXT", false},
        {"A*.*", "A.TXT", true},
        {"A*.*", "ABC", true},
        {"A*.*", "BA.TXT", false},
        {"A*C", "AXYZ", true},
        {"A*C", "AC", true},  // what follows "*" is ignored
        {"A?", "A", true},
        {"A?", "AB", true},
        {"A?", "ABC", false},  // "?" matches padding
        {"?.TXT", "A.TXT", true},
        {"??.TXT", "A.TXT", true},
        {"*.T?T", "A.TXT", true},
        {"*.TX?", "A.TX", true},
        {"*.T?T", "A.TT", false},
        {"*.T?T", "A.TXX", false},
        {"*.TX*", "A.TXT", true},
        {"*.TX*", "A.TX", true},
        {"a.txt", "A.TXT", true},
        {"A.TXT", "A.TX", false},
        {"ABCDEFGHI.TXT", "ABCDEFGH.TXT", false},  // never cut into another name
        {"A.TXTX", "A.TXT", false},
        {"A.B.C", "A.B", false},
        {"", "A", false},
        {".TXT", "A.TXT", false},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Joining puts one space between arguments and splitting breaks at runs of spaces and tabs, so the
// two are not exact inverses: "b c" goes in as one argument and would come back as two words.
// Commas, quotes and backslashes are ordinary characters to the splitter.
TEST(TrazCommandTail, JoinAndSplit) {
    EXPECT_EQ(dos::command_tail({}), "");
    EXPECT_EQ(dos::command_tail({"a", "b c", "\td"}), "a b c \td");
    // The cut applies to the joined text, not to one argument: "a b\rc d" stops after "b", so the
    // later argument "d" is lost as well.
    EXPECT_EQ(dos::command_tail({"a", "b\rc", "d"}), "a b");  // ends at a carriage return
    EXPECT_EQ(dos::command_tail({"a\nb"}), "a");
    using V = std::vector<std::string>;
    EXPECT_EQ(dos::split_tail(""), V{});
    EXPECT_EQ(dos::split_tail(" \t "), V{});
    EXPECT_EQ(dos::split_tail("  -q\t\ta.txt,b.txt   sub\\ "), (V{"-q", "a.txt,b.txt", "sub\\"}));
    EXPECT_EQ(dos::split_tail("\"a b\""), (V{"\"a", "b\""}));  // no quoting
}

// An escape sequence is passed over as a whole and the next ordinary byte is the answer: in
// "\x1b[15~n" everything up to "~" is skipped and 'n' is returned. A lone Esc still counts as key
// 27, and input holding nothing but a sequence gives end_of_input.
TEST(TrazFirstKey, ExtendedKeysSkipped) {
    struct Case {
        std::string bytes;
        int key;
    };
    // The case with a NUL gives its length explicitly, because a string built from the bare
    // literal would end at the NUL and test empty input. The last case expects 0xc3, so bytes
    // above 127 must come back as positive values.
    const Case cases[] = {
        {"y", 'y'},
        {"yn", 'y'},
        {"\x03", 3},
        {"\x1b", 27},  // Esc alone
        {"\x1b[A", dos::end_of_input},
        {"\x1b[Ay", 'y'},
        {"\x1b[15~n", 'n'},  // cursor, F5
        {"\x1bOPy", 'y'},
        {"\x1bxq", 'q'},
        {std::string("\0y", 2), 'y'},
        {"", dos::end_of_input},
        {"\xc3\xa9", 0xc3},
    };
    for (const Case& c : cases) EXPECT_EQ(dos::first_key(c.bytes), c.key) << ::testing::PrintToString(c.bytes);
}

// Entries are separated by ";" and empty ones are skipped, provided at least one real entry
// remains. The first "=" splits letter from folder, the letter is raised to a capital, and the
// folder must be absolute. Order is kept, which matters because the first drive is the fallback
// when the working directory lies outside all of them.
TEST(TrazParseDrives, Table) {
    struct Case {
        std::string_view spec;
        std::vector<std::pair<char, std::string>> drives;  // empty: an error
    };
    const Case cases[] = {
        {"C=/", {{'C', "/"}}},
        {"C=/;D=/mnt/usb", {{'C', "/"}, {'D', "/mnt/usb"}}},
        {"d=/x;;c=/y;", {{'D', "/x"}, {'C', "/y"}}},
        {"C=/a=b;c", {}},  // "c" is no entry
        {"", {}},
        {";", {}},
        {"C=relative", {}},
        {"CC=/x", {}},
        {"1=/x", {}},
        {"C=/x;c=/y", {}},  // a letter twice
        {"C=", {}},
        {std::string_view("C=/a\0b", 6), {}},  // a NUL byte would cut the folder short
    };
    for (const Case& c : cases) {
        dos::DriveMapping d = dos::parse_drives(c.spec);
        std::vector<std::pair<char, std::string>> got;
        for (const auto& e : d.drives) got.emplace_back(e.letter, e.folder);
        EXPECT_EQ(got, c.drives) << c.spec;
        // Error text and drive list exclude each other: one bad entry empties the whole list, as
        // in "C=/x;c=/y", where the valid first entry is not kept.
        EXPECT_EQ(d.error.empty(), !c.drives.empty()) << c.spec;
    }
    // The entry is quoted with its control bytes escaped.
    EXPECT_NE(dos::parse_drives("\x1b[2J").error.find("folder: \\x1b[2J"), std::string::npos)
        << dos::parse_drives("\x1b[2J").error;
}

// The host working directory decides both the starting drive and the current directory on it.
// Drives count from 0 for A, so 3 is D and 4 is E. In the second case D and E both contain
// d/work/deep; E starts at d/work, which is closer, so E is chosen and "X.TXT" is looked up in its
// DEEP folder.
TEST(TrazOpenHost, DriveMapping) {
    Drives drives("CDE");
    drives.dir("d/work/deep");
    struct Case {
        std::string mapping, cwd;
        int drive;
        const char* file;  // a file put there shows where "X.TXT" leads
    };
    const std::string c = drives.folder('C'), d = drives.folder('D'), e = drives.folder('E');
    const Case cases[] = {
        {"C=" + c + ";D=" + d, d + "/work/deep", 3, "d/work/deep/x.txt"},
        {"C=" + c + ";D=" + d + ";E=" + d + "/work", d + "/work/deep", 4, "d/work/deep/x.txt"},  // deepest wins
        {"D=" + d + ";C=" + c, drives.base.string(), 3, "d/x.txt"},  // outside all: first, at its root
        {"C=" + c + ";Q=" + c + "/missing", c, 2, "c/x.txt"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mapping);
        dos::HostSetup s = drives.setup();
        // Assigning the list discards the environment that setup supplied, so this mapping is the
        // only one the layer can find.
        s.environment = {std::string(dos::drives_variable) + "=" + k.mapping};
        s.working_directory = k.cwd;
        Machine m(s);
        EXPECT_EQ(m.dos.current_drive(), k.drive);
        // The file is created for one case and removed again in the same round, because the first
        // two cases use the same path and a leftover would let the second succeed without its own
        // file.
        drives.put(k.file, "x");
        EXPECT_TRUE(m.dos.file_exists("X.TXT"));
        fs::remove(drives.host(k.file));
        EXPECT_FALSE(m.dos.get_attributes("Q:\\").has_value());
        dos::Parked p;
        // In the first three cases Q has no entry at all; in the last it has one whose folder is
        // missing. Opening succeeds with such an entry, and the drive then answers with the same
        // error as an unmapped letter.
        EXPECT_EQ(m.dos.park_file("Q:X.TXT", "Q:", p), dos::invalid_drive);  // mapped to nothing there
        EXPECT_EQ(m.dos.park_file("B:X.TXT", "B:", p), dos::invalid_drive);  // not mapped
    }
}

// "C:/tmp" has a colon where the entry needs "=". A bad mapping stops the layer from opening at
// all rather than falling back to a default, and the message names the variable to correct.
TEST(TrazOpenHost, RefusesABadMapping) {
    Drives drives;
    dos::HostSetup s = drives.setup();
    s.environment = {std::string(dos::drives_variable) + "=C:/tmp"};
    std::string error;
    EXPECT_FALSE(dos::open_host(s, error).has_value());
    EXPECT_THAT(error, ::testing::HasSubstr(dos::drives_variable));
}

TEST(TrazOpenHost, WithoutMappingCIsTheRoot) {
    Drives drives;
    drives.put("c/work/x.txt", "x");
    dos::HostSetup s = drives.setup("c/work");
    s.environment.clear();
    Machine m(s);
    // 2 is C. The working directory still applies without a mapping, so the bare name "X.TXT"
    // resolves to the temporary c/work folder, seen through the host root.
    EXPECT_EQ(m.dos.current_drive(), 2);
    EXPECT_TRUE(m.dos.file_exists("X.TXT"));  // only looked at: C is the real root here
    EXPECT_FALSE(m.dos.get_attributes("D:\\").has_value());
}

// Keys from a stream in place of a terminal: a byte each, NUL passed over,
// nothing thrown away by a flush, end_of_input at the end.
TEST(TrazOpenHost, KeysFromAStream) {
    Drives drives;
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // The length is passed because the data contains NULs. Of the five bytes, the reads below
    // should see only 'y' and 3 before the end.
    ASSERT_EQ(write(p[1], "\0y\0\0\3", 5), 5);
    // The write end is closed before any reading, since a pipe reports its end only when no writer
    // is left; otherwise the last read would wait forever.
    close(p[1]);
    dos::HostSetup s = drives.setup();
    s.input_fd = p[0];
    std::string error;
    auto services = dos::open_host(s, error);
    ASSERT_TRUE(services) << error;
    // All the bytes are already in the pipe at this point, so a flush that discarded pending input
    // would make the first read below miss 'y'.
    services->flush_keyboard();
    EXPECT_EQ(services->read_reply_key(), 'y');
    EXPECT_EQ(services->read_reply_key(), 3);
    EXPECT_EQ(services->read_reply_key(), dos::end_of_input);
    close(p[0]);
}

// Shared ground for the tests that work on files: temporary drives, a machine opened on them, and
// helpers that reduce a move or a search to one comparable value.
struct TrazLayer : ::testing::Test {
    Drives drives;
    std::optional<Machine> m;
    // The machine is built at the first call, not with the fixture, so a test can still set
    // extra_drives or path_folders. Such settings belong before the first use of d(), move or
    // find.
    dos::Services& d() {
        if (!m) m.emplace(drives);
        return m->dos;
    }
    // A move as the file mover makes it: parked in the current directory of
    // the drive, given its new name, or put back.
    int move(const std::string& from, const std::string& to, bool replace) {
        dos::Parked p;
        // The drive prefix of the source is reused as the parking folder: "D:A.TXT" parks under
        // "D:", while "A.TXT" gives an empty string, meaning the current directory. Parking on
        // another drive would be refused with not_same_device.
        const std::string drive = from.size() >= 2 && from[1] == ':' ? from.substr(0, 2) : "";
        if (int e = d().park_file(from, drive, p); e != dos::ok) return e;
        // The source name is free by now, which is why moving a file onto its own name succeeds
        // even with replace false.
        const int e = d().unpark_file(p, to, replace);
        if (e != dos::ok) {
            // A refused new name leaves the file parked, so it must be put back here; callers rely
            // on this when they compare the folder contents after a failed move.
            EXPECT_EQ(d().restore_parked(p), dos::ok);
        }
        return e;
    }
    std::vector<std::string> find(const std::string& pattern) {
        std::vector<std::string> names;
        dos::SearchRecord r;
        // Any error ends the loop, so a missing folder, an unknown drive and a plain lack of
        // matches all yield an empty list. Tests that need to tell them apart call find_first
        // themselves.
        for (int e = d().find_first(pattern, r); e == dos::ok; e = d().find_next(r)) names.push_back(r.name);
        return names;
    }
};

TEST_F(TrazLayer, FindListsFilesAndFoldersInCapitals) {
    drives.put("c/b.txt", "");
    drives.put("c/a.txt", "");
    drives.put("c/Mixed.Txt", "");
    drives.dir("c/sub.txt");
    drives.put("c/longername.txt", "");
    drives.put("c/twin.txt", "");
    drives.put("c/TWIN.TXT", "");
    drives.put("c/.hidden", "");
    ASSERT_EQ(mkfifo(drives.host("c/pipe.txt").c_str(), 0600), 0);
    EXPECT_THAT(find("*.TXT"), ElementsAre("A.TXT", "B.TXT", "MIXED.TXT", "SUB.TXT"));
    EXPECT_THAT(find("*.*"), ElementsAre("A.TXT", "B.TXT", "MIXED.TXT", "SUB.TXT"));
    // "m*" has no extension part, so it matches only names without one; MIXED.TXT is therefore not
    // found.
    EXPECT_THAT(find("m*"), ElementsAre());
    EXPECT_THAT(find("sub.txt"), ElementsAre("SUB.TXT"));
    EXPECT_THAT(find("twin.txt"), ElementsAre());
    EXPECT_THAT(find("longer*.txt"), ElementsAre());
    EXPECT_THAT(find("pipe.txt"), ElementsAre());
    EXPECT_FALSE(d().file_exists("PIPE.TXT"));  // opening it would block
    EXPECT_FALSE(d().file_exists("SUB.TXT"));   // a folder does not open
    EXPECT_TRUE(d().file_exists("mixed.txt"));
    EXPECT_FALSE(d().file_exists("TWIN.TXT"));
}

TEST_F(TrazLayer, FindInFoldersAndDrives) {
    drives.put("c/Sub/In.Txt", "");
    drives.put("d/x/y.z", "");
    // Folders below the root list "." and ".." first, unlike the root in the previous test. Both
    // kinds of slash separate folders, and their case does not matter.
    EXPECT_THAT(find("SUB\\*.*"), ElementsAre(".", "..", "IN.TXT"));
    EXPECT_THAT(find("sub/*.*"), ElementsAre(".", "..", "IN.TXT"));
    EXPECT_THAT(find("C:\\SUB\\IN.TXT"), ElementsAre("IN.TXT"));
    EXPECT_THAT(find("D:X\\*.Z"), ElementsAre("Y.Z"));
    EXPECT_THAT(find("NONE\\*.*"), ElementsAre());
    EXPECT_THAT(find("S*\\*.*"), ElementsAre());  // no wildcards in folders
    EXPECT_THAT(find("SUB\\"), ElementsAre());
    EXPECT_THAT(find(""), ElementsAre());
    dos::SearchRecord r;
    // The three failures have distinct codes: the folder is missing, the drive is missing, or the
    // folder was read and nothing matched.
    EXPECT_EQ(d().find_first("NONE\\*.*", r), dos::path_not_found);
    EXPECT_EQ(d().find_first("Q:*.*", r), dos::invalid_drive);
    EXPECT_EQ(d().find_first("*.QQQ", r), dos::no_more_files);
}

TEST_F(TrazLayer, FindGoesOnPastMovedNames) {
    drives.put("c/a.txt", "");
    drives.put("c/b.txt", "");
    drives.put("c/c.txt", "");
    dos::SearchRecord r;
    ASSERT_EQ(d().find_first("*.TXT", r), dos::ok);
    EXPECT_EQ(r.name, "A.TXT");
    // The rename tests both halves of a search in progress: b.txt must not be reported once it is
    // gone, and e.txt must not appear although it matches the pattern, so C.TXT comes next and
    // then the end.
    fs::rename(drives.host("c/b.txt"), drives.host("c/e.txt"));  // gone before it was reported
    ASSERT_EQ(d().find_next(r), dos::ok);
    EXPECT_EQ(r.name, "C.TXT");  // e.txt came after the search began
    EXPECT_EQ(d().find_next(r), dos::no_more_files);
}

TEST_F(TrazLayer, Attributes) {
    drives.put("c/sub/a.txt", "");
    drives.put("c/ro.txt", "", true);
    struct Case {
        const char* path;
        int attributes;  // -1: none
    };
    // A folder has the directory bit alone, a file the archive bit, with the read-only bit added
    // when the host file is not writable. A lookup that fails gives no value, whatever the reason.
    const Case cases[] = {
        {"SUB", dos::attr_directory},
        {"sub", dos::attr_directory},
        {"C:\\SUB", dos::attr_directory},
        {"SUB\\A.TXT", dos::attr_archive},
        {"RO.TXT", dos::attr_archive | dos::attr_read_only},
        {"SUB\\", -1},  // a trailing "\" names no entry
        {"\\", -1},     // nor does a root
        {"C:\\", -1},
        {"C:", -1},
        {".", -1},                        // the root has no "." ...
        {"SUB\\.", dos::attr_directory},  // ... every other folder has
        {"SUB\\..", dos::attr_directory},
        {"..", -1},
        {"NONE", -1},
        {"SUB\\NONE\\X", -1},
        {"Q:X", -1},
    };
    for (const Case& c : cases) {
        // -1 stands for no value, as it cannot equal a combination of these attribute bits.
        auto a = d().get_attributes(c.path);
        EXPECT_EQ(a.value_or(-1), c.attributes) << c.path;
    }
}

// A parked file is nobody's to see: not found, not listed, its attribute
// kept for the copy program, gone when dropped.
TEST_F(TrazLayer, ParkedFileIsNobodysToSee) {
    drives.put("c/a.txt", "A");
    drives.put("c/ro.txt", "R", true);
    drives.dir("c/sub");
    dos::Parked p;
    EXPECT_EQ(d().park_file("NONE.TXT", "", p), dos::file_not_found);
    EXPECT_EQ(d().park_file("SUB", "", p), dos::access_denied);
    EXPECT_EQ(d().park_file("NONE\\X", "", p), dos::path_not_found);
    // The second argument is the parking folder and must be on the file's own drive. It is joined
    // to the file name as a prefix, so a folder needs its closing "\".
    EXPECT_EQ(d().park_file("A.TXT", "D:", p), dos::not_same_device);
    EXPECT_EQ(d().park_file("A.TXT", "SUB", p), dos::path_not_found);  // a folder, written with its "\"
    ASSERT_EQ(d().park_file("a.txt", "SUB\\", p), dos::ok);
    EXPECT_FALSE(p.read_only);
    EXPECT_FALSE(d().file_exists("A.TXT"));
    EXPECT_THAT(find("SUB\\*.*"), ElementsAre(".", ".."));
    // The parked name is made of a leading dot, a fixed tag, the process id and the host name with
    // its case kept. The leading dot denies it a DOS name, just like ".hidden", which is what
    // removes it from searches; the process id keeps two running programs from choosing the same
    // name.
    const std::string parked = "c/sub/.traz.$$$." + std::to_string(getpid()) + ".a.txt";
    EXPECT_EQ(drives.files(), (std::map<std::string, std::string>{{parked, "A"}, {"c/ro.txt", "R"}}));
    EXPECT_EQ(d().restore_parked(p), dos::ok);
    dos::Parked r;
    ASSERT_EQ(d().park_file("RO.TXT", "", r), dos::ok);
    EXPECT_TRUE(r.read_only);
    EXPECT_EQ(d().drop_parked(r), dos::ok);
    // Dropping deletes the file for good, so the same record can no longer bring it back.
    EXPECT_EQ(d().restore_parked(r), dos::file_not_found);
    EXPECT_EQ(drives.files(), (std::map<std::string, std::string>{{"c/a.txt", "A"}}));
}

TEST_F(TrazLayer, NewNameRefusesAnExistingOne) {
    drives.put("c/a.txt", "A");
    drives.put("c/b.txt", "B");
    drives.put("c/sub/Twin.txt", "1");
    drives.put("c/sub/TWIN.TXT", "2");
    drives.put("c/sub/longername.txt", "L");
    drives.put("d/x.txt", "X");
    struct Case {
        const char *from, *to;
        int error;
    };
    // The checks look at host names, not only at those DOS can see: both twins and longername.txt
    // are invisible to a search and still block the new name, because another file beside them
    // would clash or overwrite.
    const Case cases[] = {
        {"A.TXT", "B.TXT", dos::access_denied},
        {"A.TXT", "b.txt", dos::access_denied},
        {"A.TXT", "A.TXT", dos::ok},                     // free while the file is parked
        {"A.TXT", "SUB\\TWIN.TXT", dos::access_denied},  // hidden, still taken
        {"A.TXT", "SUB", dos::access_denied},
        {"A.TXT", "SUB\\LONGERNAME.TXT", dos::access_denied},  // no DOS name
        {"A.TXT", "SUB\\*.TXT", dos::access_denied},
        {"A.TXT", "D:Y.TXT", dos::not_same_device},
        {"A.TXT", "NONE\\Y.TXT", dos::path_not_found},
        {"NONE.TXT", "Y.TXT", dos::file_not_found},
        {"SUB", "SUB2", dos::access_denied},  // folders stay where they are
    };
    for (const Case& c : cases) EXPECT_EQ(move(c.from, c.to, false), c.error) << c.from << " " << c.to;
    // Each refused move must have been undone, and the A.TXT onto A.TXT move ends where it began,
    // so the whole table has to leave the folders exactly as they were.
    EXPECT_EQ(drives.files(), (std::map<std::string, std::string>{{"c/a.txt", "A"},
                                                                  {"c/b.txt", "B"},
                                                                  {"c/sub/Twin.txt", "1"},
                                                                  {"c/sub/TWIN.TXT", "2"},
                                                                  {"c/sub/longername.txt", "L"},
                                                                  {"d/x.txt", "X"}}));
    // A new name is written to the host in lower case: "NEW.TXT" becomes new.txt.
    EXPECT_EQ(move("a.txt", "SUB\\NEW.TXT", false), dos::ok);
    EXPECT_EQ(drives.content("c/sub/new.txt"), "A");
}

TEST_F(TrazLayer, ReplaceIsOneStep) {
    drives.put("c/a.txt", "new");
    drives.put("c/old.txt", "old");
    drives.put("c/ro.txt", "ro", true);
    drives.dir("c/sub");
    // Permission to replace covers ordinary files only. A read-only file or a folder is still
    // refused, and so is a target on another drive.
    EXPECT_EQ(move("A.TXT", "RO.TXT", true), dos::access_denied);
    EXPECT_EQ(move("A.TXT", "SUB", true), dos::access_denied);
    EXPECT_EQ(move("A.TXT", "D:OLD.TXT", true), dos::not_same_device);
    EXPECT_EQ(move("A.TXT", "A.TXT", true), dos::ok);
    EXPECT_EQ(move("A.TXT", "OLD.TXT", true), dos::ok);
    EXPECT_EQ(drives.files(), (std::map<std::string, std::string>{{"c/old.txt", "new"}, {"c/ro.txt", "ro"}}));
    // Two links to one file: the file stays, under the target's name.
    ASSERT_EQ(link(drives.host("c/old.txt").c_str(), drives.host("c/link.txt").c_str()), 0);
    EXPECT_EQ(move("LINK.TXT", "OLD.TXT", true), dos::ok);
    // POSIX rename does nothing and reports success when both names are links to the same file.
    // The parked name would then survive, so success here has to include its removal; a leftover
    // would appear as a third entry.
    EXPECT_EQ(drives.files(), (std::map<std::string, std::string>{{"c/old.txt", "new"}, {"c/ro.txt", "ro"}}));
}

// A folder of the drive on another host file system: the host cannot
// rename across, and the layer says so without changing anything.
TEST_F(TrazLayer, RenameAcrossFileSystemsFailsCleanly) {
    std::string other = "/dev/shm/traz-test-XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so from here on the string holds
    // the real folder.
    if (!fs::is_directory("/dev/shm") || !mkdtemp(other.data())) GTEST_SKIP() << "no second file system";
    struct stat a, b;
    stat(drives.base.c_str(), &a);
    stat(other.c_str(), &b);
    // Two paths can share one file system, and a rename between them would then succeed; only
    // differing device numbers make the case below meaningful.
    if (a.st_dev == b.st_dev) {
        fs::remove_all(other);
        GTEST_SKIP() << "same file system";
    }
    drives.extra_drives = ";F=" + other;  // inside the drives, or DOS would not see it
    // The link makes the second file system look like the folder OTHER on C. Both names carry the
    // same drive letter, so the difference shows only when the host tries the rename.
    fs::create_symlink(other, drives.host("c/other"));
    drives.put("c/a.txt", "A");
    drives.put("c/other/b.txt", "B");
    EXPECT_EQ(move("A.TXT", "OTHER\\A.TXT", false), dos::not_same_device);
    EXPECT_EQ(move("A.TXT", "OTHER\\B.TXT", true), dos::not_same_device);
    EXPECT_EQ(drives.content("c/a.txt"), "A");
    EXPECT_EQ(drives.content("c/other/b.txt"), "B");
    // Copying transfers the contents instead of renaming, so it succeeds where the move could not.
    EXPECT_EQ(d().copy_file("A.TXT", "OTHER\\A.TXT", false), dos::ok);
    EXPECT_EQ(drives.content("c/other/a.txt"), "A");
    // This folder lies outside drives.base and has to be removed separately.
    fs::remove_all(other);
}

TEST_F(TrazLayer, CopyIsCompleteOrAbsent) {
    drives.put("c/a.txt", std::string(200000, 'a'));
    drives.put("c/Case.Txt", "c");
    drives.put("d/old.txt", "old");
    drives.put("d/ro.txt", "ro", true);
    drives.put("c/rosrc.txt", "r", true);
    // The last argument permits replacing. Without it an existing target gives file_exists; with
    // it a read-only target is still refused, and a file copied onto itself is reported as
    // same_file before its contents can be touched.
    EXPECT_EQ(d().copy_file("A.TXT", "D:OLD.TXT", false), dos::file_exists);
    EXPECT_EQ(d().copy_file("A.TXT", "D:RO.TXT", true), dos::access_denied);
    EXPECT_EQ(d().copy_file("A.TXT", "A.TXT", true), dos::same_file);
    EXPECT_EQ(d().copy_file("NONE.TXT", "D:", true), dos::file_not_found);
    EXPECT_EQ(d().copy_file("A.TXT", "D:OLD.TXT", true), dos::ok);
    EXPECT_EQ(d().copy_file("CASE.TXT", "D:CASE.TXT", false), dos::ok);
    EXPECT_EQ(d().copy_file("ROSRC.TXT", "D:ROSRC.TXT", false), dos::ok);
    auto files = drives.files();
    // Three files on C (a, Case, rosrc) and four on D (old, ro, Case, rosrc) make seven; an
    // unfinished temporary copy would raise the count.
    EXPECT_EQ(files.size(), 7u) << "no hidden copy left behind";
    EXPECT_EQ(files["d/old.txt"], std::string(200000, 'a'));
    // The target is written as CASE.TXT, yet the host file gets the mixed case of its source,
    // since both have the same DOS name.
    EXPECT_EQ(files["d/Case.Txt"], "c");
    EXPECT_TRUE(drives.read_only("d/rosrc.txt"));
}

TEST_F(TrazLayer, CopyStopsOnAnInterrupt) {
    drives.put("c/a.txt", "A");
    // The hold must be in place before the signal is raised. SIGINT then stays pending, and the
    // copy notices it, returns interrupted and leaves no target behind.
    dos::InterruptHold hold(d());
    raise(SIGINT);
    EXPECT_EQ(d().copy_file("A.TXT", "D:A.TXT", false), dos::interrupted);
    EXPECT_EQ(drives.files(), (std::map<std::string, std::string>{{"c/a.txt", "A"}}));
    // Take the interrupt back before the hold ends.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    int s = 0;
    // sigwait removes the pending SIGINT while it is still blocked. Left pending, it would be
    // delivered to the test process when the hold is released.
    sigwait(&set, &s);
}

TEST_F(TrazLayer, PathAsDosSeesIt) {
    drives.dir("c/bin");
    drives.dir("c/Tools/Sub");
    drives.dir("d/x");
    drives.dir("c/long_folder_name");
    // Each host folder is translated to its path on a mapped drive. An empty entry, a folder
    // outside the drives, one without a DOS name and one that does not exist are dropped, leaving
    // four of eight in their original order. The closing slash of d/x/ disappears, while the root
    // of D keeps its "\".
    drives.path_folders = {drives.host("c/bin").string(),
                           "",
                           drives.host("c/Tools/Sub").string(),
                           "/usr/bin",  // outside every drive
                           drives.host("c/long_folder_name").string(),
                           drives.host("c/none").string(),
                           drives.host("d/x/").string(),
                           drives.folder('D').string()};
    EXPECT_EQ(d().environment("PATH").value_or("<none>"), "C:\\BIN;C:\\TOOLS\\SUB;D:\\X;D:\\");
    // Only PATH is translated; this variable comes back as it was set. The name must match in
    // full, so "PAT" does not find PATH.
    EXPECT_EQ(d().environment("ZORBLATT_DRIVES").value_or("<none>"), drives.mapping());
    EXPECT_FALSE(d().environment("PAT").has_value());
}

TEST_F(TrazLayer, MayRunOnlyWhatOnlyItsOwnerCanChange) {
    drives.put("c/prog", "#!/bin/sh\n");
    fs::path p = drives.host("c/prog");
    using fs::perms;
    struct Case {
        perms mode;
        bool may_run;
    };
    // Two conditions must hold together: the file is executable, and neither group nor others may
    // write to it. Read and execute rights for the group do no harm.
    const Case cases[] = {
        {perms::owner_all | perms::group_read | perms::group_exec, true},
        {perms::owner_read | perms::owner_exec, true},
        {perms::owner_read | perms::owner_write, false},  // not executable
        {perms::owner_all | perms::group_write, false},
        {perms::owner_all | perms::others_write, false},
    };
    for (const Case& c : cases) {
        fs::permissions(p, c.mode);
        EXPECT_EQ(d().can_run("PROG"), c.may_run) << static_cast<int>(c.mode);
    }
    // The mode is set back to one that passes, so that a refusal after the change of owner can
    // only come from the ownership.
    fs::permissions(p, perms::owner_all);
    // Only root may give a file to another user, so this part is skipped in an ordinary run.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(d().can_run("PROG")) << "owned by someone else";
    }
    EXPECT_FALSE(d().can_run("NONE"));
}

// The started program gets the tail as one argument, in the working folder,
// with the environment block.
TEST_F(TrazLayer, RunProgramWithoutAShell) {
    drives.dir("c/work");
    fs::copy_file(TRAZ_TAIL_RECORDER, drives.host("c/work/rec.exe"));
    dos::HostSetup s = drives.setup("c/work");
    // The file name is relative, so finding the record in c/work shows that the program received
    // both the variable and the working folder.
    s.environment.push_back("ZORBLATT_TAIL_RECORD=tails.txt");
    Machine work(s);
    const dos::ProgramEnd end = work.dos.run_program("REC.EXE", "-d! a b; echo `x` > y");
    EXPECT_TRUE(end.started && !end.killed && end.status == 0);
    // argc is 2: the program name and the whole tail as a single argument, with its spaces and
    // shell characters unchanged.
    EXPECT_EQ(traz_test::read_text(drives.host("c/work/tails.txt")), "argc=2\n[-d! a b; echo `x` > y]\n");
    // A shell would have taken "> y" as a redirection and created this file.
    EXPECT_FALSE(fs::exists(drives.host("c/work/y")));
    EXPECT_FALSE(work.dos.run_program("NONE.EXE", "").started);
}

// The release must deliver the waiting SIGTERM before the next statement runs. If the signal were
// lost, the child would reach _Exit(0) and the expected death by signal would not occur.
TEST_F(TrazLayer, HoldDefersSignals) {
    // In a child: held, the signal waits; released, it takes effect.
    EXPECT_EXIT(
        {
            d().hold_interrupts(true);
            raise(SIGTERM);
            d().hold_interrupts(false);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
