// The embedded bank and the quiz's pure rules.
#include "quiz_test_util.h"
#include "recorded_log.h"

#include <algorithm>
#include <map>
#include <set>

using namespace quiz_test;

namespace {

// The shape of the bank: the count, then twenty questions of six items
// each ending in the answer letter, then the six ratings.
TEST(QuizBank, HoldsTheCountTwentyQuestionsAndSixRatings) {
    const auto items = quiz_bank_items();
    ASSERT_EQ(items.size(), 127u);
    EXPECT_EQ(items[0], "20");
    for (int q = 1; q <= 20; ++q)
        EXPECT_TRUE(answer(q) == "A" || answer(q) == "B" || answer(q) == "C" || answer(q) == "D") << q;
}

// Every item of the bank, as recorded (scripts/rerecord
// quiz/tests/recorded/bank.log after a deliberate change); the screens of
// every question are the recorded runs' too (scenarios/quizzard).
TEST(QuizBank, ItemsAsRecorded) {
    std::vector<std::string> log = {"count " + std::string(quiz_bank_items()[0])};
    const char* const parts[] = {"text", "A", "B", "C", "D", "answer"};
    for (int q = 1; q <= 20; ++q)
        for (int i = 0; i < 6; ++i)
            log.push_back("q" + std::to_string(q) + " " + parts[i] + ": " +
                          std::string(quiz_bank_items()[static_cast<std::size_t>(1 + 6 * (q - 1) + i)]));
    for (int r = 1; r <= 6; ++r)
        log.push_back("rating " + std::to_string(r) + ": " +
                      std::string(quiz_bank_items()[static_cast<std::size_t>(120 + r)]));
    EXPECT_TRUE(test_support::matches_recording(log, ZORBLATT_RECORDED "/bank.log"));
}

TEST(QuizBank, NoItemHasLeadingOrTrailingBlanks) {
    for (std::string_view item : quiz_bank_items()) {
        // An ASSERT, because `front()` and `back()` have no defined result on an empty item.
        ASSERT_FALSE(item.empty());
        EXPECT_NE(item.front(), ' ') << item;
        EXPECT_NE(item.back(), ' ') << item;
    }
}

// Each long text breaks at a fixed place; its blanks put the break between
// two words: blanks just before the break, a word right after it.
TEST(QuizBank, FixedBreaksFallBetweenWords) {
    struct Case {
        std::string text;
        std::size_t at;      // characters on the first row
        std::size_t blanks;  // blanks right before the break (at least)
        std::string second;  // how the second row begins
    };
    const Case cases[] = {
        {question_text(8), 80, 4, "next one?"}, {question_text(9), 80, 2, ""},
        {question_text(15), 80, 2, ""},         {choice(12, 3), 50, 2, ""},
        {choice(20, 2), 50, 2, "any"},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.text.size(), c.at);
        EXPECT_EQ(c.text.substr(c.at - c.blanks, c.blanks), std::string(c.blanks, ' ')) << c.text;
        EXPECT_NE(c.text[c.at], ' ') << c.text;
        EXPECT_EQ(c.text.substr(c.at, c.second.size()), c.second) << c.text;
    }
    // Exactly four blanks in columns 77 to 80 of question 8, and two after
    // the 48th character of choice C of question 20.
    EXPECT_NE(question_text(8)[75], ' ');
    EXPECT_NE(choice(20, 2)[47], ' ');
}

// The highlight row follows from the letter alone and prints the right
// choice in one run: the right choice and those before it take one row.
TEST(QuizBank, RightChoiceAndThoseBeforeItFitOneRow) {
    for (int q = 1; q <= 20; ++q) {
        // The letter becomes an index from 0 to 3. Question 20 has answer A, so only index 0 is
        // checked and its 84-character choice C does not matter.
        const int right = answer(q)[0] - 'A';
        for (int i = 0; i <= right; ++i) EXPECT_LE(choice(q, i).size(), 50u) << q << " " << i;
    }
}

TEST(QuizBank, IdenticalChoices) {
    // Item 2 + 6 * 3 = 20 is choice A of question 4, and the range ends just after choice D. Three
    // equal texts mean that the letter, not the text, has to decide.
    EXPECT_EQ(std::count_if(&quiz_bank_items()[2 + 6 * 3], &quiz_bank_items()[2 + 6 * 3] + 4,
                            [](std::string_view c) { return c == "Choice C"; }),
              3);
    EXPECT_EQ(answer(4), "C");
    const std::set<std::string> q13 = {choice(13, 0), choice(13, 1), choice(13, 2), choice(13, 3)};
    EXPECT_EQ(q13.size(), 1u);
    EXPECT_EQ(answer(13), "A");
}

TEST(QuizRules, QuestionColumn) {
    // The expected columns equal (81 - length) / 2 in whole numbers: 24 gives 28, 15 gives 33, and
    // 79 gives 1, where rounding down (80 - 79) / 2 would give the invalid column 0.
    const std::pair<int, int> cases[] = {{24, 28}, {46, 17}, {78, 1}, {79, 1}, {1, 40}, {15, 33}, {36, 22}};
    for (auto [length, column] : cases) EXPECT_EQ(question_column(length), column) << length;
}

TEST(QuizRules, ToUpperKey) {
    const std::pair<std::string, std::string> cases[] = {
        {"a", "A"},
        {"z", "Z"},
        {"b", "B"},
        {"A", "A"},
        {"Z", "Z"},
        {"{", "["},
        {"~", "^"},
        {"[", ";"},
        {"`", "@"},
        {"1", "1"},
        {" ", " "},
        {"\x1b", "\x1b"},
        {std::string(1, '\0'), std::string(1, '\0')},
        {"\xE0", "\xC0"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(to_upper_key(in), out) << static_cast<int>(static_cast<unsigned char>(in[0]));
}

}  // namespace
