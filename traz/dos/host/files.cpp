// Names. A host name is seen by DOS when it fits 8.3 (dos_name); it is
// shown in capitals, and a DOS name finds its host entry without regard to
// case. A host name that does not fit 8.3 is invisible: not listed, not
// found, never renamed, replaced or deleted. Host names that differ only in
// case are invisible too, all of them, because DOS could not tell which one
// is meant; a new name is still refused when it would clash with one. A new
// entry gets its DOS name in lower case on the host, except that a file that
// gets the DOS name of its former host name back keeps that host name (so a
// move through the temporary name keeps "Read.Me" as it was). Only regular
// files and folders are seen (links are followed); sockets, pipes and
// devices are not. "." and ".." are not listed by a search.
//
// Attributes. A file is read-only when its host mode has no write bit for
// its owner, whoever runs the program, root included: the layer checks the
// mode itself instead of asking the host for permission.
//
// Renames. DOS refuses to rename onto an existing name, the host replaces
// silently, so the layer checks, and asks the host for a rename that never
// replaces. A rename the host cannot do (another file system) fails with
// "not same device".
#include "files.h"

#include "processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace dos::host {
namespace {

std::string lower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

int from_errno(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR: return path_not_found;
    case EXDEV: return not_same_device;
    default: return access_denied;
    }
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// A DOS path taken apart: the folder it lies in and its last part.
struct Place {
    int error = ok;
    int drive = 0;
    std::string folder;          // host folder
    std::string name;            // last part in capitals; empty for a folder itself
    bool folder_itself = false;  // a drive root, "C:" alone, a path ending in "\"
    bool at_root = false;        // folder is the root of the drive
};

Entry look_up(const std::string& folder, const std::string& name) {
    Entry entry;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return entry;
    int count = 0;
    while (dirent* d = readdir(dir)) {
        std::string_view n = d->d_name;
        if (n == "." || n == "..") continue;
        if (upper(n) == name) {
            ++count;
            entry.host_name = d->d_name;
        }
    }
    closedir(dir);
    entry.taken = count > 0;
    if (count != 1 || !dos_name(entry.host_name)) return entry;
    entry.path = join(folder, entry.host_name);
    if (stat(entry.path.c_str(), &entry.st) != 0) return entry;
    entry.visible = S_ISREG(entry.st.st_mode) || S_ISDIR(entry.st.st_mode);
    return entry;
}

Place resolve(const DriveMap& drives, std::string_view path) {
    Place place;
    std::vector<std::string> parts;  // host names from the drive root
    place.drive = drives.current_drive;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = upper(path.substr(0, 1))[0];
        place.drive = letter - 'A';
        path.remove_prefix(2);
        if (letter < 'A' || letter > 'Z') place.drive = -1;
    }
    if (place.drive < 0 || drives.root[static_cast<std::size_t>(place.drive)].empty()) {
        place.error = invalid_drive;
        return place;
    }
    if (!path.empty() && is_separator(path[0])) {
        path.remove_prefix(1);
    } else if (place.drive == drives.current_drive) {
        parts = drives.current_dir;
    }
    const std::string& root = drives.root[static_cast<std::size_t>(place.drive)];
    std::string folder = root;
    for (const std::string& p : parts) folder = join(folder, p);
    // Walk every part but the last.
    while (true) {
        std::size_t end = 0;
        while (end < path.size() && !is_separator(path[end])) ++end;
        if (end == path.size()) break;
        std::string part = upper(path.substr(0, end));
        path.remove_prefix(end + 1);
        if (part == ".") continue;
        if (part == "..") {
            if (parts.empty()) {
                place.error = path_not_found;
                return place;
            }
            parts.pop_back();
            folder = root;
            for (const std::string& p : parts) folder = join(folder, p);
            continue;
        }
        Entry entry = part.empty() ? Entry{} : look_up(folder, part);
        if (!entry.visible || !S_ISDIR(entry.st.st_mode)) {
            place.error = path_not_found;
            return place;
        }
        parts.push_back(entry.host_name);
        folder = entry.path;
    }
    place.folder = folder;
    place.at_root = parts.empty();
    place.name = upper(path);
    place.folder_itself = place.name.empty();
    return place;
}

int find_file(const DriveMap& drives, const std::string& path, Place& place, Entry& entry) {
    place = resolve(drives, path);
    if (place.error != ok) return place.error;
    if (place.folder_itself || !dos_name(place.name)) return file_not_found;
    entry = look_up(place.folder, place.name);
    if (!entry.visible) return file_not_found;
    if (!S_ISREG(entry.st.st_mode)) return access_denied;
    return ok;
}

