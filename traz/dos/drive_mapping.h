// The drive mapping "C=/;D=/mnt/usb": which host folder each drive letter
// stands for. Pure: text in, mapping or the reason it cannot be read out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// One entry of the drive mapping, "C=/home/me/dos".
struct DriveEntry {
    char letter;         // 'A' to 'Z'
    std::string folder;  // an absolute host folder, as written
};

// The mapping read from its text; error is empty exactly when it was read.
struct DriveMapping {
    std::vector<DriveEntry> drives;  // in the order given; at least one when read
    std::string error;               // why the text cannot be read
};

// Entries are separated by ";", each a letter (either case), "=" and an
// absolute host folder; empty entries are ignored. Anything else is
// refused, a repeated letter and a NUL byte too, since guessing at a
// mapping could expose folders the user did not mean to.
DriveMapping parse_drives(std::string_view text);

}  // namespace dos
