// quizzard's program: start-up, question screens, answers, scoring, results.
#include "quiz.h"

#include <console_keys>

#include <algorithm>
#include <charconv>

namespace {

// Matches a raw last_key as well as the result of read_answer_key, because to_upper_key leaves
// codes up to "Z" (90) alone and Esc is 27.
const std::string ESC = console::keys::character(console::keys::esc);

}  // namespace

// (81 - L) div 2, so that the text stands centred; never left of column 1.
int question_column(int length) { return std::max(1, (81 - length) / 2); }

std::string to_upper_key(std::string_view key) {
    std::string out(key);
    for (char& ch : out) {
        // Plain char may be signed, and a byte such as 0xE0 would then compare below "Z"; as
        // unsigned it is 224 and becomes 0xC0.
        const auto code = static_cast<unsigned char>(ch);
        if (code > 'Z') ch = static_cast<char>(code - 32);
    }
    return out;
}

// The bounds are inclusive and tested in rising order, so the first match decides: 2 wrong gives
// 1, 3 gives 2, 12 gives 5, 13 gives 6.
int rating_for_wrong(float wrong_count) {
    if (wrong_count <= 2) return 1;
    if (wrong_count <= 4) return 2;
    if (wrong_count <= 6) return 3;
    if (wrong_count <= 9) return 4;
    if (wrong_count <= 12) return 5;
    return 6;
}

// ------------------------------------------------------------ start-up

void Quizzard::run() {
    con.set_screen_mode(console::TEXT);
    con.set_width(80);
    show_title_screen();
    load_question_bank();
    ask_to_begin();
    // Each pass ends in a new start prompt (and comes back here) or leaves
    // for the menu program.
    for (;;) run_quiz();
}

void Quizzard::show_title_screen() {
    con.clear_screen();
    con.set_colour(0, 7, 0);
    con.print_text(std::string(30, ' ') + "ZORBLATT PRESENTS" + std::string(33, ' ') + std::string(32, ' ') +
                       "QUIZZARD TEST" + std::string(35, ' '),
                   true);
    con.set_colour(10, 0);
}

std::string_view Quizzard::read_item() {
    const auto items = quiz_bank_items();
    // Past the end the position stays put and the item is empty, so a short bank leaves blank
    // texts instead of reading out of range.
    if (read_position >= items.size()) return {};
    return items[read_position++];
}

void Quizzard::load_question_bank() {
    read_position = 0;
    const std::string_view count = read_item();
    // Stays 0 when the count item holds no number; the question loop is then skipped and the
    // ratings are read next.
    int n = 0;
    std::from_chars(count.data(), count.data() + count.size(), n);
    question_count = static_cast<float>(std::clamp(n, 0, 32));
    // The reads must follow the bank's order, since read_item only moves forward. With a count of
    // 20 the questions take items 1 to 120 and the ratings 121 to 126.
    for (int q = 1; q <= n && q <= 32; ++q) {
        QuizQuestion& item = question_bank[static_cast<std::size_t>(q)];
        item.question_text = read_item();
        for (auto& choice : item.choices) choice = read_item();
        item.answer_letter = read_item();
    }
    for (std::size_t r = 1; r <= 6; ++r) rating_texts[r] = read_item();
}

void Quizzard::wait_quiz_key() { last_key = con.wait_key(); }

void Quizzard::ask_to_begin() {
    // Reset here because this prompt comes before every pass, the first and each repeat;
    // tried_count is set by run_quiz instead.
    right_count = 0;
    wrong_count = 0;
    rating_index = 0;
    con.locate(22, 18);
    con.print_text("Press <ESC> to quit, any other key to begin.");
    wait_quiz_key();
    if (last_key == ESC) quit_to_menu("Bye.");
}

void Quizzard::quit_to_menu(std::string_view farewell) {
    con.clear_screen();
    con.print_text(farewell, true);
    con.chain_program("ZORBLATT");
}

// ------------------------------------------------------------ question screen

