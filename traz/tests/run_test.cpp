// The file mover run over temporary drives: command lines, messages to the
// character, questions, and what each leaves on disk.
#include "drives.h"
#include "traz.h"

#include <signal.h>

#include <gmock/gmock.h>

namespace {

using traz_test::Drives;
using traz_test::Machine;
using Files = std::map<std::string, std::string>;

// Must stay above run_cases: objects at namespace scope in one file are built in order of
// definition, and the table copies this string while it is being built. The same holds for the two
// deep paths below.
const std::string usage =
    "Usage: traz! [-qv] file,file,... target\r\n"
    "With multiple sources, target must be directory\r\n"
    "TRAZ Version 2.3\r\n";

// Rows fill the fields by position, so a new field belongs at the end, with a default, or existing
// rows shift. For the same reason a row that sets keys has to spell out exit first, even when it
// is 0.
struct RunCase {
    const char* name;
    // The first part of a key is the drive letter, the rest a host path. Folders on the way come
    // into being with the file, which is why rows with "c/sub/a.txt" here need not list "c/sub" in
    // dirs.
    Files before;                     // "c/a.txt" -> content
    std::vector<std::string> dirs;    // folders to make
    // Each path here must also be in before, because its content is read back when the file is
    // locked.
    std::vector<std::string> locked;  // files made read-only
    std::string tail;
    std::string out;
    // The complete set of files expected on all drives. Folders do not appear in it:
    // OnlyDirectoriesMatch makes two and expects an empty map.
    Files after;
    // A usage error or Ctrl+C gives 1. A file that is not found, refused or too long in its path
    // is reported in out and still leaves 0.
    int exit = 0;
    // Answers to the questions, one character for each. An empty string means that the input has
    // ended, which reads as no.
    std::string keys = {};
    // Keys already waiting before the first question. They must be discarded: with "y" here and
    // "n" in keys, the answer is N.
    std::string typeahead = {};
    std::string cwd = "c";
};

// Eight folders deep, 72 characters: a found name makes the path too long.
const std::string deep_dos = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH\\";
// The same eight folders as deep_dos in host spelling, below drive C, so the two have to change
// together. Adding the 12 characters of ABCDEFGH.TXT to the 72 gives 84, while a target of 79 is
// the longest accepted in the table for classify_target.
const std::string deep_host = "c/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/gggggggg/hhhhhhhh/";

// Each row is one complete run. For "a.txt sub" with a folder SUB, the words are put in capitals,
// the target becomes "SUB\\" with its slot at 4, and the found name completes it to "SUB\\A.TXT".
// The verb tells whether that target already exists: "Replacing" if it does, "Moving" if not.
// Messages show DOS spelling, while the files afterwards keep their host case, as "Read.Me" does.
// Names that DOS cannot tell apart, such as "x.txt" beside "X.TXT", are treated as not found.
const RunCase run_cases[] = {
    // Command line.
    {"NoArguments", {{"c/a.txt", "A"}}, {}, {}, "", usage, {{"c/a.txt", "A"}}, 1},
    {"BadOption", {{"c/a.txt", "A"}}, {"c/sub"}, {}, "-x a.txt sub", usage, {{"c/a.txt", "A"}}, 1},
    {"ThirdArgument", {{"c/a.txt", "A"}}, {"c/sub"}, {}, "a.txt sub other", usage, {{"c/a.txt", "A"}}, 1},
    {"OptionsOnly", {{"c/a.txt", "A"}}, {}, {}, "-qv -q", usage, {{"c/a.txt", "A"}}, 1},
    {"OptionsAfterFilesQuiet", {{"c/a.txt", "A"}}, {"c/sub"}, {}, "a.txt sub -Q", "", {{"c/sub/a.txt", "A"}}},
    {"GroupedRepeatedOptions",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "-qV a.txt -vq sub",
     "Move A.TXT --> SUB\\A.TXT? [y/n/!]: Y\r\n",
     {{"c/sub/a.txt", "A"}},
     0,
     "y"},
    {"LoneDash",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "- a.txt sub",
     "Moving A.TXT --> SUB\\A.TXT ... Done\r\n",
     {{"c/sub/a.txt", "A"}}},
    {"TabsSeparateToo",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     " \ta.txt\t\t sub ",
     "Moving A.TXT --> SUB\\A.TXT ... Done\r\n",
     {{"c/sub/a.txt", "A"}}},
    {"WildcardWithFileTarget", {{"c/a.txt", "A"}}, {}, {}, "*.txt new.txt", usage, {{"c/a.txt", "A"}}, 1},
    {"CommaWithFileTarget",
     {{"c/a.txt", "A"}, {"c/b.txt", "B"}},
     {},
     {},
     "a.txt,b.txt new.txt",
     usage,
     {{"c/a.txt", "A"}, {"c/b.txt", "B"}},
     1},
    {"TargetTooLong", {{"c/a.txt", "A"}}, {}, {}, "a.txt " + std::string(80, 'n'), usage, {{"c/a.txt", "A"}}, 1},

    // Target classification.
    {"IntoSub",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "a.txt sub",
     "Moving A.TXT --> SUB\\A.TXT ... Done\r\n",
     {{"c/sub/a.txt", "A"}}},
    {"IntoSubWithBackslash",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "a.txt sub\\",
     "Moving A.TXT --> SUB\\A.TXT ... Done\r\n",
     {{"c/sub/a.txt", "A"}}},
    {"BackslashOnMissingDirectory",
     {{"c/a.txt", "A"}},
     {},
     {},
     "a.txt sub\\",
     "Moving A.TXT --> SUB ... Done\r\n",
     {{"c/sub", "A"}}},
    {"DriveAlone",
     {{"c/work/sub/a.txt", "A"}},
     {},
     {},
     "sub\\a.txt c:",
     "Moving SUB\\A.TXT --> C:A.TXT ... Done\r\n",
     {{"c/work/a.txt", "A"}},
     0,
     "",
     "",
     "c/work"},
    {"RootAlone",
     {{"c/work/a.txt", "A"}},
     {},
     {},
     "a.txt \\",
     "Moving A.TXT --> \\A.TXT ... Done\r\n",
     {{"c/a.txt", "A"}},
     0,
     "",
     "",
     "c/work"},
    {"DriveRoot",
     {{"c/work/a.txt", "A"}},
     {},
     {},
     "a.txt c:\\",
     "Moving A.TXT --> C:\\A.TXT ... Done\r\n",
     {{"c/a.txt", "A"}},
     0,
     "",
     "",
     "c/work"},
    {"ParentDirectory",
     {{"c/work/a.txt", "A"}},
     {},
     {},
     "a.txt ..",
     "Moving A.TXT --> ..\\A.TXT ... Done\r\n",
     {{"c/a.txt", "A"}},
     0,
     "",
     "",
     "c/work"},
    {"NoTarget",
     {{"c/sub/a.txt", "A"}},
     {},
     {},
     "sub\\a.txt",
     "Moving SUB\\A.TXT --> A.TXT ... Done\r\n",
     {{"c/a.txt", "A"}}},
    {"NewName", {{"c/a.txt", "A"}}, {}, {}, "a.txt b.txt", "Moving A.TXT --> B.TXT ... Done\r\n", {{"c/b.txt", "A"}}},

    // Moves.
    {"ReadOnlyTarget",
     {{"c/a.txt", "new"}, {"c/sub/a.txt", "old"}},
     {},
     {"c/sub/a.txt"},
     "a.txt sub",
     "Replacing A.TXT --> SUB\\A.TXT ... Can't!\r\n",
     {{"c/a.txt", "new"}, {"c/sub/a.txt", "old"}}},
    {"ReplacesTarget",
     {{"c/a.txt", "new"}, {"c/sub/a.txt", "old"}},
     {},
     {},
     "a.txt sub",
     "Replacing A.TXT --> SUB\\A.TXT ... Done\r\n",
     {{"c/sub/a.txt", "new"}}},
    {"OntoItsOwnName",
     {{"c/a.txt", "A"}},
     {},
     {},
     "a.txt a.txt",
     "Replacing A.TXT --> A.TXT ... Done\r\n",
     {{"c/a.txt", "A"}}},
    {"ReadOnlySourceMoves",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {"c/a.txt"},
     "a.txt sub",
     "Moving A.TXT --> SUB\\A.TXT ... Done\r\n",
     {{"c/sub/a.txt", "A"}}},
    {"QuietSuccess", {{"c/a.txt", "A"}}, {"c/sub"}, {}, "-q a.txt sub", "", {{"c/sub/a.txt", "A"}}},
    {"QuietFailure",
     {{"c/a.txt", "new"}, {"c/sub/a.txt", "old"}},
     {},
     {"c/sub/a.txt"},
     "-q a.txt sub",
     "Can't move A.TXT\r\n",
     {{"c/a.txt", "new"}, {"c/sub/a.txt", "old"}}},
    {"QuietNotFound", {}, {"c/sub"}, {}, "-q x*.txt sub", "X*.TXT: Not found\r\n", {}},
    {"NotFound", {{"c/sub/a.txt", "A"}}, {}, {}, "sub\\b.txt", "SUB\\B.TXT: Not found\r\n", {{"c/sub/a.txt", "A"}}},
    {"OnlyDirectoriesMatch", {}, {"c/sub", "c/dest"}, {}, "s* dest", "", {}},
    {"Wildcards",
     {{"c/b.txt", "B"}, {"c/a.txt", "A"}, {"c/c.doc", "C"}, {"c/x.txt/in", "D"}},
     {"c/sub"},
     {},
     "*.txt sub",
     "Moving A.TXT --> SUB\\A.TXT ... Done\r\nMoving B.TXT --> SUB\\B.TXT ... Done\r\n",
     {{"c/sub/a.txt", "A"}, {"c/sub/b.txt", "B"}, {"c/c.doc", "C"}, {"c/x.txt/in", "D"}}},
    {"StarFindsNoExtension",
     {{"c/abc", "1"}, {"c/abc.txt", "2"}},
     {"c/sub"},
     {},
     "a* sub",
     "Moving ABC --> SUB\\ABC ... Done\r\n",
     {{"c/sub/abc", "1"}, {"c/abc.txt", "2"}}},
    {"SeveralElements",
     {{"c/a.txt", "A"}, {"c/d/b.txt", "B"}},
     {"c/sub"},
     {},
     "a.txt,d\\*.*,q.txt sub",
     "Moving A.TXT --> SUB\\A.TXT ... Done\r\nMoving D\\B.TXT --> SUB\\B.TXT ... Done\r\nQ.TXT: Not found\r\n",
     {{"c/sub/a.txt", "A"}, {"c/sub/b.txt", "B"}}},
    {"EmptyElement",
     {{"c/a.txt", "A"}, {"c/b.txt", "B"}},
     {"c/sub"},
     {},
     "a.txt,,b.txt sub",
     "Moving A.TXT --> SUB\\A.TXT ... Done\r\n: Not found\r\nMoving B.TXT --> SUB\\B.TXT ... Done\r\n",
     {{"c/sub/a.txt", "A"}, {"c/sub/b.txt", "B"}}},
    {"HostCaseKept",
     {{"c/Read.Me", "A"}},
     {"c/Sub"},
     {},
     "read.me SUB",
     "Moving READ.ME --> SUB\\READ.ME ... Done\r\n",
     {{"c/Sub/Read.Me", "A"}}},
    {"SlashSeparates",
     {{"c/sub/a.txt", "A"}, {"c/a.txt", "other"}},
     {"c/dest"},
     {},
     "sub/a.txt dest",
     "Moving SUB/A.TXT --> DEST\\A.TXT ... Done\r\n",
     {{"c/dest/a.txt", "A"}, {"c/a.txt", "other"}}},
    // A file named TRAZ.$$$ is a file like any other: a move parks files
    // under names of its own.
    {"FileNamedTrazTemporaryUntouched",
     {{"c/a.txt", "A"}, {"c/traz.$$$", "earlier"}},
     {"c/sub"},
     {},
     "a.txt sub",
     "Moving A.TXT --> SUB\\A.TXT ... Done\r\n",
     {{"c/sub/a.txt", "A"}, {"c/traz.$$$", "earlier"}}},
    {"FileNamedTrazTemporaryMoves",
     {{"c/traz.$$$", "earlier"}},
     {"c/sub"},
     {},
     "*.$$$ sub",
     "Moving TRAZ.$$$ --> SUB\\TRAZ.$$$ ... Done\r\n",
     {{"c/sub/traz.$$$", "earlier"}}},
    {"OnTheElementsDrive",
     {{"d/a.txt", "A"}, {"d/traz.$$$", "earlier"}},
     {"d/sub"},
     {},
     "d:a.txt d:sub",
     "Moving D:A.TXT --> D:SUB\\A.TXT ... Done\r\n",
     {{"d/sub/a.txt", "A"}, {"d/traz.$$$", "earlier"}}},
    {"HostNamesDosCannotSee",
     {{"c/longername.txt", "L"}, {"c/x.txt", "1"}, {"c/X.TXT", "2"}},
     {"c/sub"},
     {},
     "*.txt sub",
     "*.TXT: Not found\r\n",
     {{"c/longername.txt", "L"}, {"c/x.txt", "1"}, {"c/X.TXT", "2"}}},
    {"NoReplacingAHiddenName",
     {{"c/a.txt", "A"}, {"c/sub/b.txt", "1"}, {"c/sub/B.TXT", "2"}},
     {},
     {},
     "a.txt sub\\b.txt",
     "Moving A.TXT --> SUB\\B.TXT ... Can't!\r\n",
     {{"c/a.txt", "A"}, {"c/sub/b.txt", "1"}, {"c/sub/B.TXT", "2"}}},
    {"InvalidDrive", {}, {}, {}, "q:a.txt q:", "Q:A.TXT: Not found\r\n", {}},

    // Paths longer than their buffers.
    {"ElementTooLong",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "a.txt," + std::string(80, 'x') + " sub",
     "Moving A.TXT --> SUB\\A.TXT ... Done\r\n" + std::string(80, 'X') + ": Path too long\r\n",
     {{"c/sub/a.txt", "A"}}},
    {"FoundNameMakesSourceTooLong",
     {{deep_host + "abcdefgh.txt", "A"}},
     {},
     {},
     deep_dos + "*.* \\",
     deep_dos + "ABCDEFGH.TXT: Path too long\r\n",
     {{deep_host + "abcdefgh.txt", "A"}}},
    {"FoundNameMakesTargetTooLong",
     {{"c/abcdefgh.txt", "A"}},
     {deep_host},
     {},
     "*.* " + deep_dos,
     deep_dos + "ABCDEFGH.TXT: Path too long\r\n",
     {{"c/abcdefgh.txt", "A"}}},

    // Questions.
    {"AskYes",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "-v a.txt sub",
     "Move A.TXT --> SUB\\A.TXT? [y/n/!]: Y\r\nMoving ... Done\r\n",
     {{"c/sub/a.txt", "A"}},
     0,
     "y"},
    {"AskReplace",
     {{"c/a.txt", "new"}, {"c/sub/a.txt", "old"}},
     {},
     {},
     "-v a.txt sub",
     "Replace A.TXT --> SUB\\A.TXT? [y/n/!]: Y\r\nReplacing ... Done\r\n",
     {{"c/sub/a.txt", "new"}},
     0,
     "Y"},
    {"AskNo",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "-v a.txt sub",
     "Move A.TXT --> SUB\\A.TXT? [y/n/!]: N\r\n",
     {{"c/a.txt", "A"}},
     0,
     "n"},
    {"AskEnterIsNo",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "-v a.txt sub",
     "Move A.TXT --> SUB\\A.TXT? [y/n/!]: N\r\n",
     {{"c/a.txt", "A"}},
     0,
     "\r"},
    {"AskOtherKeyIsNo",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "-v a.txt sub",
     "Move A.TXT --> SUB\\A.TXT? [y/n/!]: N\r\n",
     {{"c/a.txt", "A"}},
     0,
     "x"},
    {"AskEndOfInputIsNo",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "-v a.txt sub",
     "Move A.TXT --> SUB\\A.TXT? [y/n/!]: N\r\n",
     {{"c/a.txt", "A"}},
     0,
     ""},
    {"AskBangStopsQuestions",
     {{"c/a.txt", "A"}, {"c/b.txt", "B"}, {"c/d/c.txt", "C"}},
     {"c/sub"},
     {},
     "-v *.txt,d\\c.txt sub",
     "Move A.TXT --> SUB\\A.TXT? [y/n/!]: !\r\nMoving ... Done\r\n"
     "Moving B.TXT --> SUB\\B.TXT ... Done\r\nMoving D\\C.TXT --> SUB\\C.TXT ... Done\r\n",
     {{"c/sub/a.txt", "A"}, {"c/sub/b.txt", "B"}, {"c/sub/c.txt", "C"}},
     0,
     "!"},
    {"AskCtrlCEnds",
     {{"c/a.txt", "A"}, {"c/b.txt", "B"}, {"c/c.txt", "C"}},
     {"c/sub"},
     {},
     "-v *.txt sub",
     "Move A.TXT --> SUB\\A.TXT? [y/n/!]: Y\r\nMoving ... Done\r\nMove B.TXT --> SUB\\B.TXT? [y/n/!]: ^C\r\n",
     {{"c/sub/a.txt", "A"}, {"c/b.txt", "B"}, {"c/c.txt", "C"}},
     1,
     "y\x03"},
    {"AskTypeAheadThrownAway",
     {{"c/a.txt", "A"}},
     {"c/sub"},
     {},
     "-v a.txt sub",
     "Move A.TXT --> SUB\\A.TXT? [y/n/!]: N\r\n",
     {{"c/a.txt", "A"}},
     0,
     "n",
     "y"},
    {"AskQuiet",
     {{"c/a.txt", "A"}, {"c/b.txt", "B"}},
     {"c/sub"},
     {},
     "-qv a.txt,b.txt sub",
     "Move A.TXT --> SUB\\A.TXT? [y/n/!]: Y\r\nMove B.TXT --> SUB\\B.TXT? [y/n/!]: Y\r\n",
     {{"c/sub/a.txt", "A"}, {"c/sub/b.txt", "B"}},
     0,
     "yy"},
    {"AskQuietFailure",
     {{"c/a.txt", "new"}, {"c/sub/a.txt", "old"}},
     {},
     {"c/sub/a.txt"},
     "-qv a.txt sub",
     "Replace A.TXT --> SUB\\A.TXT? [y/n/!]: Y\r\nCan't move A.TXT\r\n",
     {{"c/a.txt", "new"}, {"c/sub/a.txt", "old"}},
     0,
     "y"},
};

// The tail in parentheses: a name ending in "\" would join the next test's
// name in the test list and keep it from running on its own.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name << " (" << c.tail << ")"; }

// Holds no state. Drives and Machine are built in the test body, so one row cannot leave files or
// output behind for the next.
class Run : public ::testing::TestWithParam<RunCase> {};

// The disk is laid out first, then the machine is set on top of it, and a single call to run is
// judged by exit code, output and files.
TEST_P(Run, MessagesAndFiles) {
    const RunCase& c = GetParam();
    Drives drives;
    for (const auto& [where, content] : c.before) drives.put(where, content);
    for (const std::string& d : c.dirs) drives.dir(d);
    // Writes the file a second time with the same content and the read-only mark. This has to
    // follow the loop over before, since the content is dereferenced without a check.
    for (const std::string& l : c.locked) drives.put(l, *drives.content(l), true);
    // The current folder may already exist through a file put there, as "c/work" does in
    // RootAlone, so making it again has to be harmless.
    drives.dir(c.cwd);
    Machine m(drives, c.cwd);
    m.keys = c.keys;
    m.typeahead = c.typeahead;
    EXPECT_EQ(traz::run(m.dos, c.tail), c.exit);
    EXPECT_EQ(m.out, c.out);
    // Comparing the whole map, not just the files named on the command line, also catches a parked
    // file left behind and a bystander that was touched.
    EXPECT_EQ(drives.files(), c.after);
    for (const std::string& l : c.locked) {
        // A locked source that was moved no longer exists under its old name and is skipped. A
        // locked target that refused the move is still there and must have kept its mark, so a
        // failed replacement may not clear it.
        if (drives.content(l)) {
            EXPECT_TRUE(drives.read_only(l)) << l;
        }
    }
}

// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Traz, Run, ::testing::ValuesIn(run_cases),
                         [](const ::testing::TestParamInfo<RunCase>& p) { return p.param.name; });

