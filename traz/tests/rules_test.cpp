// The file mover's decisions, each a pure function, against tables of cases.
#include "traz.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using traz::Reply;

// Rows with a usage error still state the flags and files gathered, so reading carries on past the
// fault: {"-x", "a", "b"} reports the error and yet yields source "a" and target "b". A third
// plain word raises the error but leaves the first two in place.
TEST(TrazReadArguments, Table) {
    struct Case {
        std::vector<std::string> words;
        bool usage_error, quiet, ask_each;
        const char* source;
        const char* target;
    };
    const Case cases[] = {
        {{}, true, false, false, nullptr, nullptr},
        {{"-q"}, true, true, false, nullptr, nullptr},     // options only
        {{"-x", "a", "b"}, true, false, false, "a", "b"},  // bad letter
        {{"-qx"}, true, true, false, nullptr, nullptr},
        {{"a", "b", "c"}, true, false, false, "a", "b"},  // third argument
        {{"a"}, false, false, false, "a", nullptr},
        {{"a", "b"}, false, false, false, "a", "b"},
        {{"a", "b", "-Q"}, false, true, false, "a", "b"},             // after the files
        {{"a", "-v", "b"}, false, false, true, "a", "b"},             // between them
        {{"-qv", "a"}, false, true, true, "a", nullptr},              // grouped
        {{"-VQ", "-q", "-v", "a"}, false, true, true, "a", nullptr},  // repeated, capitals
        {{"-", "a"}, false, false, false, "a", nullptr},              // lone "-"
        {{"-!", "a"}, true, false, false, "a", nullptr},              // "!" is the copy program's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        traz::Arguments a = traz::read_arguments(c.words);
        EXPECT_EQ(a.usage_error, c.usage_error);
        EXPECT_EQ(a.quiet, c.quiet);
        EXPECT_EQ(a.ask_each, c.ask_each);
        EXPECT_EQ(a.source_list.value_or("<none>"), c.source ? c.source : "<none>");
        EXPECT_EQ(a.target.value_or("<none>"), c.target ? c.target : "<none>");
    }
}

TEST(TrazClassifyTarget, Table) {
    // Stands in for the disk. The entries are spelled as the callback receives them, in capitals
    // and without a closing separator: "sub\\" is looked up as "SUB". "B:" and "\\" are not
    // listed, so those rows show that a drive or a root needs no entry here to count as a
    // directory.
    const std::set<std::string> directories = {"SUB", "C:\\X\\SUB", ".", "D:SUB"};
    struct Case {
        std::optional<std::string> target;
        const char* sources;
        bool usage_error;
        std::string target_path;
        // Index in target_path where a found name is to be written, equal to the path's length for
        // a directory: "SUB\\" gives 4. No target at all gives 0 with an empty path.
        int slot;  // -1: none
    };
    const Case cases[] = {
        {std::nullopt, "*.TXT", false, "", 0},
        {"sub", "A.TXT", false, "SUB\\", 4},
        {"sub\\", "*.TXT", false, "SUB\\", 4},
        {"SUB/", "A,B", false, "SUB\\", 4},
        {"c:\\x\\sub", "A", false, "C:\\X\\SUB\\", 9},
        {"d:sub\\", "A", false, "D:SUB\\", 6},
        {"new\\", "A.TXT", false, "NEW", -1},  // trailing "\" dropped, a file name
        {"new.txt", "A.TXT", false, "NEW.TXT", -1},
        {"new.txt", "*.TXT", true, "NEW.TXT", -1},  // wildcard with a file target
        {"new.txt", "A?.TXT", true, "NEW.TXT", -1},
        {"new.txt", "A,B", true, "NEW.TXT", -1},  // comma with a file target
        {"b:", "*.*", false, "B:", 2},            // drive alone
        {"b:\\", "*.*", false, "B:\\", 3},        // drive root keeps its "\"
        {"\\", "A,B", false, "\\", 1},            // root of the current drive
        {".", "*.*", false, ".\\", 2},
        {std::string(79, 'n'), "A", false, std::string(79, 'N'), -1},
        {std::string(80, 'n'), "A", true, "", -1},  // longer than its buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.value_or("<none>"));
        traz::TargetChoice t =
            traz::classify_target(c.target, c.sources, [&](const std::string& p) { return directories.count(p) > 0; });
        EXPECT_EQ(t.usage_error, c.usage_error);
        // After a usage error the path and slot are left unchecked, so those columns carry no
        // promise in the rows marked true.
        if (c.usage_error) continue;
        EXPECT_EQ(t.target_path, c.target_path);
        // The test is for presence, not for a nonzero value: slot 0 stays 0 and an empty optional
        // becomes -1.
        EXPECT_EQ(t.name_slot ? static_cast<int>(*t.name_slot) : -1, c.slot);
    }
}

