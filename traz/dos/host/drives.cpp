/*
 * Turns the drive mapping in the environment into real host folders, then works out the drive and
 * directory the program starts in. Mapped folders and the working directory both pass through
 * realpath first, so drive_holding can compare them as plain text. A folder that does not resolve
 * to a directory just leaves its letter unmapped.
 */
#include "drives.h"

#include "dos/drive_mapping.h"

#include <sys/stat.h>

#include <cstdlib>

namespace dos::host {

namespace {

std::string real_path(const std::string& path) {
    std::string result;
    if (char* real = realpath(path.c_str(), nullptr)) {
        result = real;
        free(real);
    }
    return result;
}

}  // namespace

int drive_holding(const DriveMap& drives, const std::string& path) {
    int best = -1;
    for (int d = 0; d < 26; ++d) {
        const std::string& r = drives.root[static_cast<std::size_t>(d)];
        if (r.empty()) continue;
        // The '/' test keeps "/srv/dos" from holding "/srv/dosbox"; "/" needs its own case because
        // no second slash follows it.
        bool inside = path == r || r == "/" ||
                      (path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/');
        // On equal length the lower letter stays.
        if (inside && (best < 0 || r.size() > drives.root[static_cast<std::size_t>(best)].size())) best = d;
    }
    return best;
}

std::optional<DriveMap> open_drives(const HostSetup& setup, std::string& error) {
    DriveMap map;
    std::optional<std::string> text;
    const std::string prefix = std::string(drives_variable) + "=";
    // No break here: the last of several definitions wins.
    for (const std::string& v : setup.environment)
        if (v.compare(0, prefix.size(), prefix) == 0) text = v.substr(prefix.size());
    std::vector<DriveEntry> drives = {{'C', "/"}};
    if (text) {
        DriveMapping mapping = parse_drives(*text);
        if (!mapping.error.empty()) {
            error = std::string(drives_variable) + ": " + mapping.error;
            return std::nullopt;
        }
        drives = std::move(mapping.drives);
    }
    for (const DriveEntry& d : drives) {
        std::string real = real_path(d.folder);
        struct stat st;
        if (!real.empty() && stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            map.root[static_cast<std::size_t>(d.letter - 'A')] = real;
    }
    // Stands only when no mapped folder holds the working directory; current_dir then stays empty,
    // the drive's root.
    map.current_drive = drives[0].letter - 'A';
    // Without its working directory the program would work somewhere else.
    const std::string cwd = setup.working_directory.empty() ? std::string() : real_path(setup.working_directory);
    if (cwd.empty()) {
        error = "Current folder cannot be read";
        return std::nullopt;
    }
    const int holding = drive_holding(map, cwd);
    if (holding >= 0) {
        map.current_drive = holding;
        const std::string& r = map.root[static_cast<std::size_t>(holding)];
        // With root "/srv/dos", "/srv/dos/games/a" leaves "/games/a"; the empty piece before the
        // first slash is skipped below, giving "games", "a".
        std::string rest = cwd.substr(r == "/" ? 1 : r.size());
        std::size_t pos = 0;
        while (pos < rest.size()) {
            std::size_t end = rest.find('/', pos);
            if (end == std::string::npos) end = rest.size();
            if (end > pos) map.current_dir.push_back(rest.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    return map;
}

}  // namespace dos::host
