// Names. A host name is seen by DOS when it fits 8.3 (dos_name); it is
// shown in capitals, and a DOS name finds its host entry without regard to
// case. A host name that does not fit 8.3 is invisible: not listed, not
// found, never renamed, replaced or deleted. Host names that differ only in
// case are invisible too, all of them, because DOS could not tell which one
// is meant; a new name is still refused when it would clash with one. A new
// entry gets its DOS name in lower case on the host, except that a file that
// gets the DOS name of its former host name back keeps that host name.
// Only regular files and folders are seen; sockets, pipes and devices are
// not.
//
// Links. A link is followed to the place it leads to, and that place is
// what the name stands for: moving the name moves the file it leads to.
// The mapped drives are the boundary: a link that leads outside every
// drive's folder is not seen. What DOS cannot name this way (a parked file,
// a partial copy) stays invisible through a link too.
//
// Attributes. A file is read-only when its host mode has no write bit for
// its owner, whoever runs the program, root included: the layer checks the
// mode itself instead of asking the host for permission.
//
// Renames. DOS refuses to rename onto an existing name, the host replaces
// silently, so the layer asks the host for a rename that never replaces. A
// rename the host cannot do (another file system) fails with "not same
// device".
//
// Cost. Each folder's listing is read once and kept true across this run's
// own changes, so a name is found without reading the folder again; it is
// read again when the folder was changed by someone else.
//
// This file holds the names: a DOS path taken to its host folder and
// entry, the folder listings, searches, attributes and host renames. The
// copies are in copying.cpp, the files taken away from their names in
// parking.cpp; what the three share is in files_shared.h.
#include "files.h"
#include "files_shared.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace dos::host {

Fd::~Fd() {
    if (fd >= 0) close(fd);
}

static std::string lower(std::string_view text) {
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
        case EEXIST:
        case ENOTEMPTY: return dos::file_exists;
        default: return access_denied;
    }
}

static std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool read_only(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
bool same_folder(const Folder& a, const Folder& b) { return a.dev == b.dev && a.ino == b.ino; }

static std::optional<Folder> folder_of(int fd, std::string real) {
    auto held = std::make_shared<const Fd>(fd);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return Folder{held, std::move(real), st.st_dev, st.st_ino};
}

// The real path of an open file, as the host knows it; empty when it cannot
// tell (no /proc, or the file is gone).
static std::string real_path_of(int fd) {
    char buffer[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = readlink(proc.c_str(), buffer, sizeof buffer);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer) || buffer[0] != '/') return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) return {};
    return path;
}

static bool inside_drives(const Files& files, const std::string& real) {
    return !real.empty() && drive_holding(files.drives, real) >= 0;
}

static timespec changed_at(const Folder& folder) {
    struct stat st;
    if (fstat(folder.get(), &st) != 0) return {};
    return st.st_mtim;
}

static bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Every host name of a folder but "." and "..".
std::vector<std::string> read_folder(const Folder& folder) {
    std::vector<std::string> names;
    int fd = openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return names;
    }
    while (dirent* d = readdir(dir)) {
        std::string_view n = d->d_name;
        if (n != "." && n != "..") names.emplace_back(n);
    }
    closedir(dir);
    return names;
}

Listing& listing(Files& files, const Folder& folder, bool fresh) {
    const timespec now = changed_at(folder);
    auto [it, added] = files.listings.try_emplace({folder.dev, folder.ino});
    Listing& l = it->second;
    if (added || fresh || !same_time(l.changed, now)) {
        l.changed = now;
        l.names.clear();
        for (std::string& n : read_folder(folder)) l.names[upper(n)].push_back(std::move(n));
    }
    return l;
}

// This run changed a folder: its listing is still true.
void changed(Files& files, const Folder& folder) {
    auto it = files.listings.find({folder.dev, folder.ino});
    if (it != files.listings.end()) it->second.changed = changed_at(folder);
}

