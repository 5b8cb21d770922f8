// The copy program over temporary drives.
#include "drives.h"
#include "duplo/duplo.h"

#include <sys/wait.h>

#include <gmock/gmock.h>

namespace {

using traz_test::Drives;
using traz_test::Machine;
using Files = std::map<std::string, std::string>;

// Each row checks the whole parse. The fourth shows that letters count in either case and may
// follow a name: "-DQ", "a", "-V" gives move, quiet and ask_each with source "A". Rows with a
// usage error still expect the flags and names that were read, so a third name leaves "A" and "B"
// in place.
TEST(TrazDuploOptions, Table) {
    struct Case {
        std::vector<std::string> words;
        bool usage_error, move, quiet, ask_each, replace;
        const char* source;
        // nullptr stands for no target given, which differs from an empty one.
        const char* target;
    };
    const Case cases[] = {
        {{}, true, false, false, false, false, "", nullptr},
        {{"-d!"}, true, true, false, false, true, "", nullptr},
        {{"-dqv!", "d:*.txt", "c:\\sub\\"}, false, true, true, true, true, "D:*.TXT", "C:\\SUB\\"},
        {{"-DQ", "a", "-V"}, false, true, true, true, false, "A", nullptr},
        {{"a", "b", "c"}, true, false, false, false, false, "A", "B"},
        {{"-x", "a"}, true, false, false, false, false, "A", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        duplo::Options o = duplo::read_options(c.words);
        EXPECT_EQ(o.usage_error, c.usage_error);
        EXPECT_EQ(o.move, c.move);
        EXPECT_EQ(o.quiet, c.quiet);
        EXPECT_EQ(o.ask_each, c.ask_each);
        EXPECT_EQ(o.replace, c.replace);
        EXPECT_EQ(o.source, c.source);
        EXPECT_EQ(o.target.value_or("<none>"), c.target ? c.target : "<none>");
    }
}

// One run of the copy program. File names are host paths below the temporary base, so "d/a.txt" is
// D:A.TXT.
struct CopyCase {
    const char* name;
    Files before;
    // Made read-only before the run; each must also be in before, because its content is read back
    // from there.
    std::vector<std::string> locked;
    std::string tail;
    std::string out;
    // The complete set of regular files in both drive folders, so a stray partial copy fails the
    // case. Empty folders don't show.
    Files after;
    int exit = 0;
    // Answers to the questions, one character each; once they run out, the reader gets
    // end_of_input.
    std::string keys = {};
};

// The tail in parentheses: a name ending in "\" would join the next test's
// name in the test list and keep it from running on its own.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name << " (" << c.tail << ")"; }

// A target folder exists only where before puts a file in it, hence "c/sub/x". One failed file
// gives exit 1 but doesn't stop the rest: in ReadOnlySourceNotMoved b.txt still moves. In AskEach
// the keys "ny" leave a.txt and replace b.txt, the yes standing in for "!" on that file. In
// AskBangReplacesTheRest a single "!" moves a.txt, then replaces b.txt without a question.
const CopyCase copy_cases[] = {
    {"Usage", {}, {}, "-d", "Usage: duplo [-dqv!] source [target]\r\n", {}, 1},
    {"MoveIntoFolder",
     {{"d/a.txt", "A"}, {"d/b.txt", "B"}, {"c/sub/x", "X"}},
     {},
     "-d! D:*.TXT C:\\SUB\\",
     "Moving D:A.TXT --> C:\\SUB\\A.TXT ... Done\r\nMoving D:B.TXT --> C:\\SUB\\B.TXT ... Done\r\n",
     {{"c/sub/a.txt", "A"}, {"c/sub/b.txt", "B"}, {"c/sub/x", "X"}}},
    {"FolderWithoutBackslash",
     {{"d/a.txt", "A"}, {"c/sub/x", "X"}},
     {},
     "-dq D:A.TXT SUB",
     "",
     {{"c/sub/a.txt", "A"}, {"c/sub/x", "X"}}},
    {"NoTargetIsCurrentFolder",
     {{"d/a.txt", "A"}},
     {},
     "-d! D:A.TXT ",
     "Moving D:A.TXT --> A.TXT ... Done\r\n",
     {{"c/a.txt", "A"}}},
    {"CopyKeepsSource",
     {{"d/a.txt", "A"}},
     {},
     "D:A.TXT C:",
     "Copying D:A.TXT --> C:A.TXT ... Done\r\n",
     {{"c/a.txt", "A"}, {"d/a.txt", "A"}}},
    {"FileTarget",
     {{"d/a.txt", "A"}},
     {},
     "-d D:A.TXT C:\\NEW.TXT",
     "Moving D:A.TXT --> C:\\NEW.TXT ... Done\r\n",
     {{"c/new.txt", "A"}}},
    {"WildcardWithFileTarget",
     {{"d/a.txt", "A"}},
     {},
     "-d D:*.TXT C:\\NEW.TXT",
     "C:\\NEW.TXT: Target must be a directory\r\n",
     {{"d/a.txt", "A"}},
     1},
    {"ExistingKeptWithoutBang",
     {{"d/a.txt", "new"}, {"c/a.txt", "old"}},
     {},
     "-d D:A.TXT C:",
     "Replacing D:A.TXT --> C:A.TXT ... Can't! (target exists)\r\n",
     {{"d/a.txt", "new"}, {"c/a.txt", "old"}},
     1},
    {"ExistingReplacedWithBang",
     {{"d/a.txt", "new"}, {"c/a.txt", "old"}},
     {},
     "-d! D:A.TXT C:",
     "Replacing D:A.TXT --> C:A.TXT ... Done\r\n",
     {{"c/a.txt", "new"}}},
    {"ReadOnlyTargetKept",
     {{"d/a.txt", "new"}, {"c/a.txt", "old"}},
     {"c/a.txt"},
     "-dq! D:A.TXT C:",
     "Can't move D:A.TXT (access denied)\r\n",
     {{"d/a.txt", "new"}, {"c/a.txt", "old"}},
     1},
    {"ReadOnlySourceNotMoved",
     {{"d/a.txt", "A"}, {"d/b.txt", "B"}},
     {"d/a.txt"},
     "-d! D:*.TXT C:",
     "Moving D:A.TXT --> C:A.TXT ... Can't! (source is read-only)\r\nMoving D:B.TXT --> C:B.TXT ... Done\r\n",
     {{"d/a.txt", "A"}, {"c/b.txt", "B"}},
     1},
    {"NotFound", {}, {}, "-dq! D:*.TXT C:", "D:*.TXT: Not found\r\n", {}, 1},
    {"OnlyFolders", {{"d/x.txt/in", "I"}}, {}, "-dq! D:*.TXT C:", "D:*.TXT: Not found\r\n", {{"d/x.txt/in", "I"}}, 1},
    {"AskEach",
     {{"d/a.txt", "A"}, {"d/b.txt", "B"}, {"c/b.txt", "old"}},
     {},
     "-dv D:*.TXT C:",
     "Move D:A.TXT --> C:A.TXT? [y/n/!]: N\r\nReplace D:B.TXT --> C:B.TXT? [y/n/!]: Y\r\n"
     "Replacing D:B.TXT --> C:B.TXT ... Done\r\n",
     {{"d/a.txt", "A"}, {"c/b.txt", "B"}},
     0,
     "ny"},
    {"AskBangReplacesTheRest",
     {{"d/a.txt", "A"}, {"d/b.txt", "B"}, {"c/b.txt", "old"}},
     {},
     "-dv D:*.TXT C:",
     "Move D:A.TXT --> C:A.TXT? [y/n/!]: !\r\nMoving D:A.TXT --> C:A.TXT ... Done\r\n"
     "Replacing D:B.TXT --> C:B.TXT ... Done\r\n",
     {{"c/a.txt", "A"}, {"c/b.txt", "B"}},
     0,
     "!"},
    {"AskCtrlC",
     {{"d/a.txt", "A"}, {"d/b.txt", "B"}},
     {},
     "-dqv! D:*.TXT C:",
     "Move D:A.TXT --> C:A.TXT? [y/n/!]: Y\r\nMove D:B.TXT --> C:B.TXT? [y/n/!]: ^C\r\n",
     {{"c/a.txt", "A"}, {"d/b.txt", "B"}},
     1,
     "y\x03"},
};

class Copy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Copy, MessagesAndFiles) {
    const CopyCase& c = GetParam();
    Drives drives;
    for (const auto& [where, content] : c.before) drives.put(where, content);
    // Writes the same content again, this time dropping the write permissions.
    for (const std::string& l : c.locked) drives.put(l, *drives.content(l), true);
    Machine m(drives);
    // Set as keys, not typeahead, because a keyboard flush throws typeahead away.
    m.keys = c.keys;
    EXPECT_EQ(duplo::run(m.dos, c.tail), c.exit);
    EXPECT_EQ(m.out, c.out);
    EXPECT_EQ(drives.files(), c.after);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(TrazDuplo, Copy, ::testing::ValuesIn(copy_cases),
                         [](const ::testing::TestParamInfo<CopyCase>& p) { return p.param.name; });

// Two letters for one folder: copying a file onto itself must not empty it,
// and the move must not delete the only copy.
TEST(TrazDuplo, OntoItself) {
    Drives drives;
    // Must be set before the Machine is made, which reads the mapping. E is not in letters, or the
    // constructor would give it a folder of its own.
    drives.extra_drives = ";E=" + drives.folder('C').string();
    drives.put("c/a.txt", "A");
    Machine m(drives);
    // The "!" permits replacing, so the refusal has to come from noticing that both names are one
    // file.
    EXPECT_EQ(duplo::run(m.dos, "-dq! C:A.TXT E:"), 1);
    EXPECT_EQ(m.out, "Can't move C:A.TXT (same file)\r\n");
    EXPECT_EQ(drives.files(), (Files{{"c/a.txt", "A"}}));
}

// The source goes only once its copy is complete: a failed copy or a failed
// delete leaves it in place.
TEST(TrazDuplo, InjectedFailures) {
    struct Case {
        bool copy_fails, delete_fails;
        std::string out;
        Files after;
    };
    // A failed copy leaves nothing at the target. A failed delete leaves the file in both places,
    // and the message says it was copied.
    const Case cases[] = {
        {true, false, "Can't move D:A.TXT (access denied)\r\n", {{"d/a.txt", "A"}}},
        {false,
         true,
         "Can't move D:A.TXT (copied, source not deleted: access denied)\r\n",
         {{"d/a.txt", "A"}, {"c/a.txt", "A"}}},
    };
    for (const Case& c : cases) {
        Drives drives;
        drives.put("d/a.txt", "A");
        Machine m(drives);
        // The real function is kept first, so that the replacement can still call it when this
        // case doesn't fail the copy.
        auto copy = m.dos.copy_parked;
        m.dos.copy_parked = [&](const dos::Parked& f, const std::string& t, bool r) {
            return c.copy_fails ? dos::access_denied : copy(f, t, r);
        };
        auto drop = m.dos.drop_parked;
        m.dos.drop_parked = [&](const dos::Parked& p) { return c.delete_fails ? dos::access_denied : drop(p); };
        EXPECT_EQ(duplo::run(m.dos, "-dq! D:A.TXT C:"), 1);
        EXPECT_EQ(m.out, c.out);
        // The source must be back under its own name, as a file left under a parking name would be
        // listed too.
        EXPECT_EQ(drives.files(), c.after);
    }
}

// The program as built: the tail arrives as one argument.
TEST(TrazDuplo, BinaryTakesTheTailAsOneArgument) {
    Drives drives;
    drives.put("d/a.txt", "A");
    drives.dir("c/sub");
    dos::HostSetup s = drives.setup();
    // execve takes pointers to writable strings, so envp points into this copy, which must stay
    // unchanged until the call.
    std::vector<std::string> env = s.environment;
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // output_fd itself closes on exec; its duplicate on descriptor 1 stays open for the
        // program.
        dup2(drives.output_fd, 1);
        if (chdir(drives.folder('C').c_str()) != 0) _exit(9);
        char tail[] = "-d! D:A.TXT SUB\\";
        char* argv[] = {const_cast<char*>(DUPLO_BINARY), tail, nullptr};
        execve(DUPLO_BINARY, argv, envp.data());
        // Reached only if execve fails. _exit skips the destructors, so the child doesn't remove
        // the folders the parent still uses.
        _exit(9);
    }
    int status = 0;
    // The output and files are complete only once the child has ended.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(drives.child_output(), "Moving D:A.TXT --> SUB\\A.TXT ... Done\r\n");
    // The output file lies beside the drive folders, not in them, so it isn't listed here.
    EXPECT_EQ(drives.files(), (Files{{"c/sub/a.txt", "A"}}));
}

}  // namespace
