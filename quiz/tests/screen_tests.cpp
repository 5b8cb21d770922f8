// The title screen, the start prompt and the question screens.
#include "quiz_test_util.h"

using namespace quiz_test;

namespace {

constexpr int port_colour_select = 0x3D9;

// The screens' text is in the recorded runs of scenarios/quizzard; here
// their colours, the cursor and the border.

TEST(QuizTitleScreen, BannerAndStartPromptColoursCursorAndBorder) {
    const auto r = run("");
    EXPECT_EQ(r.reason, console::ProgramStop::Reason::script_done);
    EXPECT_TRUE(attrs_are(r.screen, 1, 1, 80, 0x70));
    EXPECT_TRUE(attrs_are(r.screen, 2, 1, 80, 0x70));
    EXPECT_TRUE(attrs_are(r.screen, 22, 18, 44, 0x0A));
    EXPECT_EQ(r.console->current_row(), 22);
    EXPECT_EQ(r.console->current_col(), 62);
    EXPECT_EQ(r.console->read_port(port_colour_select) & 15, 0);
}

TEST(QuizStartPrompt, AnyOtherKeyStartsTheQuestions) {
    for (const char* key : {"<Enter>", "<Space>", "x", "Y", "<F1>", "<Up>"}) {
        const auto r = run(key);
        EXPECT_EQ(r.chained_to, "") << key;
        EXPECT_EQ(r.row(2), at_column(34, "Question #  1")) << key;
    }
}

// Every question screen in the colours of its parts: from the first to the
// last character of a row, the number line and the two prompts light cyan,
// the question yellow, the choices (with their second rows) light green.
TEST(QuizQuestionScreen, EveryPartInItsColour) {
    for (int q = 1; q <= 20; ++q) {
        SCOPED_TRACE("question " + std::to_string(q));
        const auto r = run(keys_to_question(q));
        for (int row = 1; row <= 25; ++row) {
            const std::string text = r.row(row);
            if (text.empty()) continue;
            const int first = static_cast<int>(text.find_first_not_of(' ')) + 1;
            int attr = 0x0A;
            if (row == 2 || text.find("Press ") != std::string::npos) {
                attr = 0x0B;
            } else if (row < 9) {
                attr = 0x0E;
            }
            EXPECT_TRUE(attrs_are(r.screen, row, first, static_cast<int>(text.size()) - first + 1, attr));
        }
        EXPECT_EQ(r.console->current_row(), 20);
        EXPECT_EQ(r.console->current_col(), 51);
    }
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
        const std::string text =
            x50.substr(0, std::min<std::size_t>(50, c.length)) + std::string(c.length > 50 ? c.length - 50 : 0, 'y');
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
