// The embedded bank and the quiz's pure rules.
#include "quiz_test_util.h"

#include <algorithm>
#include <map>
#include <set>

using namespace quiz_test;

namespace {

// The size is one count item, 20 questions of six items and six ratings: 1 + 120 + 6 = 127. It is
// an ASSERT, so a bank of another size ends this test before `items[0]` is read.
TEST(QuizBank, HoldsTheCountTwentyQuestionsAndSixRatings) {
    const auto items = quiz_bank_items();
    ASSERT_EQ(items.size(), 127u);
    EXPECT_EQ(items[0], "20");
}

TEST(QuizBank, FirstThreeQuestionsAsGiven) {
    struct Case {
        int q;
        const char* text;
        std::array<const char*, 4> choices;
    };
    // Question q starts at item 1 + 6 * (q - 1), so question 3 has its text at item 13 and its
    // choices at 14 to 17. One item too many or too few ahead of them shifts the later lookups.
    const Case cases[] = {
        {1, "How do you spell relief?", {"R E L I F E", "R E L E E F", "R E L E I F", "No more ZORBLATT!"}},
        {2, "Is that your nose, or are you eating a banana?",
         {"Your nose", "A banana", "Go fly a kite!", "#$%&*#$ #$#%% $$#$ *#$$!"}},
        {3, "What is the answer to this question?", {"Choice A", "Choice B", "Choice C", "Choice D"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(question_text(c.q), c.text);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(choice(c.q, i), c.choices[static_cast<std::size_t>(i)]) << c.q << " " << i;
    }
}

TEST(QuizBank, AnswerLettersAndRatingsAsGiven) {
    // The letter at index q - 1 belongs to question q: question 4 reads index 3, "C". The
    // comparison is with a one-character string, so a lower-case letter or an added blank in the
    // bank fails.
    const std::string letters = "DDCCACCCBCABABCADBDA";
    for (int q = 1; q <= 20; ++q) EXPECT_EQ(answer(q), std::string(1, letters[static_cast<std::size_t>(q - 1)])) << q;

    const char* ratings[] = {
        "Fantastic!  You must have a really sick mind.",
        "Excellent!  Congratulations on being on the verge of insanity.",
        "Good job!  Your level of weirdness is above average.",
        "Good job.  You showed an average level of peculiarity.",
        "Rather poor.  You don't show much of a talent for craziness.",
        "Sad performance.  You don't have the slightest trace of insanity.",
    };
    // The ratings follow the count and the 120 question items, hence 121 to 126; index r here is
    // rating slot r + 1.
    for (std::size_t r = 0; r < 6; ++r) EXPECT_EQ(quiz_bank_items()[121 + r], ratings[r]);
}

TEST(QuizBank, NoItemHasLeadingOrTrailingBlanks) {
    for (std::string_view item : quiz_bank_items()) {
        // An ASSERT, because `front()` and `back()` have no defined result on an empty item.
        ASSERT_FALSE(item.empty());
        EXPECT_NE(item.front(), ' ') << item;
        EXPECT_NE(item.back(), ' ') << item;
    }
}

TEST(QuizBank, QuestionLengths) {
    // Questions 8, 9 and 15 are longer than an 80-column row and so outside the range of
    // `question_column`; 17 and 18 are the longest that still fit.
    const std::map<int, std::size_t> fixed = {{8, 89}, {9, 107}, {15, 95}, {17, 78}, {18, 79}};
    std::size_t shortest = 1000, longest = 0;
    for (int q = 1; q <= 20; ++q) {
        const std::size_t n = question_text(q).size();
        shortest = std::min(shortest, n);
        longest = std::max(longest, n);
        if (fixed.count(q)) {
            EXPECT_EQ(n, fixed.at(q)) << "question " << q;
        } else {
            EXPECT_GE(n, 15u) << "question " << q;
            EXPECT_LT(n, 78u) << "question " << q;
        }
    }
    // The loop only bounds the other lengths to 15 to 77; this shows that a question of exactly 15
    // characters exists.
    EXPECT_EQ(shortest, 15u);
    EXPECT_EQ(longest, 107u);
}

TEST(QuizBank, ChoiceLengths) {
    // The keys are the question number and the choice index from 0, so {12, 3} is choice D of
    // question 12. Both texts pass 50 characters and take a second row.
    const std::map<std::pair<int, int>, std::size_t> long_choices = {{{12, 3}, 72}, {{20, 2}, 84}};
    for (int q = 1; q <= 20; ++q) {
        for (int i = 0; i < 4; ++i) {
            const std::size_t n = choice(q, i).size();
            if (long_choices.count({q, i})) {
                EXPECT_EQ(n, long_choices.at({q, i})) << q << " " << i;
            } else {
                EXPECT_LE(n, 50u) << q << " " << i;
            }
        }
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
    // For question 8 the blanks checked are indexes 76 to 79 and the second row starts at index
    // 80. Where `second` is empty its comparison matches any text, and only the non-blank check
    // applies to that row's start.
    const Case cases[] = {
        {question_text(8), 80, 4, "next one?"},
        {question_text(9), 80, 2, ""},
        {question_text(15), 80, 2, ""},
        {choice(12, 3), 50, 2, ""},
        {choice(20, 2), 50, 2, "any"},
    };
    for (const auto& c : cases) {
        // A text no longer than `at` would have no second row, and the lookups below would reach
        // its end or beyond.
        ASSERT_GT(c.text.size(), c.at);
        EXPECT_EQ(c.text.substr(c.at - c.blanks, c.blanks), std::string(c.blanks, ' ')) << c.text;
        EXPECT_NE(c.text[c.at], ' ') << c.text;
        EXPECT_EQ(c.text.substr(c.at, c.second.size()), c.second) << c.text;
    }
    // Exactly four blanks in columns 77 to 80 of question 8, and two after
    // the 48th character of choice C of question 20.
    EXPECT_NE(question_text(8)[75], ' ');
    // Index 47 is the 48th character; as it is not blank, the blanks at 48 and 49 are exactly two.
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
    // The rule goes by code, not by letter: "{" is 123 and becomes 91, "[", while "[" itself
    // becomes 59, ";". "\xE0" has to count as 224, not as a negative char, to become 192. The zero
    // key is built with a length because a plain literal would end at it.
    const std::pair<std::string, std::string> cases[] = {
        {"a", "A"}, {"z", "Z"}, {"b", "B"}, {"A", "A"}, {"Z", "Z"}, {"{", "["},   {"~", "^"},
        {"[", ";"}, {"`", "@"}, {"1", "1"}, {" ", " "}, {"\x1b", "\x1b"}, {std::string(1, '\0'), std::string(1, '\0')},
        {"\xE0", "\xC0"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(to_upper_key(in), out) << static_cast<int>(static_cast<unsigned char>(in[0]));
}

}  // namespace
