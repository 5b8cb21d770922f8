// The key-script notation.
#include "keyscript.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

using console::parse_key_script;
using console::ScriptItem;

namespace {
// An extended key is two bytes, NUL and then its code. The NUL needs the count constructor,
// because a plain "\0" literal would give an empty string.
std::string ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }
std::string chr(int code) { return std::string(1, static_cast<char>(code)); }
}  // namespace

TEST(KeyScript, EveryNotation) {
    struct Case {
        const char* token;
        std::string key;
    };
    // Function keys count up from a base for each modifier: F1 is 59, so F10 is 68; Alt-F3 is 106
    // and Alt-F4 107. Alt with a number gives the character of that code, so <Alt-7> is one byte
    // and not an extended key, while <Alt-x> is extended. In <Alt--> the second hyphen is the key
    // itself. Characters beyond ASCII become one byte of the PC character set: é takes two bytes
    // in the script but arrives as 130.
    const Case cases[] = {
        {"<Esc>", chr(27)},
        {"<Enter>", chr(13)},
        {"<Tab>", chr(9)},
        {"<Backspace>", chr(8)},
        {"<Space>", chr(32)},
        {"<Up>", ext(72)},
        {"<Down>", ext(80)},
        {"<Left>", ext(75)},
        {"<Right>", ext(77)},
        {"<Home>", ext(71)},
        {"<End>", ext(79)},
        {"<PgUp>", ext(73)},
        {"<PgDn>", ext(81)},
        {"<Ins>", ext(82)},
        {"<Del>", ext(83)},
        {"<F1>", ext(59)},
        {"<F10>", ext(68)},
        {"<Shift-F1>", ext(84)},
        {"<Ctrl-F2>", ext(95)},
        {"<Alt-F3>", ext(106)},
        {"<Alt-F4>", ext(107)},
        {"<Alt-=>", ext(131)},
        {"<Alt-->", ext(130)},
        {"<Ctrl-Home>", ext(119)},
        {"<Ctrl-Left>", ext(115)},
        {"<Ctrl-Right>", ext(116)},
        {"<Ctrl-C>", chr(3)},
        {"<Ctrl-c>", chr(3)},
        {"<Alt-x>", ext(45)},
        {"<Shift-a>", "A"},
        {"<Alt-200>", chr(200)},
        {"<Alt-7>", chr(7)},
        {"<lt>", "<"},
        {"<Shift-Tab>", ext(15)},
        {"<esc>", chr(27)},
        {"a", "a"},
        {">", ">"},
        {"é", chr(130)},
        {"░", chr(176)},
    };
    for (const auto& c : cases) {
        auto p = parse_key_script(c.token);
        ASSERT_FALSE(p.error) << c.token << ": " << p.error->message;
        // Stops here if the token gave no item or several, since the lines below read item 0.
        ASSERT_EQ(p.items.size(), 1u) << c.token;
        EXPECT_EQ(p.items[0].kind, ScriptItem::Kind::key) << c.token;
        EXPECT_EQ(p.items[0].text, c.key) << c.token;
    }
}

TEST(KeyScript, WaitsSnapsLineBreaksAndOffsets) {
    // Line breaks, with or without a carriage return, give no items, so five remain. They still
    // count in the byte offsets: the wait takes 3 to 12, the snap 13 to 25 and the break 26 and
    // 27, which puts <Enter> at 28.
    auto p = parse_key_script("ab\n<wait:250><snap:menu-1>\r\n<Enter>");
    ASSERT_FALSE(p.error);
    ASSERT_EQ(p.items.size(), 5u);
    EXPECT_EQ(p.items[2].kind, ScriptItem::Kind::wait);
    EXPECT_EQ(p.items[2].wait_ms, 250);
    EXPECT_EQ(p.items[3].kind, ScriptItem::Kind::snap);
    EXPECT_EQ(p.items[3].text, "menu-1");
    EXPECT_EQ(p.items[4].text, chr(13));
    EXPECT_EQ(p.items[1].offset, 1u);
    EXPECT_EQ(p.items[2].offset, 3u);
    EXPECT_EQ(p.items[4].offset, 28u);
}

TEST(KeyScript, WaitsUpToADay) {
    // A day is 24 * 60 * 60 * 1000 = 86400000 ms and is itself allowed. Zero, fractions and
    // exponents are accepted too.
    for (const char* script : {"<wait:0>", "<wait:86400000>", "<wait:1e3>", "<wait:0.25>"}) {
        auto p = parse_key_script(script);
        ASSERT_FALSE(p.error) << script;
        EXPECT_EQ(p.items[0].kind, ScriptItem::Kind::wait);
    }
}