// Each question flushes the keyboard just before it is written.
TEST(TrazQuestions, FlushBeforeEachQuestion) {
    Drives drives;
    drives.put("c/a.txt", "A");
    drives.put("c/b.txt", "B");
    drives.dir("c/sub");
    Machine m(drives);
    // Two refusals, one for each file: both stay where they are, and the run has to reach a second
    // question.
    m.keys = "nn";
    int questions_seen = 0;
    // Replaces the hook without calling the one before it, so this test watches when the flush
    // happens and not what it discards.
    m.dos.flush_keyboard = [&] {
        // Counts the characters after the last line end, which must be none. Before the first
        // question out is empty and rfind gives npos; the unsigned arithmetic wraps, and 0 - npos
        // - 1 is 0 again. A flush after "Move A.TXT" had been written would give 10.
        EXPECT_EQ(m.out.size() - m.out.rfind('\n') - 1, 0u) << "flush after the question began";
        ++questions_seen;
    };
    traz::run(m.dos, "-v *.txt sub");
    // Without this count the test would pass if the hook were not called at all.
    EXPECT_EQ(questions_seen, 2);
}

// Every step of move_file happens while interrupts are held off.
TEST(TrazInterrupts, HeldWhileAFileIsAway) {
    Drives drives;
    drives.put("c/a.txt", "A");
    // Read-only, so that the move of A is refused after the file has been parked, which brings
    // restore_parked into the test as well.
    drives.put("c/sub/a.txt", "old", true);
    drives.put("c/b.txt", "B");
    drives.dir("c/sub");
    Machine m(drives);
    // depth rises with each hold and falls with each release, so it is above 0 exactly while at
    // least one hold is open.
    int depth = 0, steps = 0;
    // The former hook is copied out before it is replaced. Calling m.dos.hold_interrupts from
    // inside the wrapper would reach the wrapper itself and recurse without end.
    auto hold = m.dos.hold_interrupts;
    m.dos.hold_interrupts = [&](bool on) {
        depth += on ? 1 : -1;
        hold(on);
    };
    auto park = m.dos.park_file;
    // Like the two wrappers after it, this one checks the depth at the moment of the call and then
    // passes the work on, so the files really move.
    m.dos.park_file = [&](const std::string& f, const std::string& folder, dos::Parked& p) {
        ++steps;
        EXPECT_GT(depth, 0) << f;
        return park(f, folder, p);
    };
    auto unpark = m.dos.unpark_file;
    m.dos.unpark_file = [&](const dos::Parked& p, const std::string& t, bool replace) {
        ++steps;
        EXPECT_GT(depth, 0) << t;
        return unpark(p, t, replace);
    };
    auto restore = m.dos.restore_parked;
    m.dos.restore_parked = [&](const dos::Parked& p) {
        ++steps;
        EXPECT_GT(depth, 0);
        return restore(p);
    };
    traz::run(m.dos, "*.txt sub");
    EXPECT_EQ(steps, 5);  // A away, refused (read-only target) and back; B away and in
    // Each hold has been released, also on the path where the replacement was refused. A hold left
    // open would keep interrupts off after the run.
    EXPECT_EQ(depth, 0);
}