void Quizzard::draw_question_screen(int q) {
    const QuizQuestion& item = question_bank[static_cast<std::size_t>(q)];
    con.set_colour(11, 0, q % 16);
    con.clear_screen();
    con.locate(2, 34);
    con.print_text("Question # ");
    con.print_number(static_cast<float>(q), true);

    const int length = static_cast<int>(item.question_text.size());
    // A text of 80 or more fills the row from column 1 and runs on to the next; a shorter one is
    // centred, so 24 characters start at column 28.
    if (length < 80) {
        con.locate(5, question_column(length));
    } else {
        con.locate(5, 1);
    }
    con.set_colour(14, 0);
    con.print_text(item.question_text, true);
    con.print_text("", true);

    // Row 8 then one line end: the choices start on row 9 whether the
    // question took one row or two.
    con.set_colour(10, 0);
    con.locate(8);
    con.print_text("", true);

    static constexpr std::array<const char*, 4> labels = {"A. ", "B. ", "C. ", "D. "};
    for (std::size_t i = 0; i < 4; ++i) {
        // Only the column is set; the row is wherever the previous choice ended. The
        // three-character label puts the text at column 27, where print_choice_wrapped and
        // highlight_choice also start.
        con.locate({}, 24);
        con.print_text(labels[i]);
        print_choice_wrapped(item.choices[i]);
        // The extra line end spaces one-row choices two rows apart, at 9, 11, 13 and 15, which
        // highlight_choice relies on.
        if (i < 3) con.print_text("", true);
    }

    con.print_text("", true);
    con.print_text("", true);
    con.set_colour(11, 0);
    con.locate({}, 30);
    con.print_text("Press <ESC> to quit.", true);
}

void Quizzard::print_choice_wrapped(std::string_view text) {
    if (text.size() <= 50) {
        con.print_text(text, true);
        return;
    }
    // One fixed break after character 50; the rest goes out whole.
    con.print_text(text.substr(0, 50), true);
    con.locate({}, 27);
    con.print_text(text.substr(50), true);
}

// ------------------------------------------------------------ answers

void Quizzard::run_quiz() {
    // Assumes a full pass; only Esc changes it. Esc at the answer prompt of question 5 gives 4,
    // Esc after answering it gives 5.
    tried_count = question_count;
    const int count = static_cast<int>(question_count);
    for (int q = 1; q <= count; ++q) {
        draw_question_screen(q);
        const std::string key = read_answer_key(q);
        if (key == ESC) {
            tried_count = static_cast<float>(q - 1);
            break;
        }
        if (key == question_bank[static_cast<std::size_t>(q)].answer_letter) {
            right_count += 1;
            play_right_fanfare();
            show_correct_answer(q);
        } else {
            wrong_count += 1;
            con.locate(21, 35);
            con.set_colour(0, 11);
            con.print_text("WRONG", true);
            con.set_colour(11, 0);
            con.sound_tone(130, 20);
            con.count_loop(2000);
            show_correct_answer(q);
        }
        // By now last_key holds the key from the continue prompt in show_correct_answer, not the
        // answer. Esc here after the last question still leaves tried_count equal to
        // question_count, so the pass is rated.
        if (last_key == ESC) {
            tried_count = static_cast<float>(q);
            break;
        }
    }
    show_results();
    ask_try_again();
}

std::string Quizzard::read_answer_key(int /*q*/) {
    for (;;) {
        // Redrawn on every try: the text ends with "<" at column 50, so the blank before ">" lands
        // on column 51 and wipes the previous echo.
        con.locate(20, 27);
        con.print_text("Press [A] [B] [C] [D]  <");
        con.print_text(" >", true);
        con.locate(20, 51);
        wait_quiz_key();
        const std::string key = to_upper_key(last_key);
        // Ctrl-L prints as a form feed and would wipe the question screen;
        // it is the one key not echoed.
        if (key != "\f") con.print_text(key);
        // The caller gets the capital, ready to compare with answer_letter, while last_key keeps
        // the key as typed.
        if (key == "A" || key == "B" || key == "C" || key == "D") return key;
        if (key == ESC) return key;
        // Any other key counts for nothing; the prompt blanks its echo.
    }
}

