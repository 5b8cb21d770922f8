/*
 * Plays the game as two nested loops: the outer one resets the state and shows the title and cave,
 * the inner one reads a line, upper-cases it, turns it into a rule number and prints that rule's
 * answer. The matching helpers keep no state; what a game remembers sits in the Glittrix object,
 * chiefly whether the treasure was taken. That flag steers the cave description, the inventory and
 * the closing score. Control leaves the loops through the question after the closing screen, which
 * either returns for a new game or chains to another program.
 */
#include "adventure.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Compared whole, so punctuation and blanks count: "GO WEST,YOUNG MAN" without the blank after the
// comma matches nothing here and falls through to rule 4.
constexpr std::array leave_words = {"W"sv, "GO W"sv, "GO WEST"sv, "WEST"sv, "GO WEST, YOUNG MAN"sv};
constexpr std::array take_words = {"GET TREASURE"sv, "TAKE TREASURE"sv, "PICK UP TREASURE"sv};
constexpr std::array blocked_words = {"N"sv, "E"sv, "U"sv, "D"sv, "IN"sv, "OUT"sv};

// N is deduced from the list passed in, which lets lists of different lengths share this one
// function.
template <std::size_t N>
bool is_one_of(std::string_view command, const std::array<std::string_view, N>& words) {
    for (const std::string_view w : words)
        if (command == w) return true;
    return false;
}

}  // namespace

std::string upper_cased(std::string_view command_line) {
    std::string out(command_line);
    // The explicit range leaves accented and other high bytes alone whatever the locale; 'a' is 97
    // and becomes 65, 'A'.
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return out;
}

// The order of the tests matters: "GO WEST" also starts with "GO", so the leave list has to be
// tried before rule 4 or the player could not leave with it.
int command_rule(std::string_view command) {
    if (is_one_of(command, leave_words)) return 1;
    if (is_one_of(command, take_words)) return 2;
    if (is_one_of(command, blocked_words)) return 3;
    // Only the first two characters are looked at, so "GOLD" and "GOTO" get rule 4 as well, while
    // a lone "G" ends as rule 9.
    if (command.size() > 1 && command.substr(0, 2) == "GO") return 4;
    if (command == "INV" || command == "INVENTORY") return 5;
    if (command == "LOOK") return 6;
    if (command == "HELP") return 7;
    if (command == "QUIT") return 8;
    return 9;
}

void Glittrix::run() {
    for (;;) {
        // Start of a game: every value back to its first state.
        con.set_screen_mode(console::GRAPHICS_HIGH);
        show_adventure_title();
        con.clear_screen();
        // The same object serves every game, so the flag must be cleared here, before
        // describe_cave reads it to list the visible objects.
        treasure_taken = 0;
        command_line.clear();
        command.clear();
        con.print_text("", true);
        describe_cave();

        // The command loop; only rule 1 leaves it.
        for (;;) {
            con.print_text("", true);
            read_command();
            con.print_text("", true);
            // Must follow read_command: command_rule sees only the upper-cased copy, which would
            // otherwise still hold the previous command.
            upper_case_command();
            const int rule = command_rule(command);
            // Handled outside the switch because a break in there would end only the switch, not
            // the command loop.
            if (rule == 1) {
                leave_cave();  // comes back only when another game is wanted
                break;
            }
            switch (rule) {
                case 2:
                    treasure_taken = 1;
                    con.print_text("OK.", true);
                    break;
                case 3: con.print_text("You can't go that way.", true); break;
                case 4: con.print_text("Go where?", true); break;
                case 5:
                    con.print_text("You are carrying:", true);
                    con.print_text(treasure_taken != 0 ? "Treasure" : "Nothing.", true);
                    break;
                case 6: describe_cave(); break;
                case 7: con.print_text("I think you're beyond help.", true); break;
                case 8:
                    // 84 characters: the wrap at column 80 puts "you!" on the next row.
                    con.print_text(
                        "I don't blame you for wanting to quit this difficult adventure, but I won't let you!", true);
                    break;
                default: con.print_text("I don't understand.", true); break;
            }
        }
    }
}

void Glittrix::show_adventure_title() {
    con.clear_screen();
    // Line i of the table lands on row 6 + i: the name, at index 2, on row 8 and the key prompt,
    // at index 11, on row 17.
    con.locate(6);
    struct TitleLine {
        std::size_t indent;  // blanks before the text
        std::string_view text;
    };
    static constexpr std::array<TitleLine, 13> lines = {{
        {27, "ZORBLATT Presents:"},
        {0, ""},
        {31, "GLITTRIX"},
        {0, ""},
        {25, "A Hi-Res Text Adventure"},
        {0, ""},
        {0, "The object of this game is to find the treasure, and find your way out of the"},
        {0, "cave.  You do this using standard adventure game commands.  If you don't know"},
        {0, "what standard adventure game commands are, then you are so ignorant, I don't"},
        {0, "want to associate with your kind."},
        {0, ""},
        {25, "Press any key to start."},
        {0, ""},
    }};
    for (const TitleLine& line : lines) con.print_text(std::string(line.indent, ' ') + std::string(line.text), true);
    con.wait_key();  // any key starts; the key itself is not used
}

void Glittrix::describe_cave() {
    con.print_text("You are in a cave.  You see light to the west.", true);
    con.print_text("", true);
    con.print_text("Open pathways: W", true);
    con.print_text("", true);
    con.print_text(treasure_taken == 0 ? "Visible objects:  Treasure" : "Visible objects:  None.", true);
}

void Glittrix::read_command() {
    // An empty line is no command: the prompt comes again on the next row.
    do {
        command_line = con.input_line("---> ");
    } while (command_line.empty());
}

void Glittrix::upper_case_command() { command = upper_cased(command_line); }

void Glittrix::leave_cave() {
    con.clear_screen();
    con.locate(9);
    // Radius 200 across; the console's aspect makes it about 83 up and down.
    con.draw_circle(320, 90, 200);
    // An empty row keeps the current one and moves only the column. The 23 characters from column
    // 29 end at 51, centred on column 40 like the circle.
    con.locate({}, 29);
    con.print_text("You have left the cave.", true);
    con.print_text("", true);
    if (treasure_taken != 0) {
        con.locate({}, 21);
        con.print_text("You found ten billion dollars in gold!", true);
        con.print_text("", true);
        con.locate({}, 20);
        con.print_text("Final score: 1000 out of a possible 1000.", true);
    } else {
        con.locate({}, 24);
        con.print_text("However, you forgot the treasure.", true);
        con.print_text("", true);
        con.locate({}, 21);
        con.print_text("Final score: 500 out of a possible 1000.", true);
    }
    con.print_text("", true);
    con.locate({}, 30);
    // Printed without ending the line, so the cursor waits right behind the question, at column
    // 50.
    con.print_text("Another game <Y/N>? ");
    ask_another_game();
}

void Glittrix::ask_another_game() {
    const std::string key = con.wait_key();
    if (key == "N" || key == "n") {
        con.chain_program("zorblatt");
        con.end_program();  // not reached: the chain ends this program
    }
    // Any other key: back to the caller, which starts a new game.
}

void run_glittrix(console::Console& con) {
    Glittrix game{con};
    game.run();
}