// This run's own change of a name in a folder, kept in its listing.
void note(Files& files, const Folder& folder, const std::string& host_name, bool added) {
    auto it = files.listings.find({folder.dev, folder.ino});
    if (it == files.listings.end()) return;
    std::vector<std::string>& names = it->second.names[upper(host_name)];
    if (added)
        names.push_back(host_name);
    else
        names.erase(std::remove(names.begin(), names.end(), host_name), names.end());
    if (names.empty()) it->second.names.erase(upper(host_name));
    it->second.changed = changed_at(folder);
}

// Where a link leads: its target held open, if it is a regular file or a
// folder inside the drives.
static void follow(const Files& files, const Folder& folder, Entry& entry) {
    int fd = openat(folder.get(), entry.host_name.c_str(), O_PATH | O_CLOEXEC);
    auto target = std::make_shared<const Fd>(fd);
    if (fd < 0 || fstat(fd, &entry.st) != 0) return;
    if (!S_ISREG(entry.st.st_mode) && !S_ISDIR(entry.st.st_mode)) return;
    const std::string real = real_path_of(fd);
    if (!inside_drives(files, real)) return;
    entry.opened = target;
    if (S_ISREG(entry.st.st_mode)) {
        // The folder that holds the file, checked to hold that very file.
        const std::size_t slash = real.rfind('/');
        auto home = folder_of(open(slash == 0 ? "/" : real.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC),
                              slash == 0 ? "/" : real.substr(0, slash));
        entry.real_name = real.substr(slash + 1);
        struct stat there;
        if (!home || fstatat(home->get(), entry.real_name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
            !same_file(there, entry.st))
            return;
        entry.folder = *home;
    }
    entry.visible = true;
}

Entry look_up(Files& files, const Folder& folder, const std::string& name) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        Entry entry;
        const Listing& l = listing(files, folder, attempt > 0);
        auto it = l.names.find(name);
        if (it == l.names.end()) return entry;
        entry.taken = true;
        if (it->second.size() != 1 || !dos_name(it->second[0])) return entry;
        entry.host_name = it->second[0];
        if (fstatat(folder.get(), entry.host_name.c_str(), &entry.st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone since the folder was read
            return entry;
        }
        if (S_ISLNK(entry.st.st_mode)) {
            entry.link = true;
            follow(files, folder, entry);
        } else {
            entry.visible = S_ISREG(entry.st.st_mode) || S_ISDIR(entry.st.st_mode);
            entry.folder = folder;
            entry.real_name = entry.host_name;
        }
        return entry;
    }
    return Entry{};
}

// The folder a visible folder entry stands for, held open.
static std::optional<Folder> enter(const Folder& from, const Entry& entry) {
    if (!entry.visible || !S_ISDIR(entry.st.st_mode)) return std::nullopt;
    if (entry.link) {
        int fd = fcntl(entry.opened->fd, F_DUPFD_CLOEXEC, 0);
        return folder_of(fd, real_path_of(entry.opened->fd));
    }
    auto folder = folder_of(openat(from.get(), entry.host_name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                            join(from.real, entry.host_name));
    if (folder && (folder->dev != entry.st.st_dev || folder->ino != entry.st.st_ino)) return std::nullopt;
    return folder;
}

Place resolve(Files& files, std::string_view path) {
    Place place;
    place.drive = files.drives.current_drive;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = upper(path.substr(0, 1))[0];
        place.drive = letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
        path.remove_prefix(2);
    }
    if (place.drive < 0 || !files.roots[static_cast<std::size_t>(place.drive)].fd) {
        place.error = invalid_drive;
        return place;
    }
    if (!path.empty() && is_separator(path[0])) {
        path.remove_prefix(1);
        place.chain = {files.roots[static_cast<std::size_t>(place.drive)]};
    } else if (place.drive == files.drives.current_drive) {
        place.chain = files.current;
    } else {
        place.chain = {files.roots[static_cast<std::size_t>(place.drive)]};
    }
    // Walk every part but the last.
    while (true) {
        std::size_t end = 0;
        while (end < path.size() && !is_separator(path[end])) ++end;
        if (end == path.size()) break;
        std::string part = upper(path.substr(0, end));
        path.remove_prefix(end + 1);
        if (part == ".") continue;
        if (part == "..") {
            if (place.at_root()) {
                place.error = path_not_found;
                return place;
            }
            place.chain.pop_back();
            continue;
        }
        std::optional<Folder> next;
        if (!part.empty()) next = enter(place.folder(), look_up(files, place.folder(), part));
        if (!next) {
            place.error = path_not_found;
            return place;
        }
        place.chain.push_back(std::move(*next));
    }
    place.name = upper(path);
    return place;
}

