// The title screen, the start prompt and the question screens.
#include "quiz_test_util.h"

using namespace quiz_test;

namespace {

constexpr int port_colour_select = 0x3D9;

TEST(QuizTitleScreen, BannerAndStartPromptOnly) {
    const auto r = run("");
    EXPECT_EQ(r.reason, console::ProgramStop::Reason::script_done);
    EXPECT_EQ(r.row(1), at_column(31, "ZORBLATT PRESENTS"));
    EXPECT_EQ(r.row(2), at_column(33, "QUIZZARD TEST"));
    EXPECT_TRUE(attrs_are(r.screen, 1, 1, 80, 0x70));
    EXPECT_TRUE(attrs_are(r.screen, 2, 1, 80, 0x70));
    EXPECT_EQ(r.row(22), at_column(18, "Press <ESC> to quit, any other key to begin."));
    EXPECT_TRUE(attrs_are(r.screen, 22, 18, 44, 0x0A));
    for (int row = 3; row <= 25; ++row) {
        if (row != 22) {
            EXPECT_EQ(r.row(row), "") << row;
        }
    }
    EXPECT_EQ(r.console->current_row(), 22);
    EXPECT_EQ(r.console->current_col(), 62);
    EXPECT_EQ(r.console->read_port(port_colour_select) & 15, 0);
    EXPECT_EQ(r.trace, (std::vector<std::string>{"start test", "exit 0"}));
}

TEST(QuizStartPrompt, EscLeavesWithBye) {
    const auto r = run("<Esc>");
    EXPECT_EQ(r.chained_to, "ZORBLATT");
    EXPECT_EQ(r.row(1), "Bye.");
    EXPECT_EQ(r.screen.attr_at(1, 1), 0x0A);
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(r.row(row), "") << row;
    EXPECT_EQ(r.trace, (std::vector<std::string>{"start test", "chain ZORBLATT", "exit 0"}));
}

TEST(QuizStartPrompt, AnyOtherKeyStartsTheQuestions) {
    for (const char* key : {"<Enter>", "<Space>", "x", "Y", "<F1>", "<Up>"}) {
        const auto r = run(key);
        EXPECT_EQ(r.chained_to, "") << key;
        EXPECT_EQ(r.row(2), at_column(34, "Question #  1")) << key;
    }
}

// Where each question's text stands: row 5 from its column, and for the
// long ones the rest from column 1 of row 6; the choices from row 9.
TEST(QuizQuestionScreen, QuestionTextPlaces) {
    struct Case {
        int q;
        int column;
        std::string second_row_start;  // empty: one row only
    };
    const Case cases[] = {
        {1, 28, ""}, {2, 17, ""}, {16, 33, ""}, {17, 1, ""}, {18, 1, ""},
        {8, 1, "next one?"}, {9, 1, "shame."}, {15, 1, "a trick."},
    };
    for (const auto& c : cases) {
        const auto r = run(keys_to_question(c.q));
        const std::string text = question_text(c.q);
        SCOPED_TRACE("question " + std::to_string(c.q));
        EXPECT_EQ(r.row(2), at_column(34, "Question #  " + std::to_string(c.q)));
        EXPECT_TRUE(attrs_are(r.screen, 2, 34, 14, 0x0B));
        EXPECT_EQ(r.row(5), at_column(c.column, text.substr(0, 80)));
        EXPECT_TRUE(attrs_are(r.screen, 5, c.column, std::min<int>(80, static_cast<int>(text.size())), 0x0E));
        if (c.second_row_start.empty()) {
            EXPECT_EQ(r.row(6), "");
        } else {
            EXPECT_EQ(r.row(6), text.substr(80));
            EXPECT_EQ(r.row(6).substr(0, c.second_row_start.size()), c.second_row_start);
        }
        EXPECT_EQ(r.row(7), "");
        EXPECT_EQ(r.row(8), "");
        EXPECT_EQ(r.row(9), at_column(24, "A. " + choice(c.q, 0)));
    }
}

// The rows of the four choices, their second rows and the Esc hint, and
// where the answer prompt and the cursor stand.
TEST(QuizQuestionScreen, ChoiceRowsAndHint) {
    struct Case {
        int q;
        std::array<int, 4> rows;
        int second_row;  // row of a long choice's rest, 0 for none
        int long_choice;
        int hint_row;
    };
    const Case cases[] = {
        {1, {9, 11, 13, 15}, 0, -1, 18},
        {8, {9, 11, 13, 15}, 0, -1, 18},
        {12, {9, 11, 13, 15}, 16, 3, 19},
        {20, {9, 11, 13, 16}, 14, 2, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("question " + std::to_string(c.q));
        const auto r = run(keys_to_question(c.q));
        for (int i = 0; i < 4; ++i) {
            const std::string text = choice(c.q, i);
            const int row = c.rows[static_cast<std::size_t>(i)];
            const std::string label = std::string(1, static_cast<char>('A' + i)) + ". ";
            EXPECT_EQ(r.row(row), at_column(24, label + text.substr(0, 50)));
            EXPECT_TRUE(attrs_are(r.screen, row, 24, 3 + std::min<int>(50, static_cast<int>(text.size())), 0x0A));
            if (i == c.long_choice) {
                EXPECT_EQ(r.row(c.second_row), at_column(27, text.substr(50)));
            }
        }
        EXPECT_EQ(r.row(c.hint_row), at_column(30, "Press <ESC> to quit."));
        EXPECT_TRUE(attrs_are(r.screen, c.hint_row, 30, 20, 0x0B));
        for (int row = c.hint_row + 1; row < 20; ++row) EXPECT_EQ(r.row(row), "") << row;
        EXPECT_EQ(r.row(20), at_column(27, "Press [A] [B] [C] [D]  < >"));
        EXPECT_TRUE(attrs_are(r.screen, 20, 27, 26, 0x0B));
        EXPECT_EQ(r.console->current_row(), 20);
        EXPECT_EQ(r.console->current_col(), 51);
    }
}

TEST(QuizQuestionScreen, QuestionTwentysLongChoice) {
    const auto r = run(keys_to_question(20));
    EXPECT_EQ(r.row(13), at_column(24, "C. I would rather not say, since my answer might be"));
    EXPECT_EQ(r.row(14), at_column(27, "anything but polite to a computer."));
    EXPECT_EQ(r.row(15), "");
    EXPECT_EQ(r.row(16), at_column(24, "D. I have no time left"));
    EXPECT_EQ(r.row(19), at_column(30, "Press <ESC> to quit."));
}

TEST(QuizQuestionScreen, BorderFollowsTheQuestionNumber) {
    for (int q = 1; q <= 20; ++q) {
        const auto r = run(keys_to_question(q));
        EXPECT_EQ(r.console->read_port(port_colour_select) & 15, q % 16) << "question " << q;
    }
}

// One break after character 50, the rest from column 27 of the next row;
// a rest longer than 54 characters runs on by the console's own wrap.
TEST(QuizChoiceBreak, FiftyCharactersStayOnOneRow) {
    struct Case {
        std::size_t length;
        std::string row9, row10, row11;
        int cursor_row;  // after the text and its line end
    };
    const std::string x50(50, 'x');
    const Case cases[] = {
        {49, at_column(27, std::string(49, 'x')), "", "", 10},
        {50, at_column(27, x50), "", "", 10},
        {51, at_column(27, x50), at_column(27, "y"), "", 11},
        {104, at_column(27, x50), at_column(27, std::string(54, 'y')), "", 11},
        {110, at_column(27, x50), at_column(27, std::string(54, 'y')), std::string(6, 'y'), 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        const std::string text = x50.substr(0, std::min<std::size_t>(50, c.length)) +
                                 std::string(c.length > 50 ? c.length - 50 : 0, 'y');
        const auto r = console::testing::run_program(
            [&](console::Console& con) {
                Quizzard quiz{con};
                con.locate(9, 27);
                quiz.print_choice_wrapped(text);
            },
            {});
        EXPECT_EQ(r.row(9), c.row9);
        EXPECT_EQ(r.row(10), c.row10);
        EXPECT_EQ(r.row(11), c.row11);
        EXPECT_EQ(r.console->current_row(), c.cursor_row);
        EXPECT_EQ(r.console->current_col(), 1);
    }
}

}  // namespace
