// The page's typed text and the menu's entry lines.
#include "page_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

std::vector<std::string> drain(TypedText& typed) {
    std::vector<std::string> keys;
    while (auto k = typed.next(true)) keys.push_back(*k);
    return keys;
}

TEST(TypedText, GivesEveryCharacterAsTheProgramReads) {
    TypedText typed;
    typed.add("Go N!\n\xc3\xa9");
    // A key waits while the program's buffer holds one.
    EXPECT_FALSE(typed.next(false));
    EXPECT_EQ(drain(typed), (std::vector<std::string>{"G", "o", " ", "N", "!", "\r", "\x82"}));
    EXPECT_TRUE(typed.empty());
}

TEST(TypedText, KeepsLongTextWholeAndDropsWhatIsNoKey) {
    TypedText typed;
    std::string text;
    for (int i = 0; i < 200; ++i) text += static_cast<char>('a' + i % 26);
    typed.add(text);
    std::string got;
    for (const auto& k : drain(typed)) got += k;
    EXPECT_EQ(got, text);
    // A stray byte, a control character and a character with no code page 437 code are no keys.
    typed.add(
        "a\xff\x01\xe2\x82\xac"
        "b");
    EXPECT_EQ(drain(typed), (std::vector<std::string>{"a", "b"}));
    typed.add(std::string(TypedText::max_held + 10, 'x'));
    EXPECT_EQ(drain(typed).size(), TypedText::max_held);
}

TEST(EntryKeyOnRow, FindsTheEntryAMenuLineShows) {
    const std::pair<const char*, char> rows[] = {
        {"  b  scores    a quiz of nonsense", 'b'},
        {"i joker  the last", 'i'},
        {"  a to i  the entry of that letter", 0},  // help that names the keys
        {"  b  scores", 0},                         // a name and nothing it is
        {"  b  scores the quiz", 0},                // one blank: running text
        {"  j  nothing   not a key of the menu", 0},
        {"  bb  two letters   no key", 0},
        {"", 0},
        {"        ", 0},
    };
    for (const auto& [row, key] : rows) EXPECT_EQ(entry_key_on_row(row, "abcdefghi"), key) << row;
}

}  // namespace
}  // namespace console
