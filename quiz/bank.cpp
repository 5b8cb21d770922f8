// The embedded question bank. Long texts carry extra blanks so that the
// screen's fixed breaks (column 80 of a question, character 50 of a choice)
// fall between two words.
#include "quiz.h"

#include <array>

namespace {

// Holds the quiz as one flat, read-only list of texts, checks its shape at compile time and hands
// it out as a span. Item 0 is the question count in digits; each question then takes six items
// (text, four choices, answer letter), and six closing verdicts follow, from best to worst.
// Position alone gives an item its meaning, so one item too many or too few shifts all that
// follow. Literals with no comma between them join into one item: the question ending "answer to
// the" has 76 characters plus 4 blanks, so "next" starts the second row.
constexpr std::array<std::string_view, 127> bank = {
    "20",

    "How do you spell relief?",
    "R E L I F E",
    "R E L E E F",
    "R E L E I F",
    "No more ZORBLATT!",
    "D",

    "Is that your nose, or are you eating a banana?",
    "Your nose",
    "A banana",
    "Go fly a kite!",
    "#$%&*#$ #$#%% $$#$ *#$$!",
    "D",

    "What is the answer to this question?",
    "Choice A",
    "Choice B",
    "Choice C",
    "Choice D",
    "C",

    "What was the answer to the last question?",
    "Choice C",
    "Choice C",
    "Choice C",
    "I wasn't paying attention",
    "C",

    "How do you spell QUIZZARD?",
    "Q U I Z Z A R D",
    "K W I Z Z A R D",
    "Q U I S A R D",
    "Q U I Z Z A R D, but louder",
    "A",

    "[Question 6 not shown due to technical trouble. Please answer it anyway.]",
    "Yes",
    "No",
    "Only on Tuesdays",
    "Please insert question disk and press any key",
    "C",

    "How many questions are there in this quiz?",
    "19",
    "21",
    "20",
    "Far too many",
    "C",

    "Having come this far, how sure are you that you know the right answer to the"
    "    next one?",
    "Very sure",
    "Fairly sure",
    "What next one?",
    "I never know anything",
    "C",

    "This question is so long that it needs two rows of your screen, which is a"
    "      shame. Does it ask a thing?",
    "Yes",
    "No",
    "It just did",
    "Ask the next question",
    "B",

    "Which of these words is spelt correctly?",
    "Mispelled",
    "Misspeled",
    "Misspelled",
    "Mizpelt",
    "C",

    "What colour is the border of this screen?",
    "Light cyan",
    "Beige",
    "Tartan",
    "What border?",
    "A",

    "Which of these choices is the shortest?",
    "Not this one, either",
    "Me",
    "Not me",
    "Certainly not this one, which goes on and on and  on, and never gets far",
    "B",

    "Which of these choices is the right one?",
    "The right one",
    "The right one",
    "The right one",
    "The right one",
    "A",

    "How do you spell QUIZ backwards?",
    "Q U I Z",
    "Z I U Q",
    "B A C K W A R D S",
    "Q U I Z, facing the wall",
    "B",

    "This question has been checked by a panel of experts and found not to contain"
    "   a trick. Is it?",
    "Yes",
    "No",
    "I'm not falling for that",
    "The experts are a trick",
    "C",

    "Is this a test?",
    "Yes",
    "No",
    "This is only a test",
    "Please stand by",
    "A",

    "If the right answer to this question is D, which key must you press to say so?",
    "A",
    "The Any key",
    "Esc, then run",
    "D",
    "D",

    "How many characters long is this question, leaving out its final question mark?",
    "79",
    "78",
    "80",
    "One too many",
    "B",

    "What will the next question be about?",
    "Spelling",
    "Bananas",
    "Relief",
    "That would spoil the surprise",
    "D",

    "Was this quiz worth your time?",
    "Yes",
    "No",
    "I would rather not say, since my answer might be  anything but polite to a computer.",
    "I have no time left",
    "A",

    "Fantastic!  You must have a really sick mind.",
    "Excellent!  Congratulations on being on the verge of insanity.",
    "Good job!  Your level of weirdness is above average.",
    "Good job.  You showed an average level of peculiarity.",
    "Rather poor.  You don't show much of a talent for craziness.",
    "Sad performance.  You don't have the slightest trace of insanity.",
};

// Being constexpr, it lets the count text be checked while compiling. It expects digits only and
// tests for nothing else; an empty text gives 0.
constexpr int count_item(std::string_view s) {
    int n = 0;
    // For "20", n goes 0, 2, then 2 * 10 + 0 = 20.
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

// The program reads the count and then exactly that many questions: the
// table must hold them, and the bank's 32 slots must too.
static_assert(count_item(bank[0]) <= 32);
// With a count of 20 this is 1 + 120 + 6 = 127. The size is the declared one, so a new question
// needs three edits together: its six items ahead of the verdicts, the count "21" and the array
// size 133. Some questions also depend on the count, their neighbour or their own length, such as
// the one whose answer C is "20".
static_assert(bank.size() == 1 + 6 * static_cast<std::size_t>(count_item(bank[0])) + 6);

}  // namespace

// The span and the literals behind it have static storage, so the result stays valid for the whole
// run and the caller frees nothing.
std::span<const std::string_view> quiz_bank_items() { return bank; }
