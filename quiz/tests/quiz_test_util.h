// Shared helpers of the quiz tests: the bank by question, key scripts that
// walk to a question, and a run of the whole program.
#pragma once

#include "quiz.h"

#include <console_testing>
#include <gtest/gtest.h>

#include <string>

namespace quiz_test {

inline std::string question_text(int q) {
    return std::string(quiz_bank_items()[static_cast<std::size_t>(1 + 6 * (q - 1))]);
}
inline std::string choice(int q, int i) {
    return std::string(quiz_bank_items()[static_cast<std::size_t>(2 + 6 * (q - 1) + i)]);
}
inline std::string answer(int q) { return std::string(quiz_bank_items()[static_cast<std::size_t>(6 + 6 * (q - 1))]); }
inline std::string wrong_answer(int q) { return answer(q) == "A" ? "B" : "A"; }

// Keys from the start prompt that answer questions 1 to q - 1 rightly and
// go on to question q.
inline std::string keys_to_question(int q) {
    std::string keys = "<Enter>";
    for (int i = 1; i < q; ++i) keys += answer(i) + "<Space>";
    return keys;
}

inline console::testing::RunResult run(const std::string& keys) {
    return console::testing::run_program(run_quizzard, {.keys = keys});
}

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

inline std::string at_column(int col, const std::string& text) {
    return rtrim(std::string(static_cast<std::size_t>(col - 1), ' ') + text);
}

// True when `length` cells of `row` from `col` all carry attribute `attr`.
inline ::testing::AssertionResult attrs_are(const console::Snapshot& s, int row, int col, int length, int attr) {
    for (int c = col; c < col + length; ++c) {
        if (s.attr_at(row, c) != attr)
            return ::testing::AssertionFailure()
                   << "row " << row << " col " << c << ": attribute " << s.attr_at(row, c) << ", expected " << attr;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace quiz_test
