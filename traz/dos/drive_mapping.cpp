/*
 * Cuts the text at each ";" and checks one entry at a time, stopping at the first bad one, so a
 * caller gets either the whole mapping or a reason and no drives.
 */
#include "drive_mapping.h"

#include <quoted_text.h>

namespace dos {

DriveMapping parse_drives(std::string_view text) {
    DriveMapping mapping;
    // Drops the entries already accepted, so that a refused text never hands out half a mapping.
    auto refuse = [&](std::string why) {
        mapping.drives.clear();
        mapping.error = std::move(why);
        return mapping;
    };
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(';', begin);
        if (end == std::string_view::npos) end = text.size();
        std::string_view entry = text.substr(begin, end - begin);
        begin = end + 1;
        if (entry.empty()) continue;
        char letter = entry[0] >= 'a' && entry[0] <= 'z' ? static_cast<char>(entry[0] - 'a' + 'A') : entry[0];
        // The length test comes first, as it guards the reads of entry[1] and entry[2]; "C=/" is
        // the shortest entry that passes.
        if (entry.size() < 3 || letter < 'A' || letter > 'Z' || entry[1] != '=' || entry[2] != '/')
            return refuse("expected a letter, \"=\" and an absolute folder: " + zorblatt::quoted_text(entry));
        if (entry.find('\0') != std::string_view::npos)
            return refuse(std::string("the folder of drive ") + letter + " holds a NUL byte");
        for (const DriveEntry& d : mapping.drives)
            if (d.letter == letter) return refuse(std::string("drive ") + letter + " is mapped twice");
        // Cutting at 2 keeps the leading slash: "d=/mnt/usb" becomes letter D with folder
        // "/mnt/usb".
        mapping.drives.push_back({letter, std::string(entry.substr(2))});
    }
    if (mapping.drives.empty()) return refuse("no drive is mapped");
    return mapping;
}

}  // namespace dos