void Quizzard::play_right_fanfare() {
    for (int sweep = 1; sweep <= 6; ++sweep) {
        // 440 to 1000 in steps of 20 is 29 tones a sweep, 174 over the six sweeps.
        for (int hz = 440; hz <= 1000; hz += 20) con.sound_tone(static_cast<float>(hz), 0.1f);
    }
}

void Quizzard::show_correct_answer(int q) {
    con.set_colour(12, 0);
    con.locate(22, 28);
    con.print_text("The correct answer is: ");
    con.print_text(question_bank[static_cast<std::size_t>(q)].answer_letter, true);
    highlight_choice(q);
    con.set_colour(13, 0);
    con.locate(23, 18);
    con.print_text("Press <ESC> to quit, <Space Bar> to continue.");
    // The key is left in last_key for run_quiz, which checks it for Esc.
    wait_quiz_key();
}

void Quizzard::highlight_choice(int q) {
    const QuizQuestion& item = question_bank[static_cast<std::size_t>(q)];
    // The row follows from the letter alone: the rows of the choices when
    // no earlier choice takes two rows.
    static constexpr std::array<std::string_view, 4> letters = {"A", "B", "C", "D"};
    const auto found = std::find(letters.begin(), letters.end(), item.answer_letter);
    // A letter outside A to D has no row, so nothing is highlighted.
    if (found == letters.end()) return;
    const auto index = static_cast<std::size_t>(found - letters.begin());
    // Answer C has index 2 and so row 13. The text is then printed over the choice in one run,
    // without the break after character 50.
    con.locate(9 + 2 * static_cast<int>(index), 27);
    con.set_colour(0, 11);
    for (char ch : item.choices[index]) con.print_text(to_upper_key(std::string_view(&ch, 1)));
    con.set_colour(11, 0);
}

// ------------------------------------------------------------ results

void Quizzard::show_results() {
    // The third argument puts the border back to 0 after the question screens coloured it by
    // number.
    con.set_colour(13, 0, 0);
    con.clear_screen();
    con.print_text("", true);
    con.print_text("", true);
    con.locate({}, 27);
    con.print_text("You got");
    con.print_number(right_count);
    con.print_text("questions right", true);
    con.locate({}, 27);
    con.print_text("You got");
    con.print_number(wrong_count);
    con.print_text("questions wrong", true);
    // The counts stand on rows 3 and 4, so four line ends from row 5 bring the rating or the "only
    // tried" message to row 9.
    for (int i = 0; i < 4; ++i) con.print_text("", true);
    con.set_colour(15, 0);

    // 0 marks a pass that was cut short and selects the message below; it is never used as a slot
    // of rating_texts.
    rating_index = tried_count < question_count ? 0.0f : static_cast<float>(rating_for_wrong(wrong_count));
    if (rating_index > 0) {
        con.print_text(rating_texts[static_cast<std::size_t>(rating_index)], true);
    } else {
        con.print_text("         You only tried");
        con.print_number(tried_count);
        con.print_text("of the");
        con.print_number(question_count);
        con.print_text("questions in the Quizzard Test.", true);
        con.print_text("              I hope you come back later to try the entire quiz.", true);
    }
    con.count_loop(1000);
    // The try-again prompt follows the text above: row 14 after a one-row rating, row 15 after the
    // two-row message.
    for (int i = 0; i < 4; ++i) con.print_text("", true);
    con.set_colour(12, 0);
}

void Quizzard::ask_try_again() {
    for (;;) {
        // No row is given, so after any key but Y or N, Esc included, the prompt is printed again
        // over itself.
        con.locate({}, 25);
        con.print_text("Would you like to try again? ");
        wait_quiz_key();
        if (last_key == "Y" || last_key == "y") {
            // Does not clear the screen, so the start prompt appears below the results; Esc there
            // leaves for the menu instead of returning.
            ask_to_begin();
            return;  // on to a new pass
        }
        if (last_key == "N" || last_key == "n") quit_to_menu("Bye...");
    }
}

void run_quizzard(console::Console& con) {
    Quizzard quiz{con};
    quiz.run();
}
