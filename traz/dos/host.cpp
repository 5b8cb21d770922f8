// The DOS services on top of the host file system.
//
// Names. A host name is seen by DOS when it fits 8.3 (dos_name); it is
// shown in capitals, and a DOS name finds its host entry without regard to
// case. A host name that does not fit 8.3 is invisible: not listed, not
// found, never renamed, replaced or deleted. Host names that differ only in
// case are invisible too, all of them, because DOS could not tell which one
// is meant; a new name is still refused when it would clash with one. A new
// entry gets its DOS name in lower case on the host, except that a file that
// gets the DOS name of its former host name back keeps that host name (so a
// move through the temporary name keeps "Read.Me" as it was). Only regular files and
// folders are seen (links are followed); sockets, pipes and devices are not.
// "." and ".." are not listed by a search.
//
// Attributes. A file is read-only when its host mode has no write bit for
// its owner, whoever runs the program, root included: the layer checks the
// mode itself instead of asking the host for permission.
//
// Renames. DOS refuses to rename onto an existing name, the host replaces
// silently, so the layer checks, and asks the host for a rename that never
// replaces. A rename the host cannot do (another file system) fails with
// "not same device".
#include "host.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace dos {
namespace {

constexpr int held_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct Host {
    std::array<std::string, 26> root;      // real host folder of each drive; "" when unmapped
    int current_drive = 2;
    std::vector<std::string> current_dir;  // host names from the root of the current drive
    HostSetup setup;
    int hold_depth = 0;
    sigset_t mask_before_hold{};
    // The host name a renamed file had before this run renamed it, by its
    // host path now, so that a move through the temporary name keeps the
    // case of the host name when the DOS name comes back.
    std::map<std::string, std::string> first_name;
    // The terminal between a flush and the reply read after it.
    bool raw = false;
    termios cooked{};
    struct sigaction old_actions[std::size(held_signals)] = {};
};

sigset_t held_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : held_signals) sigaddset(&set, s);
    return set;
}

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

