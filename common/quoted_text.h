// Text read from a file or the environment, fit to quote in a message that
// goes to a terminal: no byte of it can move the cursor, clear the screen or
// retitle the window.
#pragma once

#include <string>
#include <string_view>

namespace zorblatt {

// Control characters (C0, DEL and the C1 range), a backslash and bytes that
// are not UTF-8 shown as escapes: \n \r \t \\ or \xHH (a C1 character as the
// \xHH of each of its two bytes). Printable UTF-8 stays as it is.
std::string quoted_text(std::string_view text);

// A whole message of the collection's own: the same, except that its line
// breaks stay line breaks and a backslash stays a backslash.
std::string message_text(std::string_view text);

}  // namespace zorblatt