// A regular file that DOS sees at path, or an error.
int find_file(Files& files, const std::string& path, Place& place, Entry& entry) {
    place = resolve(files, path);
    if (place.error != ok) return place.error;
    if (place.folder_itself() || !dos_name(place.name)) return file_not_found;
    entry = look_up(files, place.folder(), place.name);
    if (!entry.visible) return file_not_found;
    if (!S_ISREG(entry.st.st_mode)) return access_denied;
    return ok;
}

// Where a new file may take the name path: a name DOS can write, not a
// device, in a folder that exists.
int new_name(Files& files, const std::string& path, Place& place) {
    place = resolve(files, path);
    if (place.error != ok) return place.error;
    if (place.folder_itself()) return path_not_found;
    if (!dos_name(place.name) || is_device_name(place.name)) return access_denied;
    return ok;
}

// A host rename that never replaces an existing name.
int rename_new(const Folder& from, const std::string& from_name, const Folder& to, const std::string& to_name) {
    const int a = from.get(), b = to.get();
    const char* f = from_name.c_str();
    const char* t = to_name.c_str();
    if (renameat2(a, f, b, t, RENAME_NOREPLACE) == 0) return ok;
    if (errno != EINVAL && errno != ENOSYS) return from_errno(errno);
    // A file system without that kind of rename: a hard link cannot
    // replace either.
    if (linkat(a, f, b, t, 0) == 0) {
        if (unlinkat(a, f, 0) == 0) return ok;
        int e = errno;
        unlinkat(b, t, 0);
        return from_errno(e);
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return from_errno(errno);
    struct stat st;
    if (fstatat(b, t, &st, AT_SYMLINK_NOFOLLOW) == 0) return dos::file_exists;
    return renameat(a, f, b, t) == 0 ? ok : from_errno(errno);
}

// The host name a file gets under a new DOS name: the one DOS saw it by
// when the DOS name is that one again, else the DOS name in lower case.
std::string host_name_for(const std::string& seen_name, const std::string& dos) {
    return upper(seen_name) == dos ? seen_name : lower(dos);
}

bool open_files(Files& files, std::string& error) {
    files.roots.assign(26, Folder{});
    for (std::size_t d = 0; d < 26; ++d) {
        const std::string& root = files.drives.root[d];
        if (root.empty()) continue;
        if (auto folder = folder_of(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), root))
            files.roots[d] = *folder;
    }
    const Folder& root = files.roots[static_cast<std::size_t>(files.drives.current_drive)];
    if (!root.fd) {
        error = "Current drive cannot be read";
        return false;
    }
    files.current = {root};
    for (const std::string& part : files.drives.current_dir) {
        auto next =
            folder_of(openat(files.current.back().get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                      join(files.current.back().real, part));
        if (!next) {
            error = "Current folder cannot be read";
            return false;
        }
        files.current.push_back(std::move(*next));
    }
    return true;
}

std::optional<int> get_attributes(Files& files, const std::string& path) {
    Place place = resolve(files, path);
    if (place.error != ok || place.folder_itself()) return std::nullopt;
    if (place.name == "." || place.name == "..") {
        // Every folder but a root holds these two entries.
        if (place.at_root()) return std::nullopt;
        return attr_directory;
    }
    if (!dos_name(place.name)) return std::nullopt;
    const Entry entry = look_up(files, place.folder(), place.name);
    if (!entry.visible) return std::nullopt;
    int attributes = S_ISDIR(entry.st.st_mode) ? attr_directory : attr_archive;
    if (read_only(entry.st)) attributes |= attr_read_only;
    return attributes;
}

bool file_exists(Files& files, const std::string& path) {
    // DOS opens every file for reading; host read permission is not asked.
    Place place;
    Entry entry;
    if (find_file(files, path, place, entry) == ok) return true;
    // A device name opens in every folder that exists, as the device.
    return place.error == ok && !place.folder_itself() && is_device_name(place.name);
}

int find_first(Files& files, const std::string& pattern, SearchRecord& record) {
    record = SearchRecord{};
    Place place = resolve(files, pattern);
    if (place.error != ok) return place.error;
    if (place.folder_itself() || !pattern_form(place.name)) return no_more_files;
    // One read of the folder for the whole search.
    const Listing& l = listing(files, place.folder(), true);
    std::vector<std::pair<std::string, std::string>> names;  // DOS name, host name
    for (const auto& [dos, hosts] : l.names)
        if (hosts.size() == 1 && dos_name(hosts[0]) && matches(place.name, dos)) names.emplace_back(dos, hosts[0]);
    std::sort(names.begin(), names.end());
    // In name order, after the entries "." and ".." that a folder other
    // than a root begins with.
    for (auto it = names.rbegin(); it != names.rend(); ++it) record.pending.push_back(std::move(it->second));
    if (!place.at_root())
        for (const char* dots : {"..", "."})
            if (matches(place.name, dots)) record.pending.emplace_back(dots);
    record.folder = std::make_shared<const Folder>(place.folder());
    return find_next(files, record);
}

int find_next(Files& files, SearchRecord& record) {
    const auto* folder = static_cast<const Folder*>(record.folder.get());
    while (folder && !record.pending.empty()) {
        std::string name = std::move(record.pending.back());
        record.pending.pop_back();
        if (name != "." && name != "..") {
            // A name moved away since the search began is passed over.
            const Entry entry = look_up(files, *folder, upper(name));
            if (!entry.visible || entry.host_name != name) continue;
        }
        record.name = upper(name);
        return ok;
    }
    record.name.clear();
    return no_more_files;
}

int open_regular(Files& files, const std::string& path, std::string& host_path) {
    Place place;
    Entry entry;
    if (find_file(files, path, place, entry) != ok) {
        errno = ENOENT;
        return -1;
    }
    if (entry.link) {
        errno = EPERM;
        return -1;
    }
    host_path = join(entry.folder.real, entry.real_name);
    int fd = openat(entry.folder.get(), entry.real_name.c_str(), O_PATH | O_NOFOLLOW);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !same_file(st, entry.st))) {
        close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

std::optional<std::string> dos_folder(Files& files, const std::string& working_directory, const std::string& folder) {
    std::string absolute = folder[0] == '/' ? folder : join(working_directory, folder);
    char* real = realpath(absolute.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string path = real;
    free(real);
    const int best = drive_holding(files.drives, path);
    if (best < 0) return std::nullopt;
    const std::string& r = files.drives.root[static_cast<std::size_t>(best)];
    std::optional<Folder> walked = files.roots[static_cast<std::size_t>(best)];
    if (!walked->fd) return std::nullopt;
    std::string result = std::string(1, static_cast<char>('A' + best)) + ":\\";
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
        const Entry entry = look_up(files, *walked, *name);
        if (entry.link || entry.host_name != part) return std::nullopt;
        walked = enter(*walked, entry);
        if (!walked) return std::nullopt;
        if (!first) result += "\\";
        result += *name;
        first = false;
    }
    return result;
}

}  // namespace dos::host
