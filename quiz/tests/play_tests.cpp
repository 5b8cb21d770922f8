// Answers, feedback, counting, results and the way out.
#include "quiz_test_util.h"

#include <algorithm>
#include <cctype>

using namespace quiz_test;

namespace {

// Black on background 11: the console keeps backgrounds to 0-7, so the
// cells show black on cyan.
constexpr int highlight = 0x30;

// Rating 1 to 6, as the bank holds it.
std::string rating(int n) { return std::string(quiz_bank_items()[static_cast<std::size_t>(120 + n)]); }

// A text as the quiz shows a choice: in capitals.
std::string shown(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The row of choice letter (A to D) on the question screen.
int choice_row(const std::string& letter) { return 9 + 2 * (letter[0] - 'A'); }

std::string counts_row(int n, const char* what) {
    return at_column(27, "You got " + std::to_string(n) + " questions " + what);
}

std::string tried_row(int n) {
    return "         You only tried " + std::to_string(n) + " of the 20 questions in the Quizzard Test.";
}

// The leading blanks belong to the printed text: the colour check in `EarlyStops` runs from column
// 1 over the whole length.
const std::string hope_row = "              I hope you come back later to try the entire quiz.";

// A whole pass: questions in `wrong` are answered wrongly, the rest rightly.
std::string keys_for_pass(int wrong) {
    // <Enter> passes the start prompt, then each question takes an answer and a <Space> for the
    // continue prompt. The wrong answers come first: with `wrong` 3, questions 1 to 3 are missed
    // and 4 to 20 are right. The last <Space> leads to the results.
    std::string keys = "<Enter>";
    for (int q = 1; q <= 20; ++q) keys += (q <= wrong ? wrong_answer(q) : answer(q)) + "<Space>";
    return keys;
}

std::vector<std::string> fanfare() {
    // One sweep from 440 to 1000 in steps of 20 has 29 tones, so six sweeps give 174, the number
    // `CountsAndRatings` uses for each right answer.
    std::vector<std::string> tones;
    for (int sweep = 0; sweep < 6; ++sweep) {
        for (int hz = 440; hz <= 1000; hz += 20) tones.push_back("tone " + std::to_string(hz) + " 0.1");
    }
    return tones;
}

std::vector<std::string> tones_of(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    // `rfind` from position 0 can match only at the start of a line. Other trace lines, such as
    // the chain to the menu, drop out and the tones keep their order.
    std::copy_if(trace.begin(), trace.end(), std::back_inserter(out),
                 [](const std::string& line) { return line.rfind("tone ", 0) == 0; });
    return out;
}

// Answering question 1, in either case: the echo shows the capital; a right
// answer brings the fanfare and no message, a wrong one "WRONG" and the buzz;
// both end at the correct-answer line, the highlight and the continue prompt.
TEST(QuizAnswer, EchoFeedbackAndHighlight) {
    struct Case {
        std::string key;
        std::string echo;
        bool right;
    };
    const std::string right = answer(1);
    std::vector<Case> cases = {
        {shown(right) == right ? std::string(1, static_cast<char>(right[0] + 32)) : right, right, true},
        {right, right, true}};
    for (const char* other : {"a", "B", "c", "D"})
        if (shown(other) != right) cases.push_back({other, shown(other), false});
    const std::string right_text = shown(choice(1, right[0] - 'A'));
    const int right_length = static_cast<int>(right_text.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto r = run("<Enter>" + c.key);
        EXPECT_EQ(r.row(20), at_column(27, "Press [A] [B] [C] [D]  <" + c.echo + ">"));
        if (c.right) {
            EXPECT_EQ(r.row(21), "");
            EXPECT_EQ(tones_of(r.trace), fanfare());
        } else {
            EXPECT_EQ(r.row(21), at_column(35, "WRONG"));
            EXPECT_TRUE(attrs_are(r.screen, 21, 35, 5, highlight));
            EXPECT_EQ(tones_of(r.trace), (std::vector<std::string>{"tone 130 20"}));
        }
        EXPECT_EQ(r.row(22), at_column(28, "The correct answer is: " + right));
        EXPECT_TRUE(attrs_are(r.screen, 22, 28, 24, 0x0C));
        const int row = choice_row(right);
        EXPECT_EQ(r.row(row), at_column(24, right + ". " + right_text));
        EXPECT_TRUE(attrs_are(r.screen, row, 24, 3, 0x0A));
        EXPECT_TRUE(attrs_are(r.screen, row, 27, right_length, highlight));
        EXPECT_EQ(r.screen.attr_at(row, 27 + right_length), 0x0B);  // cleared, never printed
        EXPECT_EQ(r.row(23), at_column(18, "Press <ESC> to quit, <Space Bar> to continue."));
        EXPECT_TRUE(attrs_are(r.screen, 23, 18, 45, 0x0D));
        EXPECT_EQ(r.console->current_row(), 23);
        EXPECT_EQ(r.console->current_col(), 63);
    }
}

// The right answer is a letter: identical texts under other letters are wrong.
TEST(QuizAnswer, OnlyTheLetterCounts) {
    struct Case {
        int q;
        const char* key;
    };
    // Questions 4 and 13 hold identical choices under other letters.
    const Case cases[] = {{4, "A"}, {4, "C"}, {13, "B"}, {13, "a"}, {2, "D"}, {12, "B"}, {20, "C"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.q) + c.key);
        const bool right = shown(c.key) == answer(c.q);
        const std::string highlighted = shown(choice(c.q, answer(c.q)[0] - 'A'));
        const auto r = run(keys_to_question(c.q) + c.key + "<snap:feedback><Esc>");
        const auto& s = r.snaps.at("feedback");
        const int length = static_cast<int>(highlighted.size());
        const int row = choice_row(answer(c.q));
        EXPECT_EQ(s.row(row).substr(26), highlighted);
        EXPECT_TRUE(attrs_are(s, row, 27, length, highlight));
        EXPECT_EQ(s.row(21), right ? "" : at_column(35, "WRONG"));
        EXPECT_EQ(r.row(3), counts_row(c.q - 1 + (right ? 1 : 0), "right"));
        EXPECT_EQ(r.row(4), counts_row(right ? 0 : 1, "wrong"));
    }
}

// Keys other than A to D and Esc are echoed, then the prompt is drawn again
// over the echo, and nothing is counted; the question stays on the screen
// (Ctrl-L too, which as a printed form feed would clear it).
TEST(QuizAnswer, OtherKeysRedrawThePromptAndCountNothing) {
    // "{" turns into "[" in `to_upper_key`, and "e" into "E", the first letter past the choices;
    // neither may pass as an answer.
    for (const char* key : {"x", "1", "<Space>", "<Enter>", "<Up>", "{", "<Tab>", "e", "<Ctrl-L>", "<Ctrl-K>"}) {
        SCOPED_TRACE(key);
        const auto r = run(std::string("<Enter>") + key + "<snap:after><Esc>");
        // Stops here if the script never reached the snapshot, since `at` would throw on a missing
        // name.
        ASSERT_EQ(r.snaps.count("after"), 1u);
        const auto& s = r.snaps.at("after");
        EXPECT_EQ(s.row(20), at_column(27, "Press [A] [B] [C] [D]  < >"));
        EXPECT_EQ(s.row(21), "");
        EXPECT_EQ(s.row(22), "");
        EXPECT_EQ(s.row(5), at_column(28, "How do you spell relief?"));
        // <Esc> after the ignored key leads to the results, where zero right, wrong and tried show
        // that the key was not counted.
        EXPECT_EQ(r.row(3), counts_row(0, "right"));
        EXPECT_EQ(r.row(4), counts_row(0, "wrong"));
        EXPECT_EQ(r.row(9), tried_row(0));
        EXPECT_TRUE(tones_of(r.trace).empty());
    }
}

// A whole pass: the counts and the rating at every boundary.
TEST(QuizResults, CountsAndRatings) {
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 1},  {3, 2},  {4, 2},  {5, 3},  {6, 3},
                                         {7, 4}, {9, 4}, {10, 5}, {12, 5}, {13, 6}, {19, 6}, {20, 6}};
    for (auto [wrong, wanted] : cases) {
        SCOPED_TRACE("wrong " + std::to_string(wrong));
        const auto r = run(keys_for_pass(wrong));
        EXPECT_EQ(r.row(3), counts_row(20 - wrong, "right"));
        EXPECT_EQ(r.row(4), counts_row(wrong, "wrong"));
        EXPECT_TRUE(attrs_are(r.screen, 3, 27, 25, 0x0D));
        for (int row : {1, 2, 5, 6, 7, 8, 10, 11, 12, 13}) EXPECT_EQ(r.row(row), "") << row;
        EXPECT_EQ(r.row(9), rating(wanted));
        EXPECT_TRUE(attrs_are(r.screen, 9, 1, static_cast<int>(rating(wanted).size()), 0x0F));
        EXPECT_EQ(r.row(14), at_column(25, "Would you like to try again?"));
        EXPECT_TRUE(attrs_are(r.screen, 14, 25, 29, 0x0C));
        EXPECT_EQ(r.console->current_row(), 14);
        EXPECT_EQ(r.console->current_col(), 54);
        EXPECT_EQ(r.console->read_port(0x3D9) & 15, 0);
        const auto tones = tones_of(r.trace);
        EXPECT_EQ(std::count(tones.begin(), tones.end(), "tone 130 20"), wrong);
        EXPECT_EQ(tones.size(), static_cast<std::size_t>(wrong + 174 * (20 - wrong)));
    }
}

