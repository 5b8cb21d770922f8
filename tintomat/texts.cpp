// The tester's fixed texts: colour names and the two instruction pages.
#include "tintomat.h"

namespace tintomat {

// Eight names a row, in the order of the colour numbers.
// clang-format off
const std::array<std::string_view, 32> colour_name_list = {
    // 40 columns
    "black", "blue", "green", "cyan", "red", "magenta", "brown", "white",
    "gray", "lt blue", "lt green", "lt cyan", "lt red", "lt magenta", "yellow", "brt white",
    // 80 columns
    "black", "blue", "green", "cyan", "red", "magenta", "brown", "white",
    "gray", "light blue", "light green", "light cyan", "lt red", "light magenta", "yellow",
    "bright white",
};
// clang-format on

const std::array<std::string_view, 21> instruction_page_1 = {
    "  This utility is designed to let you check the colors on your monitor and",
    "to find out which foreground and background combinations can be read and which",
    "can merely be admired.  It will not fix your monitor, your eyesight or your",
    "taste, but it will show you all three in a most convincing way.",
    "",
    "  The next screen shows a chart of the 16 text colors in two columns, each of",
    "them beside a swatch of itself, together with the names we gave them and the",
    "numbers IBM has assigned to them.  In the center of the screen is a \"Color\"",
    "bar in the combination you have selected, which is the whole point.  Above it",
    "stands the attribute byte in hexadecimal, for those who think in hexadecimal,",
    "and below it the list of keys, for those who do not remember them.  The keys",
    "do what follows, and nothing else, however hard they are pressed:",
    "    F1 will clear the typing area.",
    "    F2 resets the typing area to the currently selected foreground-background ",
    "           color combination.",
    "    F3 increments the foreground color while Alt-F3 decrements it.",
    "    F4 increments the background color while Alt-F4 decrements it.",
    "    F5 toggles the blink function on and off, which makes the foreground",
    "           color blink.",
    "    F10 exits back to this screen.",
    " Enter RETURN to proceed to the hueglimmero or any key to continue",
};

// Array order is screen order: show_instructions prints two empty lines and then each text with a
// line break, so the first lands on row 3. The sixth text is 90 characters long and takes two rows
// at 80 columns, which puts the seventh on row 10 and the tenth on row 13. Added texts must end
// above row 21, where the cursor goes for the width question. An empty text makes a blank row. The
// array size is fixed at ten: more texts do not compile, and fewer leave empty ones at the end
// that still print.
const std::array<std::string_view, 10> instruction_page_2 = {
    "  The typing area below the line is used to try different color combinations ",
    "on real text.  Whatever you type appears in the colors selected at the moment",
    "you type it, so old text keeps its old colors until F2 repaints it, which makes",
    "for a fine mess if you change colors often enough.  The arrow keys move the",
    "cursor around the typing area and beep at its edges to make sure you noticed.",
    "Ctrl with Left or Right jumps a word.  Backspace deletes to the left; Del where it stands.",
    "The Ins key will insert a space in the text at the cursor.",
    "",
    "  The graphics characters of the PC are typed by holding down Alt and typing",
    "their number on the numeric keypad.  They too come in every color you can bear.",
};

}  // namespace tintomat