// One long line: every token is found and an error at its end still names
// its true column.
TEST(KeyScript, ALongLineKeepsItsColumns) {
    std::string script;
    // Each round adds 14 bytes and three items, so the line is 700000 bytes long, still below the
    // size limit for script files.
    for (int i = 0; i < 50000; ++i) script += "a<Esc><wait:1>";
    const auto good = parse_key_script(script);
    ASSERT_FALSE(good.error);
    EXPECT_EQ(good.items.size(), 150000u);
    // The last token, <wait:1>, is 8 bytes long.
    EXPECT_EQ(good.items.back().offset, script.size() - 8);
    const auto bad = parse_key_script(script + "<Esc");
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->line, 1);
    // Columns count from 1, so an unclosed token right after 700000 bytes is at column 700001.
    EXPECT_EQ(bad.error->column, static_cast<int>(script.size()) + 1);
}

TEST(KeyScript, RefusesMalformedTokensNamingLineAndColumn) {
    struct Case {
        const char* script;
        int line, column;
    };
    // The place named is where the faulty token starts, not the character that spoils it: <F13>
    // after "ab" is column 3, and lines count from 1 as well. A token may not run across a line
    // break. The byte FFh is not valid UTF-8, and the euro sign is valid but has no place in the
    // PC character set.
    const Case cases[] = {
        {"<Bogus>", 1, 1},
        {"ab<F13>", 1, 3},
        {"x\ny<wait:>", 2, 2},
        {"<wait:-5>", 1, 1},
        {"<snap:a b>", 1, 1},
        {"<snap:>", 1, 1},
        {"abc<Esc", 1, 4},
        {"<>", 1, 1},
        {"\n\n  <Alt-1000>", 3, 3},
        {"<Ctrl-=>", 1, 1},
        {"<Shift->", 1, 1},
        {"x\xff", 1, 2},
        {"<Enter\n>", 1, 1},
        {"\u20AC", 1, 1},
        // Waits: not a number, endless, or longer than a day.
        {"<wait:nan>", 1, 1},
        {"a<wait:inf>", 1, 2},
        {"<wait:-INFINITY>", 1, 1},
        {"<wait:86400000.5>", 1, 1},
        {"<wait:999999999999>", 1, 1},
        {"<wait:1e400>", 1, 1},
    };
    for (const auto& c : cases) {
        auto p = parse_key_script(c.script);
        ASSERT_TRUE(p.error) << c.script;
        EXPECT_EQ(p.error->line, c.line) << c.script;
        EXPECT_EQ(p.error->column, c.column) << c.script;
        // An error leaves no items, not even the good ones before it, so half a script can never
        // be played.
        EXPECT_TRUE(p.items.empty());
    }
    // A key name of the file is quoted with its control bytes escaped.
    EXPECT_EQ(parse_key_script("<\x1b[2J>").error->message, "unknown key <\\x1b[2J>");
}

// A script file is read up to its limit: what is longer, endless or no file
// at all is refused with the path and the reason.
TEST(KeyScriptFile, RefusesWhatCannotBeAScript) {
    test_support::TempFolder dir("keyscript");
    // The limit itself is still accepted and one byte more is refused, so these two files pin down
    // the exact boundary.
    dir.write("limit.txt", std::string(console::max_script_bytes, 'a'));
    dir.write("over.txt", std::string(console::max_script_bytes + 1, 'a'));
    std::filesystem::create_directory(dir / "folder");
    // /dev/zero never ends, so the reader has to stop by counting what it has read. A folder and a
    // missing file are told apart by the system's own error text.
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {"/dev/zero", "key script /dev/zero is longer than 1048576 bytes"},
        {(dir / "over.txt").string(), "key script " + (dir / "over.txt").string() + " is longer than 1048576 bytes"},
        {(dir / "folder").string(), "cannot read the key script " + (dir / "folder").string() + ": Is a directory"},
        {(dir / "none.txt").string(),
         "cannot read the key script " + (dir / "none.txt").string() + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        // The result is either a message or a ScriptFile, so the type held tells failure from
        // success.
        const auto read = console::read_key_script(c.path);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.path;
        EXPECT_EQ(std::get<std::string>(read), c.message);
    }
    const auto limit = console::read_key_script((dir / "limit.txt").string());
    ASSERT_TRUE(std::holds_alternative<console::ScriptFile>(limit));
    EXPECT_EQ(std::get<console::ScriptFile>(limit).size, console::max_script_bytes);
}