// A SIGTERM that arrives while the file is parked ends the program only once
// the file has its new name.
TEST(TrazInterruptsDeathTest, SignalWaitsForTheMove) {
    // The drives are set up outside EXPECT_EXIT because its statement runs in a child process, and
    // the parent has to look at the same folders once the child is gone.
    Drives drives;
    drives.put("c/a.txt", "A");
    drives.dir("c/sub");
    EXPECT_EXIT(
        {
            Machine m(drives);
            auto park = m.dos.park_file;
            m.dos.park_file = [&](const std::string& f, const std::string& folder, dos::Parked& p) {
                // Parking comes first and the signal second, so the signal arrives at the worst
                // moment, when the file has neither its old name nor its new one. If it were not
                // held off, the process would end here with the file still parked. The _Exit(0)
                // further down is reached only if the signal did not end the run, and an exit code
                // of 0 then fails the KilledBySignal check.
                int r = park(f, folder, p);
                raise(SIGTERM);
                return r;
            };
            traz::run(m.dos, "a.txt sub");
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    // The file stands under its new name with no parked copy beside it, so the child finished the
    // move before it died.
    EXPECT_EQ(drives.files(), (Files{{"c/sub/a.txt", "A"}}));
}

// A file waits in the current directory of its element's drive.
TEST(TrazParking, InTheCurrentDirectoryOfTheElementsDrive) {
    Drives drives;
    drives.put("c/a.txt", "A");
    drives.put("d/b.txt", "B");
    drives.dir("c/sub");
    drives.dir("d/sub");
    Machine m(drives);
    // The folder argument of each park_file call in order, gathered over both runs.
    std::vector<std::string> folders;
    auto park = m.dos.park_file;
    m.dos.park_file = [&](const std::string& f, const std::string& folder, dos::Parked& p) {
        folders.push_back(folder);
        return park(f, folder, p);
    };
    traz::run(m.dos, "a.txt sub");
    // The source lies in the root of D, given by a full path, yet the folder expected is "D:" and
    // not "D:\\": parking follows the drive of the element, not its directory.
    traz::run(m.dos, "d:\\b.txt d:sub");
    // An element without a drive parks in "", the current directory of the current drive.
    EXPECT_EQ(folders, (std::vector<std::string>{"", "D:"}));
    EXPECT_EQ(drives.files(), (Files{{"c/sub/a.txt", "A"}, {"d/sub/b.txt", "B"}}));
}

// Failures injected into the DOS layer: the file is always somewhere, the
// old target is never gone without the new one in its place.
TEST(TrazInjectedFailures, Table) {
    struct Case {
        const char* name;
        // Each flag makes one step of the move report access_denied without doing its work. A move
        // parks the source, unparks it onto the target and, if that is refused, restores it, so a
        // failing restore shows only together with a failing unpark.
        bool fail_park, fail_unpark, fail_restore;
        std::string out;
        Files after;
    };
    // The parking name carries the process id and the file's own name. The run takes place in this
    // process, so getpid() here gives the same number, and the file waits in drive C's current
    // folder because "a.txt" names no drive.
    const std::string parked = "c/.traz.$$$." + std::to_string(getpid()) + ".a.txt";
    const Case cases[] = {
        {"AwayFails",
         true,
         false,
         false,
         "Replacing A.TXT --> SUB\\A.TXT ... Can't!\r\n",
         {{"c/a.txt", "new"}, {"c/sub/a.txt", "old"}}},
        {"ReplaceFails",
         false,
         true,
         false,
         "Replacing A.TXT --> SUB\\A.TXT ... Can't!\r\n",
         {{"c/a.txt", "new"}, {"c/sub/a.txt", "old"}}},
        // The way back fails too: the file stays under its parking name.
        {"BackFails",
         false,
         true,
         true,
         "Replacing A.TXT --> SUB\\A.TXT ... Can't!\r\n",
         {{parked, "new"}, {"c/sub/a.txt", "old"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drives drives;
        drives.put("c/a.txt", "new");
        // An existing target makes these runs replacements, which lets the rows prove that the old
        // content outlives each failure.
        drives.put("c/sub/a.txt", "old");
        Machine m(drives);
        auto park = m.dos.park_file;
        m.dos.park_file = [&](const std::string& f, const std::string& folder, dos::Parked& p) {
            // Returning early leaves the source untouched, so the file has not left its place and
            // needs no way back.
            return c.fail_park ? dos::access_denied : park(f, folder, p);
        };
        auto unpark = m.dos.unpark_file;
        m.dos.unpark_file = [&](const dos::Parked& p, const std::string& t, bool replace) {
            // The parked file stays as it is and p still describes it, so restore_parked can put
            // it back under its old name afterwards.
            return c.fail_unpark ? dos::access_denied : unpark(p, t, replace);
        };
        auto restore = m.dos.restore_parked;
        m.dos.restore_parked = [&](const dos::Parked& p) { return c.fail_restore ? dos::access_denied : restore(p); };
        // A failed move does not change the exit code. All three rows also print the same line, so
        // the files are what tells them apart.
        EXPECT_EQ(traz::run(m.dos, "a.txt sub"), 0);
        EXPECT_EQ(m.out, c.out);
        EXPECT_EQ(drives.files(), c.after);
    }
}

// ---- Moves between drives: the hand-over to the copy program ----

struct Recorder {
    Drives drives;
    std::string record;

    // Puts the recording program where DUPLO.EXE is looked for, with "c/bin" as the sole folder on
    // PATH. The folder is made first because copy_file does not create missing parents.
    Recorder() {
        drives.dir("c/bin");
        std::filesystem::copy_file(TRAZ_TAIL_RECORDER, drives.host("c/bin/duplo.exe"));
        drives.path_folders = {drives.host("c/bin").string()};
        record = (drives.base / "tails").string();
    }
    // Tests that change the drives' path_folders do so before calling this, since the setup for
    // the machine is drawn from drives here.
    Machine machine(const std::string& cwd = "c") {
        dos::HostSetup s = drives.setup(cwd);
        // The started program learns from its environment where to write, so the command tail
        // stays free of anything the test adds.
        s.environment.push_back("ZORBLATT_TAIL_RECORD=" + record);
        return Machine(s);
    }
    // One run may start the program several times, and each start adds its own "argc" line and
    // argument to the same file.
    std::string tails() { return traz_test::read_text(record); }
};

TEST(TrazHandOver, CommandTailToTheCharacter) {
    struct Case {
        std::string tail, keys, out, recorded;
    };
    // "argc=2" means that the whole tail arrives as a single argument after the program's name,
    // blanks included. The source is passed on without being searched for: no row puts a file on
    // D, and still nothing is reported as not found.
    const Case cases[] = {
        {"d:*.txt c:\\sub", "", "", "argc=2\n[-d! D:*.TXT C:\\SUB\\]\n"},
        {"-q d:*.txt sub\\", "", "", "argc=2\n[-dq! D:*.TXT SUB\\]\n"},
        {"-v d:\\x\\*.* c:", "", "", "argc=2\n[-dv! D:\\X\\*.* C:]\n"},
        {"-vq d:a.txt c:\\", "", "", "argc=2\n[-dqv! D:A.TXT C:\\]\n"},
        {"d:a.txt", "", "", "argc=2\n[-d! D:A.TXT ]\n"},  // no target: empty after the blank
        {"a.txt d:", "", "", "argc=2\n[-d! A.TXT D:]\n"},
        {"a.txt d:new.txt", "", "", "argc=2\n[-d! A.TXT D:NEW.TXT]\n"},
        // "!" answered on this drive: no "v" for the later element.
        {"-v c.txt,d:*.txt sub", "!", "Move C.TXT --> SUB\\C.TXT? [y/n/!]: !\r\nMoving ... Done\r\n",
         "argc=2\n[-d! D:*.TXT SUB\\]\n"},
        // No shell: the text reaches the program as it stands.
        {"d:$(touch`x`);rm c:", "", "", "argc=2\n[-d! D:$(TOUCH`X`);RM C:]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        // A new recorder for each row, so the notes read at the end belong to that row alone.
        Recorder r;
        // Used by the row that answers "!": C.TXT moves within drive C and asks its question
        // there, before the element on D is handed over.
        r.drives.put("c/c.txt", "C");
        r.drives.dir("c/sub");
        Machine m = r.machine();
        m.keys = c.keys;
        EXPECT_EQ(traz::run(m.dos, c.tail), 0);
        EXPECT_EQ(m.out, c.out);
        EXPECT_EQ(r.tails(), c.recorded);
    }
}

TEST(TrazHandOver, OnceForEachElement) {
    Recorder r;
    Machine m = r.machine();
    // Both elements on D get a start of their own instead of being joined, and the order on the
    // command line is kept.
    EXPECT_EQ(traz::run(m.dos, "d:a.txt,d:b.txt,e:c.txt c:"), 0);
    EXPECT_EQ(r.tails(), "argc=2\n[-d! D:A.TXT C:]\nargc=2\n[-d! D:B.TXT C:]\nargc=2\n[-d! E:C.TXT C:]\n");
}

// The first DUPLO.EXE found is started: the current directory's before
// PATH's, an earlier PATH folder's before a later one's. The real copy
// program stands in the place that must not win; had it run, it would
// have written "D:A.TXT: Not found".
TEST(TrazHandOver, FoundInTheCurrentDirectoryFirst) {
    Recorder r;
    r.drives.dir("c/real");
    std::filesystem::copy_file(DUPLO_BINARY, r.drives.host("c/real/duplo.exe"));
    // Replaces the folder set by Recorder, so the recording program can be found in the current
    // directory and nowhere else.
    r.drives.path_folders = {r.drives.host("c/real").string()};
    r.drives.dir("c/work");
    // The host name is in capitals here and in small letters elsewhere, so the search has to
    // succeed with either spelling.
    std::filesystem::copy_file(TRAZ_TAIL_RECORDER, r.drives.host("c/work/DUPLO.EXE"));
    Machine m = r.machine("c/work");
    EXPECT_EQ(traz::run(m.dos, "d:a.txt"), 0);
    EXPECT_EQ(m.out, "");
    // Output of a started program is collected apart from m.out, so both must be empty to show
    // that neither side wrote a message.
    EXPECT_EQ(r.drives.child_output(), "");
    EXPECT_EQ(r.tails(), "argc=2\n[-d! D:A.TXT ]\n");
}

TEST(TrazHandOver, FirstFolderOnPathWins) {
    Recorder r;
    r.drives.dir("c/real");
    std::filesystem::copy_file(DUPLO_BINARY, r.drives.host("c/real/duplo.exe"));
    // Both folders hold a duplo.exe, so the order in this list alone decides which is started.
    r.drives.path_folders = {r.drives.host("c/bin").string(), r.drives.host("c/real").string()};
    Machine m = r.machine();
    EXPECT_EQ(traz::run(m.dos, "d:a.txt"), 0);
    EXPECT_EQ(r.drives.child_output(), "");
    EXPECT_EQ(r.tails(), "argc=2\n[-d! D:A.TXT ]\n");
}

TEST(TrazHandOver, CantSpawn) {
    struct Case {
        const char* name;
        // Alters the recorder's drives before the machine is built from them.
        std::function<void(Recorder&)> arrange;
    };
    const Case cases[] = {
        {"NotOnPath", [](Recorder& r) { r.drives.path_folders.clear(); }},
        {"PathOutsideEveryDrive", [](Recorder& r) { r.drives.path_folders = {"/usr/bin"}; }},
        {"EmptyPathEntry",
         [](Recorder& r) {
             // Empty entries are skipped and name no folder.
             r.drives.path_folders = {"", ""};
         }},
        // Anyone may change it: passed over.
        {"WritableByOthers",
         [](Recorder& r) {
             // The bit is added to the existing permissions. The program is still in its folder on
             // PATH, so the refusal comes from this bit and not from a missing file.
             std::filesystem::permissions(r.drives.host("c/bin/duplo.exe"), std::filesystem::perms::others_write,
                                          std::filesystem::perm_options::add);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        c.arrange(r);
        Machine m = r.machine();
        EXPECT_EQ(traz::run(m.dos, "d:a.txt,d:b.txt c:"), 0);
        // One message for each element: the second is attempted although the first could not be
        // handed over.
        EXPECT_EQ(m.out, "Can't spawn DUPLO.EXE\r\nCan't spawn DUPLO.EXE\r\n");
        // The record is created by the recording program, so its absence shows that no program was
        // started.
        EXPECT_FALSE(std::filesystem::exists(r.record));
    }
}

TEST(TrazHandOver, TooLong) {
    Recorder r;
    // 36 characters of folders make the program's path 46 long.
    const std::string deep = "c/bin/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd";
    r.drives.dir(deep);
    std::filesystem::copy_file(TRAZ_TAIL_RECORDER, r.drives.host(deep + "/duplo.exe"));
    // The deep folder comes first, so its overlong path is met before the usable one in "c/bin".
    r.drives.path_folders = {r.drives.host(deep).string(), r.drives.host("c/bin").string()};
    Machine m = r.machine();
    EXPECT_EQ(traz::run(m.dos, "d:a.txt c:"), 0);
    EXPECT_EQ(m.out, "C:\\BIN\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\DUPLO.EXE: Path too long\r\n");
    // A path that is too long is reported and passed over, and the search goes on: the program in
    // "c/bin" still gets the tail.
    EXPECT_EQ(r.tails(), "argc=2\n[-d! D:A.TXT C:]\n");
    // Source and target fit their buffers, the tail does not: 4 + 79 + 1 + 79.
    m.out.clear();
    // Each is 2 + 77 = 79 characters, and "-d! " with the blank between them brings the tail to
    // 163.
    const std::string source = "D:" + std::string(77, 'X'), target = "C:" + std::string(77, 'N');
    EXPECT_EQ(traz::run(m.dos, source + " " + target), 0);
    EXPECT_EQ(m.out, source + ": Command too long\r\n");
    // The same single entry as before, so the overlong tail was refused before anything was
    // started.
    EXPECT_EQ(r.tails(), "argc=2\n[-d! D:A.TXT C:]\n");
}

// With the real copy program on PATH: files move between drives.
TEST(TrazHandOver, RealCopyProgramMoves) {
    Drives drives;
    drives.dir("c/bin");
    std::filesystem::copy_file(DUPLO_BINARY, drives.host("c/bin/duplo.exe"));
    drives.path_folders = {drives.host("c/bin").string()};
    drives.put("d/a.txt", "A");
    drives.put("d/b.txt", "B");
    // A file already at the target, so the copy program must replace one file and create the other
    // in the same run.
    drives.put("c/sub/b.txt", "old");
    Machine m(drives);
    EXPECT_EQ(traz::run(m.dos, "-q d:*.txt sub"), 0);
    EXPECT_EQ(m.out, "");
    // The "q" was passed on in the tail, so the copy program is silent as well.
    EXPECT_EQ(drives.child_output(), "");
    Files after = drives.files();
    // The program itself lies on drive C and would show up among the files, so it is taken out
    // before the comparison.
    after.erase("c/bin/duplo.exe");
    // Neither file remains on D, which tells a move from a plain copy.
    EXPECT_EQ(after, (Files{{"c/sub/a.txt", "A"}, {"c/sub/b.txt", "B"}}));
}

}  // namespace
