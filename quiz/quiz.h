// quizzard: the collection's joke multiple-choice test.
//
// A two-row title banner, then 20 nonsense questions asked in bank order,
// a fanfare or a buzz after each answer, the right answer highlighted, and
// at the end the counts and a mock rating of the user's weirdness. Every
// way out starts the menu program again.
#pragma once

#include <console>

#include <array>
#include <span>
#include <string>
#include <string_view>

// The embedded bank, item by item: the question count, then six items per
// question (text, choices A to D, answer letter), then the six ratings.
std::span<const std::string_view> quiz_bank_items();

// Column for a centred question text of `length` characters (length below 80).
int question_column(int length);

// A character above "Z" loses 32 from its code; anything else is unchanged.
std::string to_upper_key(std::string_view key);

// Rating slot 1 to 6 for a full pass with `wrong_count` wrong answers.
int rating_for_wrong(float wrong_count);

struct QuizQuestion {
    std::string question_text;
    std::array<std::string, 4> choices;  // A to D
    std::string answer_letter;
};

// The quiz's program-wide variables and its subroutines.
struct Quizzard {
    console::Console& con;

    float question_count = 0;
    std::array<QuizQuestion, 33> question_bank{};  // slots 1 to 32; slot 0 unused
    std::array<std::string, 7> rating_texts{};     // slots 1 to 6
    std::string last_key{};
    std::size_t read_position = 0;  // next item of the embedded bank

    float right_count = 0;
    float wrong_count = 0;
    float tried_count = 0;
    float rating_index = 0;

    void run();

    // Start-up, bank and question screen
    void show_title_screen();
    std::string_view read_item();
    void load_question_bank();
    void wait_quiz_key();
    void ask_to_begin();
    [[noreturn]] void quit_to_menu(std::string_view farewell);
    void draw_question_screen(int q);
    void print_choice_wrapped(std::string_view text);

    // Answers, scoring and results
    void run_quiz();
    std::string read_answer_key(int q);
    void play_right_fanfare();
    void show_correct_answer(int q);
    void highlight_choice(int q);
    void show_results();
    void ask_try_again();
};

void run_quizzard(console::Console& con);