// The drive ends at the colon, the directory after the last separator, and the name is what
// remains. Joined again, the three parts give the element unchanged in each row, so "SUB\\X\\" has
// an empty name.
TEST(TrazSplitElement, Table) {
    struct Case {
        const char* element;
        const char *drive, *directory, *name;
    };
    const Case cases[] = {
        {"A.TXT", "", "", "A.TXT"},
        {"D:A.TXT", "D:", "", "A.TXT"},
        {"D:\\SUB\\*.TXT", "D:", "\\SUB\\", "*.TXT"},
        {"SUB\\X\\", "", "SUB\\X\\", ""},
        {"..\\*.*", "", "..\\", "*.*"},
        {"SUB/A.TXT", "", "SUB/", "A.TXT"},  // "/" separates too
        {"C:", "C:", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        traz::Element e = traz::split_element(c.element);
        EXPECT_EQ(e.drive_prefix, c.drive);
        EXPECT_EQ(e.directory_part, c.directory);
        EXPECT_EQ(e.name_part, c.name);
    }
}

TEST(TrazDrives, OfPathAndParkingFolder) {
    // The second argument is the current drive, used when the path names none.
    EXPECT_EQ(traz::drive_of("D:A.TXT", 'C'), 'D');
    EXPECT_EQ(traz::drive_of("\\A.TXT", 'C'), 'C');
    EXPECT_EQ(traz::drive_of("", 'E'), 'E');
    EXPECT_EQ(traz::parking_folder("D:"), "D:");
    EXPECT_EQ(traz::parking_folder(""), "");
}

// With a slot the found name goes in at that index; without one the target is itself a file name,
// and the found name is ignored.
TEST(TrazTargetFor, NameAtTheSlot) {
    EXPECT_EQ(traz::target_for("SUB\\", 4, "A.TXT"), "SUB\\A.TXT");
    EXPECT_EQ(traz::target_for("", 0, "A.TXT"), "A.TXT");
    EXPECT_EQ(traz::target_for("B:", 2, "A.TXT"), "B:A.TXT");
    EXPECT_EQ(traz::target_for("NEW.TXT", std::nullopt, "A.TXT"), "NEW.TXT");
}

// The letters keep the order d, q, v, and "!" closes the group. The blank before the target is
// written even when the target is empty.
TEST(TrazCopyTail, EveryFlagCombination) {
    struct Case {
        bool quiet, ask_each;
        const char *source, *target, *tail;
    };
    const Case cases[] = {
        {false, false, "D:*.TXT", "C:\\SUB\\", "-d! D:*.TXT C:\\SUB\\"},
        {true, false, "D:*.TXT", "C:\\SUB\\", "-dq! D:*.TXT C:\\SUB\\"},
        {false, true, "D:*.TXT", "C:\\SUB\\", "-dv! D:*.TXT C:\\SUB\\"},
        {true, true, "D:*.TXT", "C:\\SUB\\", "-dqv! D:*.TXT C:\\SUB\\"},
        {false, false, "D:A.TXT", "", "-d! D:A.TXT "},  // no target: empty, after one blank
    };
    for (const Case& c : cases) EXPECT_EQ(traz::copy_tail(c.quiet, c.ask_each, c.source, c.target), c.tail);
}

// Anything but "y", "Y", "!" and Ctrl+C (3) counts as no, including Enter (13), Escape (27) and
// the end of input, so a stray key moves no file.
TEST(TrazReplyFor, Keys) {
    struct Case {
        int key;
        Reply reply;
    };
    const Case cases[] = {
        {'y', Reply::yes}, {'Y', Reply::yes}, {'!', Reply::all}, {3, Reply::stop}, {'n', Reply::no},
        {'N', Reply::no},  {13, Reply::no},   {27, Reply::no},   {' ', Reply::no}, {dos::end_of_input, Reply::no}};
    for (const Case& c : cases) EXPECT_EQ(traz::reply_for(c.key), c.reply) << c.key;
}

TEST(TrazProgramCandidates, Table) {
    using V = std::vector<std::string>;
    // 253 characters long. After "C:\\A;" the list comes to 258, past the 255 that are kept, so
    // this entry loses its end and must be dropped rather than tried in shortened form.
    const std::string long_dir = "C:\\" + std::string(250, 'A');
    struct Case {
        std::string path;
        V candidates;
    };
    // A separator is added where the folder lacks one, and "D:\\" is not doubled. The row with 250
    // X's totals 254 characters and keeps both folders.
    const Case cases[] = {
        {"", {}},
        {"C:\\BIN", {"C:\\BIN\\DUPLO.EXE"}},
        {"C:\\BIN\\;D:\\;E:/X/", {"C:\\BIN\\DUPLO.EXE", "D:\\DUPLO.EXE", "E:/X/DUPLO.EXE"}},
        {";C:\\A;;C:\\B;", {"C:\\A\\DUPLO.EXE", "C:\\B\\DUPLO.EXE"}},  // empty ones left out
        {"C:\\A;" + long_dir, {"C:\\A\\DUPLO.EXE"}},                   // cut at 255: left out
        {std::string(250, 'X') + ";C:\\", {std::string(250, 'X') + "\\DUPLO.EXE", "C:\\DUPLO.EXE"}},
        {std::string(255, 'X') + ";C:\\", {std::string(255, 'X') + "\\DUPLO.EXE"}},  // cut exactly at a ";"
    };
    for (const Case& c : cases) EXPECT_EQ(traz::program_candidates(c.path), c.candidates) << c.path;
}

}  // namespace