// Where a new name may go: its folder and the host path it gets. Refuses a
// name that is taken in any case.
int new_name(const DriveMap& drives, const std::string& path, Place& place, Entry& entry) {
    place = resolve(drives, path);
    if (place.error != ok) return place.error;
    if (place.folder_itself) return path_not_found;
    if (!dos_name(place.name)) return access_denied;
    entry = look_up(place.folder, place.name);
    return ok;
}

bool read_only(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// A host rename that never replaces an existing name.
int rename_new(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return ok;
    if (errno != EINVAL && errno != ENOSYS) return errno == EEXIST ? access_denied : from_errno(errno);
    // A file system without that kind of rename: a hard link cannot
    // replace either.
    if (link(from.c_str(), to.c_str()) == 0) {
        if (unlink(from.c_str()) == 0) return ok;
        int e = errno;
        unlink(to.c_str());
        return from_errno(e);
    }
    if (errno == EEXIST) return access_denied;
    if (errno != EPERM && errno != EOPNOTSUPP) return from_errno(errno);
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) return access_denied;
    return rename(from.c_str(), to.c_str()) == 0 ? ok : from_errno(errno);
}

// Renames a file to a name that is free, keeping the case of its first
// host name when the DOS name is that one again, else in lower case.
int rename_to_new(Files& files, const Entry& source, const Place& to) {
    std::string first = source.host_name;
    if (auto it = files.first_name.find(source.path); it != files.first_name.end()) first = it->second;
    std::string target = join(to.folder, upper(first) == to.name ? first : lower(to.name));
    int result = rename_new(source.path, target);
    if (result == ok) {
        files.first_name.erase(source.path);
        files.first_name[target] = first;
    }
    return result;
}

void sync_folder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int find_file(const Files& files, const std::string& path, Entry& entry) {
    Place place;
    return find_file(files.drives, path, place, entry);
}

std::optional<int> get_attributes(const Files& files, const std::string& path) {
    Place place = resolve(files.drives, path);
    if (place.error != ok || place.folder_itself) return std::nullopt;
    if (place.name == "." || place.name == "..") {
        // Every folder but a root holds these two entries.
        if (place.at_root) return std::nullopt;
        return attr_directory;
    }
    if (!dos_name(place.name)) return std::nullopt;
    Entry entry = look_up(place.folder, place.name);
    if (!entry.visible) return std::nullopt;
    int attributes = S_ISDIR(entry.st.st_mode) ? attr_directory : attr_archive;
    if (read_only(entry.st)) attributes |= attr_read_only;
    return attributes;
}

bool file_exists(const Files& files, const std::string& path) {
    // DOS opens every file for reading; host read permission is not asked.
    Entry entry;
    return find_file(files, path, entry) == ok;
}

int delete_file(const Files& files, const std::string& path) {
    Entry entry;
    if (int e = find_file(files, path, entry); e != ok) return e;
    if (read_only(entry.st)) return access_denied;
    return unlink(entry.path.c_str()) == 0 ? ok : from_errno(errno);
}

int rename_file(Files& files, const std::string& from, const std::string& to) {
    Place from_place, to_place;
    Entry source, target;
    if (int e = find_file(files.drives, from, from_place, source); e != ok) return e;
    if (int e = new_name(files.drives, to, to_place, target); e != ok) return e;
    if (from_place.drive != to_place.drive) return not_same_device;
    if (target.taken) return access_denied;
    return rename_to_new(files, source, to_place);
}

int replace_file(Files& files, const std::string& from, const std::string& to) {
    Place from_place, to_place;
    Entry source, target;
    if (int e = find_file(files.drives, from, from_place, source); e != ok) return e;
    if (int e = new_name(files.drives, to, to_place, target); e != ok) return e;
    if (from_place.drive != to_place.drive) return not_same_device;
    if (!target.taken) return rename_to_new(files, source, to_place);
    if (!target.visible || !S_ISREG(target.st.st_mode) || read_only(target.st)) return access_denied;
    if (target.st.st_dev == source.st.st_dev && target.st.st_ino == source.st.st_ino) {
        // One entry, or two links to one file: the file is there already.
        if (target.path == source.path) return ok;
        return unlink(source.path.c_str()) == 0 ? ok : from_errno(errno);
    }
    // The host rename replaces the old file in one step, so a failure
    // leaves it in place.
    if (rename(source.path.c_str(), target.path.c_str()) != 0) return from_errno(errno);
    files.first_name.erase(source.path);
    return ok;
}