// What a host folder holds under one DOS name.
struct Entry {
    bool taken = false;    // some host entry has this name, whatever its case
    bool visible = false;  // exactly one, a regular file or folder that fits 8.3
    std::string host_name;
    struct stat st {};
    std::string path;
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

Place resolve(const Host& host, std::string_view path) {
    Place place;
    std::vector<std::string> parts;  // host names from the drive root
    place.drive = host.current_drive;
    if (path.size() >= 2 && path[1] == ':') {
        char letter = upper(path.substr(0, 1))[0];
        place.drive = letter - 'A';
        path.remove_prefix(2);
        if (letter < 'A' || letter > 'Z') place.drive = -1;
    }
    if (place.drive < 0 || host.root[static_cast<std::size_t>(place.drive)].empty()) {
        place.error = invalid_drive;
        return place;
    }
    if (!path.empty() && is_separator(path[0])) {
        path.remove_prefix(1);
    } else if (place.drive == host.current_drive) {
        parts = host.current_dir;
    }
    std::string folder = host.root[static_cast<std::size_t>(place.drive)];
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
            folder = host.root[static_cast<std::size_t>(place.drive)];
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

// A regular file that DOS sees at path, or an error.
int find_file(const Host& host, const std::string& path, Place& place, Entry& entry) {
    place = resolve(host, path);
    if (place.error != ok) return place.error;
    if (place.folder_itself || !dos_name(place.name)) return file_not_found;
    entry = look_up(place.folder, place.name);
    if (!entry.visible) return file_not_found;
    if (!S_ISREG(entry.st.st_mode)) return access_denied;
    return ok;
}

// Where a new name may go: its folder and the host path it gets. Refuses a
// name that is taken in any case.
int new_name(const Host& host, const std::string& path, Place& place, Entry& entry) {
    place = resolve(host, path);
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
int rename_to_new(Host& host, const Entry& source, const Place& to) {
    std::string first = source.host_name;
    if (auto it = host.first_name.find(source.path); it != host.first_name.end()) first = it->second;
    std::string target = join(to.folder, upper(first) == to.name ? first : lower(to.name));
    int result = rename_new(source.path, target);
    if (result == ok) {
        host.first_name.erase(source.path);
        host.first_name[target] = first;
    }
    return result;
}

void sync_folder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool interrupt_pending() {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int s : held_signals)
        if (sigismember(&pending, s)) return true;
    return false;
}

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

int copy(const Host& host, const std::string& from, const std::string& to, bool replace) {
    Place source_place, target_place;
    Entry source, target;
    if (int e = find_file(host, from, source_place, source); e != ok) return e;
    if (int e = new_name(host, to, target_place, target); e != ok) return e;
    if (target.taken) {
        if (!target.visible || !S_ISREG(target.st.st_mode)) return access_denied;
        if (target.st.st_dev == source.st.st_dev && target.st.st_ino == source.st.st_ino) return same_file;
        if (!replace) return file_exists;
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

// The DOS form of a host folder: the drive whose folder holds it (the
// deepest one) and the DOS names below it; none when it lies outside every
// drive or a part of it is invisible to DOS.
std::optional<std::string> dos_folder(const Host& host, const std::string& folder) {
    std::string absolute = folder[0] == '/' ? folder : join(host.setup.working_directory, folder);
    char* real = realpath(absolute.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string path = real;
    free(real);
    int best = -1;
    for (int d = 0; d < 26; ++d) {
        const std::string& r = host.root[static_cast<std::size_t>(d)];
        if (r.empty()) continue;
        bool inside = path == r || r == "/" || (path.size() > r.size() && path.compare(0, r.size(), r) == 0 && path[r.size()] == '/');
        if (inside && (best < 0 || r.size() > host.root[static_cast<std::size_t>(best)].size())) best = d;
    }
    if (best < 0) return std::nullopt;
    const std::string& r = host.root[static_cast<std::size_t>(best)];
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

volatile sig_atomic_t noted_signal = 0;
extern "C" void note_signal(int s) { noted_signal = s; }

// The terminal goes raw (no echo, no line editing, Ctrl-C a key and no
// signal) when the keyboard is flushed before a question, just before the
// flush, so that a key typed while the question is written is neither
// echoed nor lost; it goes back as it was once the reply is read.
void enter_raw(Host& host, bool flush) {
    int fd = host.setup.input_fd;
    if (host.raw) {
        if (flush) tcflush(fd, TCIFLUSH);
        return;
    }
    if (tcgetattr(fd, &host.cooked) != 0) return;
    termios raw = host.cooked;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // A signal from outside while the terminal is raw puts it back first.
    struct sigaction note {};
    note.sa_handler = note_signal;
    sigemptyset(&note.sa_mask);
    noted_signal = 0;
    for (std::size_t i = 0; i < std::size(held_signals); ++i) sigaction(held_signals[i], &note, &host.old_actions[i]);
    tcsetattr(fd, TCSANOW, &raw);
    // A flush on setting the mode (TCSAFLUSH) drops only the bytes the line
    // discipline holds already; tcflush also drops those still on their way
    // from the terminal, which are type-ahead too.
    if (flush) tcflush(fd, TCIFLUSH);
    host.raw = true;
}

void leave_raw(Host& host) {
    if (!host.raw) return;
    tcsetattr(host.setup.input_fd, TCSANOW, &host.cooked);
    for (std::size_t i = 0; i < std::size(held_signals); ++i) sigaction(held_signals[i], &host.old_actions[i], nullptr);
    host.raw = false;
    if (int s = noted_signal; s != 0) {
        noted_signal = 0;
        raise(s);
    }
}

int read_reply_key(Host& host) {
    int fd = host.setup.input_fd;
    if (isatty(fd)) {
        enter_raw(host, false);
        int key = end_of_input;
        // The signals that end the wait reach their handler only inside
        // ppoll, so one that comes between the check and the wait is not
        // slept through until the next key.
        sigset_t held = held_set(), open;
        sigprocmask(SIG_BLOCK, &held, &open);
        while (noted_signal == 0 && key == end_of_input) {
            pollfd ready{fd, POLLIN, 0};
            if (ppoll(&ready, 1, nullptr, &open) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            unsigned char buffer[32];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            key = first_key(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n)));
        }
        sigprocmask(SIG_SETMASK, &open, nullptr);
        leave_raw(host);
        return key;
    }
    // A byte stream: NUL, the first byte of an extended key, is passed over.
    while (true) {
        unsigned char c;
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n == 1 && c == 0) continue;
        return n == 1 ? c : end_of_input;
    }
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

void hold(Host& host, bool on) {
    if (on) {
        if (host.hold_depth++ == 0) {
            sigset_t set = held_set();
            sigprocmask(SIG_BLOCK, &set, &host.mask_before_hold);
        }
    } else if (host.hold_depth > 0 && --host.hold_depth == 0) {
        sigprocmask(SIG_SETMASK, &host.mask_before_hold, nullptr);
    }
}

int run(Host& host, const std::string& program, const std::string& tail) {
    Place place;
    Entry entry;
    if (find_file(host, program, place, entry) != ok) return -1;
    sigset_t child_mask;
    sigprocmask(SIG_SETMASK, nullptr, &child_mask);
    if (host.hold_depth > 0) child_mask = host.mask_before_hold;
    for (int s : held_signals) sigdelset(&child_mask, s);
    sigset_t defaults = held_set();
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&attributes, &child_mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, host.setup.working_directory.c_str());
    if (host.setup.input_fd != 0) posix_spawn_file_actions_adddup2(&actions, host.setup.input_fd, 0);
    if (host.setup.output_fd != 1) posix_spawn_file_actions_adddup2(&actions, host.setup.output_fd, 1);
    std::vector<char*> argv = {entry.path.data(), const_cast<char*>(tail.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& v : host.setup.environment) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    // An interrupt while the child runs is the child's; ours waits for it.
    hold(host, true);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, entry.path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    int status = -1;
    if (spawned == 0) {
        int raw_status = 0;
        while (waitpid(pid, &raw_status, 0) < 0 && errno == EINTR) {
        }
        status = WIFEXITED(raw_status) ? WEXITSTATUS(raw_status) : 128 + WTERMSIG(raw_status);
    }
    hold(host, false);
    return status;
}

}  // namespace

std::optional<Services> open_host(const HostSetup& setup, std::string& error) {
    auto host = std::make_shared<Host>();
    host->setup = setup;
    std::optional<std::string> spec;
    std::string prefix = std::string(drives_variable) + "=";
    for (const std::string& v : setup.environment)
        if (v.compare(0, prefix.size(), prefix) == 0) spec = v.substr(prefix.size());
    std::vector<DriveEntry> drives = {{'C', "/"}};
    if (spec) {
        auto parsed = parse_drives(*spec, error);
        if (!parsed) {
            error = std::string(drives_variable) + ": " + error;
            return std::nullopt;
        }
        drives = *parsed;
    }
    for (const DriveEntry& d : drives) {
        char* real = realpath(d.folder.c_str(), nullptr);
        struct stat st;
        if (real && stat(real, &st) == 0 && S_ISDIR(st.st_mode)) host->root[static_cast<std::size_t>(d.letter - 'A')] = real;
        free(real);
    }
    std::string cwd;
    if (char* real = realpath(setup.working_directory.c_str(), nullptr)) {
        cwd = real;
        free(real);
    }
    host->current_drive = drives[0].letter - 'A';
    std::size_t best = 0;
    bool found = false;
    for (int d = 0; d < 26 && !cwd.empty(); ++d) {
        const std::string& r = host->root[static_cast<std::size_t>(d)];
        if (r.empty()) continue;
        bool inside = cwd == r || r == "/" || (cwd.size() > r.size() && cwd.compare(0, r.size(), r) == 0 && cwd[r.size()] == '/');
        if (inside && (!found || r.size() > best)) {
            found = true;
            best = r.size();
            host->current_drive = d;
        }
    }
    if (found) {
        const std::string& r = host->root[static_cast<std::size_t>(host->current_drive)];
        std::string rest = cwd.substr(r == "/" ? 1 : r.size());
        std::size_t pos = 0;
        while (pos < rest.size()) {
            std::size_t end = rest.find('/', pos);
            if (end == std::string::npos) end = rest.size();
            if (end > pos) host->current_dir.push_back(rest.substr(pos, end - pos));
            pos = end + 1;
        }
    }

    Services s;
    s.current_drive = [host] { return host->current_drive; };
    s.get_attributes = [host](const std::string& path) -> std::optional<int> {
        Place place = resolve(*host, path);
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
    };
    s.file_exists = [host](const std::string& path) {
        // DOS opens every file for reading; host read permission is not asked.
        Place place;
        Entry entry;
        return find_file(*host, path, place, entry) == ok;
    };
    s.delete_file = [host](const std::string& path) {
        Place place;
        Entry entry;
        if (int e = find_file(*host, path, place, entry); e != ok) return e;
        if (read_only(entry.st)) return static_cast<int>(access_denied);
        return unlink(entry.path.c_str()) == 0 ? ok : from_errno(errno);
    };
    s.rename_file = [host](const std::string& from, const std::string& to) {
        Place from_place, to_place;
        Entry source, target;
        if (int e = find_file(*host, from, from_place, source); e != ok) return e;
        if (int e = new_name(*host, to, to_place, target); e != ok) return e;
        if (from_place.drive != to_place.drive) return static_cast<int>(not_same_device);
        if (target.taken) return static_cast<int>(access_denied);
        return rename_to_new(*host, source, to_place);
    };
    s.replace_file = [host](const std::string& from, const std::string& to) {
        Place from_place, to_place;
        Entry source, target;
        if (int e = find_file(*host, from, from_place, source); e != ok) return e;
        if (int e = new_name(*host, to, to_place, target); e != ok) return e;
        if (from_place.drive != to_place.drive) return static_cast<int>(not_same_device);
        if (!target.taken) return rename_to_new(*host, source, to_place);
        if (!target.visible || !S_ISREG(target.st.st_mode) || read_only(target.st)) return static_cast<int>(access_denied);
        if (target.st.st_dev == source.st.st_dev && target.st.st_ino == source.st.st_ino) {
            // One entry, or two links to one file: the file is there already.
            if (target.path == source.path) return static_cast<int>(ok);
            return unlink(source.path.c_str()) == 0 ? ok : from_errno(errno);
        }
        // The host rename replaces the old file in one step, so a failure
        // leaves it in place.
        if (rename(source.path.c_str(), target.path.c_str()) != 0) return from_errno(errno);
        host->first_name.erase(source.path);
        return static_cast<int>(ok);
    };
    s.find_first = [host](const std::string& pattern, SearchRecord& record) {
        record = SearchRecord{};
        Place place = resolve(*host, pattern);
        if (place.error != ok) return place.error;
        if (place.folder_itself || !pattern_form(place.name)) return static_cast<int>(no_more_files);
        DIR* dir = opendir(place.folder.c_str());
        if (!dir) return static_cast<int>(path_not_found);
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
    };
    s.find_next = find_next;
    s.copy_file = [host](const std::string& from, const std::string& to, bool replace) { return copy(*host, from, to, replace); };
    s.flush_keyboard = [host] {
        if (isatty(host->setup.input_fd)) enter_raw(*host, true);
    };
    s.read_reply_key = [host] { return read_reply_key(*host); };
    s.write = [host](std::string_view text) { write_all(host->setup.output_fd, text.data(), text.size()); };
    s.environment = [host](std::string_view name) -> std::optional<std::string> {
        std::string key = std::string(name) + "=";
        for (const std::string& v : host->setup.environment) {
            if (v.compare(0, key.size(), key) != 0) continue;
            std::string value = v.substr(key.size());
            if (name != "PATH") return value;
            // Host folders as DOS paths, in order. An empty entry (the
            // current folder to a host shell) and a folder DOS cannot
            // name are left out.
            std::string dos_path;
            std::size_t pos = 0;
            while (pos <= value.size()) {
                std::size_t end = value.find(':', pos);
                if (end == std::string::npos) end = value.size();
                std::string folder = value.substr(pos, end - pos);
                pos = end + 1;
                if (folder.empty()) continue;
                if (auto d = dos_folder(*host, folder)) {
                    if (!dos_path.empty()) dos_path += ";";
                    dos_path += *d;
                }
            }
            return dos_path;
        }
        return std::nullopt;
    };
    s.can_run = [host](const std::string& path) {
        Place place;
        Entry entry;
        if (find_file(*host, path, place, entry) != ok) return false;
        const struct stat& st = entry.st;
        return (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (st.st_mode & S_IXUSR) != 0;
    };
    s.run_program = [host](const std::string& program, const std::string& tail) { return run(*host, program, tail); };
    s.hold_interrupts = [host](bool on) { hold(*host, on); };
    return s;
}

}  // namespace dos