// Esc during a pass: at the answer prompt the question is not tried, at the
// continue prompt it is; with all 20 tried the normal rating shows.
TEST(QuizResults, EarlyStops) {
    struct Case {
        std::string keys;
        int right, wrong;
        int tried;  // 20: rated
    };
    const Case cases[] = {
        {"<Enter><Esc>", 0, 0, 0},
        {keys_to_question(20) + "<Esc>", 19, 0, 19},
        {keys_to_question(5) + wrong_answer(5) + "<Esc>", 4, 1, 5},
        {keys_to_question(20) + answer(20) + "<Esc>", 20, 0, 20},
        {keys_to_question(20) + wrong_answer(20) + "<Esc>", 19, 1, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto r = run(c.keys);
        EXPECT_EQ(r.row(3), counts_row(c.right, "right"));
        EXPECT_EQ(r.row(4), counts_row(c.wrong, "wrong"));
        if (c.tried < 20) {
            EXPECT_EQ(r.row(9), tried_row(c.tried));
            EXPECT_EQ(r.row(10), hope_row);
            EXPECT_TRUE(attrs_are(r.screen, 10, 1, static_cast<int>(hope_row.size()), 0x0F));
            EXPECT_EQ(r.row(14), "");
            EXPECT_EQ(r.row(15), at_column(25, "Would you like to try again?"));
        } else {
            EXPECT_EQ(r.row(9), rating(1));
            EXPECT_EQ(r.row(10), "");
            EXPECT_EQ(r.row(14), at_column(25, "Would you like to try again?"));
        }
    }
}

TEST(QuizTryAgain, OnlyYAndNDoAnything) {
    // The first <Esc> ends the pass; the second comes at the try-again prompt, where it is ignored
    // like the other keys instead of leaving the quiz.
    const auto r = run("<Enter><Esc>x<Esc><Enter>1<snap:after>");
    const auto& s = r.snaps.at("after");
    EXPECT_EQ(s.row(15), at_column(25, "Would you like to try again?"));
    EXPECT_EQ(s.row(16), "");
    EXPECT_EQ(s.row(9), tried_row(0));
    // An empty name means the program has not chained to the menu and is still waiting.
    EXPECT_EQ(r.chained_to, "");
}

TEST(QuizTryAgain, YesShowsTheStartPromptOverTheResultsAndCountsAfresh) {
    for (const char* yes : {"Y", "y"}) {
        SCOPED_TRACE(yes);
        const auto r = run(keys_for_pass(3) + yes + "<snap:start><Enter><Esc>");
        const auto& s = r.snaps.at("start");
        EXPECT_EQ(s.row(3), counts_row(17, "right"));
        EXPECT_EQ(s.row(9), rating(2));
        EXPECT_EQ(s.row(14), at_column(25, "Would you like to try again?"));
        EXPECT_EQ(s.row(22), at_column(18, "Press <ESC> to quit, any other key to begin."));
        EXPECT_TRUE(attrs_are(s, 22, 18, 44, 0x0C));
        // The next pass starts from 0.
        EXPECT_EQ(r.row(3), counts_row(0, "right"));
        EXPECT_EQ(r.row(4), counts_row(0, "wrong"));
        EXPECT_EQ(r.row(9), tried_row(0));
    }
    // A second pass counts only its own answers.
    const auto r = run(keys_for_pass(5) + "y" + keys_for_pass(13));
    EXPECT_EQ(r.row(3), counts_row(7, "right"));
    EXPECT_EQ(r.row(4), counts_row(13, "wrong"));
    EXPECT_EQ(r.row(9), rating(6));
}

TEST(QuizLeaving, ByeAtEveryWayOut) {
    struct Case {
        std::string keys;
        const char* farewell;
        int attr;
    };
    // The farewell tells the way out: "Bye." from the start prompt, "Bye..." from N at the
    // try-again prompt. The colour is that of the prompt before it, so <Esc> at a start prompt
    // reached through Y gives "Bye." in light red. The "x?" before N is ignored.
    const Case cases[] = {
        {"<Esc>", "Bye.", 0x0A},
        {"<Enter><Esc>n", "Bye...", 0x0C},
        {"<Enter><Esc>N", "Bye...", 0x0C},
        {keys_for_pass(0) + "x?N", "Bye...", 0x0C},
        {"<Enter><Esc>Y<Esc>", "Bye.", 0x0C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto r = run(c.keys);
        EXPECT_EQ(r.reason, console::ProgramStop::Reason::chained);
        EXPECT_EQ(r.chained_to, "ZORBLATT");
        EXPECT_EQ(r.row(1), c.farewell);
        EXPECT_EQ(r.screen.attr_at(1, 1), c.attr);
        // The rest of the screen must be empty, so nothing of the questions or results is left
        // under the farewell.
        for (int row = 2; row <= 25; ++row) EXPECT_EQ(r.row(row), "") << row;
        EXPECT_EQ(r.console->current_row(), 2);
        // The chain is the last trace line but one, so no tone or other step comes between it and
        // the closing line.
        EXPECT_EQ(r.trace.end()[-2], "chain ZORBLATT");
    }
}

}  // namespace