int copy_file(const Files& files, const std::string& from, const std::string& to, bool replace) {
    Place source_place, target_place;
    Entry source, target;
    if (int e = find_file(files.drives, from, source_place, source); e != ok) return e;
    if (int e = new_name(files.drives, to, target_place, target); e != ok) return e;
    if (target.taken) {
        if (!target.visible || !S_ISREG(target.st.st_mode)) return access_denied;
        if (target.st.st_dev == source.st.st_dev && target.st.st_ino == source.st.st_ino) return same_file;
        if (!replace) return dos::file_exists;
        if (read_only(target.st)) return access_denied;
    }
    int in = open(source.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return from_errno(errno);
    // The copy is written under a hidden name beside the target and takes
    // the target's name only when it is complete and on disk.
    std::string temporary = join(target_place.folder, ".duplo-XXXXXX");
    int out = mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        close(in);
        return from_errno(errno);
    }
    int result = ok;
    char buffer[65536];
    while (result == ok) {
        if (interrupt_pending()) {
            result = interrupted;
            break;
        }
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = from_errno(errno);
        if (n <= 0) break;
        if (!write_all(out, buffer, static_cast<std::size_t>(n))) result = from_errno(errno);
    }
    close(in);
    if (result == ok) {
        struct timespec times[2] = {source.st.st_atim, source.st.st_mtim};
        futimens(out, times);
        if (fchmod(out, source.st.st_mode & 07777) != 0 || fsync(out) != 0) result = from_errno(errno);
    }
    if (close(out) != 0 && result == ok) result = from_errno(errno);
    if (result == ok) {
        if (target.taken)
            result = rename(temporary.c_str(), target.path.c_str()) == 0 ? ok : from_errno(errno);
        else
            result = rename_new(temporary, join(target_place.folder, upper(source.host_name) == target_place.name ? source.host_name : lower(target_place.name)));
    }
    if (result != ok) {
        unlink(temporary.c_str());
        return result;
    }
    sync_folder(target_place.folder);
    return ok;
}

int find_first(const Files& files, const std::string& pattern, SearchRecord& record) {
    record = SearchRecord{};
    Place place = resolve(files.drives, pattern);
    if (place.error != ok) return place.error;
    if (place.folder_itself || !pattern_form(place.name)) return no_more_files;
    DIR* dir = opendir(place.folder.c_str());
    if (!dir) return path_not_found;
    std::vector<std::pair<std::string, std::string>> names;  // DOS name, host name
    while (dirent* d = readdir(dir)) {
        std::string_view n = d->d_name;
        if (n == "." || n == "..") continue;
        names.emplace_back(upper(n), std::string(n));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    record.folder = place.folder;
    for (std::size_t i = names.size(); i-- > 0;) {
        const auto& [dos, name] = names[i];
        bool clash = (i > 0 && names[i - 1].first == dos) || (i + 1 < names.size() && names[i + 1].first == dos);
        if (clash || !dos_name(name) || !matches(place.name, dos)) continue;
        record.pending.push_back(name);
    }
    return find_next(record);
}

int find_next(SearchRecord& record) {
    while (!record.pending.empty()) {
        std::string name = std::move(record.pending.back());
        record.pending.pop_back();
        // A name moved away since the search began is passed over.
        struct stat st;
        std::string path = join(record.folder, name);
        if (stat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) continue;
        record.name = upper(name);
        return ok;
    }
    record.name.clear();
    return no_more_files;
}

std::optional<std::string> dos_folder(const Files& files, const std::string& working_directory,
                                      const std::string& folder) {
    std::string absolute = folder[0] == '/' ? folder : join(working_directory, folder);
    char* real = realpath(absolute.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string path = real;
    free(real);
    const int best = drive_holding(files.drives, path);
    if (best < 0) return std::nullopt;
    const std::string& r = files.drives.root[static_cast<std::size_t>(best)];
    std::string result = std::string(1, static_cast<char>('A' + best)) + ":\\";
    std::string walked = r;
    std::size_t pos = r == "/" ? 1 : r.size() + 1;
    bool first = true;
    while (pos < path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        auto name = dos_name(part);
        if (!name) return std::nullopt;
        Entry entry = look_up(walked, *name);
        if (!entry.visible || entry.host_name != part) return std::nullopt;
        walked = entry.path;
        if (!first) result += "\\";
        result += *name;
        first = false;
    }
    return result;
}

}  // namespace dos::host
