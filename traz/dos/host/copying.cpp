// Copies. A copy is written under a hidden name of this run beside its
// place (".TAG-PID-XXXXXX", locked while the run writes it), flushed, and
// only then given its name, so that no file is ever seen half written.
// Copies that a copy program now gone left unfinished are removed from a
// folder before the first copy into it.
#include "files.h"
#include "files_shared.h"

#include "processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace dos::host {

namespace {

void sync_folder(const Folder& folder) {
    int fd = openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An unfinished copy that a copy program that is gone left in folder:
// named for a process that no longer runs, owned by this user and no
// longer locked by its writer.
bool dead_copy(const Folder& folder, const std::string& name, const std::string& tag) {
    const std::string prefix = "." + tag + "-";
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || name.size() != dash + 7 ||
        !digits(name.substr(prefix.size(), dash - prefix.size())))
        return false;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid == getpid() || pid <= 0 || pid > 0x3fffffff || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
        return false;
    Fd fd(openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    return fd.fd >= 0 && fstat(fd.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
           flock(fd.fd, LOCK_EX | LOCK_NB) == 0;
}

// Removes, once per folder and run, the unfinished copies that copy
// programs now gone left there.
void sweep(Files& files, const Folder& folder) {
    if (!files.swept.insert({folder.dev, folder.ino}).second) return;
    for (const std::string& name : read_folder(folder))
        if (dead_copy(folder, name, files.tag) && unlinkat(folder.get(), name.c_str(), 0) == 0)
            note(files, folder, name, false);
}

// A new file of this run in folder, for a copy in progress, locked while
// this run holds it.
int create_copy(Files& files, const Folder& folder, std::string& name) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = copy_prefix(files.tag, getpid());
        for (int i = 0; i < 6; ++i) name += letters[files.random() % (sizeof letters - 1)];
        int fd = openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// Copies the open file in to "to": written under a hidden name beside its
// place, flushed, and only then given its name. A parked file is not copied
// to the place it was taken from.
int copy_from(Files& files, int in, const std::string& seen_name, const std::string& to, bool replace,
              const ParkedFile* parked = nullptr) {
    struct stat source;
    if (fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) return access_denied;
    Place place;
    if (int e = new_name(files, to, place); e != ok) return e;
    const Entry target = look_up(files, place.folder(), place.name);
    Folder folder = place.folder();
    std::string name = host_name_for(seen_name, place.name);
    if (target.taken) {
        if (!target.visible || !S_ISREG(target.st.st_mode)) return access_denied;
        if (same_file(target.st, source)) return dos::same_file;
        if (!replace) return dos::file_exists;
        if (read_only(target.st)) return access_denied;
        folder = target.folder;
        name = target.real_name;
    } else if (parked && same_folder(folder, parked->home) && upper(parked->home_name) == place.name) {
        return dos::same_file;
    }
    sweep(files, folder);
    std::string temporary;
    Fd out(create_copy(files, folder, temporary));
    if (out.fd < 0) return from_errno(errno);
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
        if (!write_all(out.fd, buffer, static_cast<std::size_t>(n))) result = from_errno(errno);
    }
    if (result == ok) {
        struct timespec times[2] = {source.st_atim, source.st_mtim};
        futimens(out.fd, times);
        if (fchmod(out.fd, source.st_mode & 07777) != 0 || fsync(out.fd) != 0) result = from_errno(errno);
    }
    if (result == ok) {
        if (target.taken)
            result =
                renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) == 0 ? ok : from_errno(errno);
        else
            result = rename_new(folder, temporary, folder, name);
        if (result == dos::file_exists) result = access_denied;  // a file took the name meanwhile
    }
    if (result != ok) {
        unlinkat(folder.get(), temporary.c_str(), 0);
        return result;
    }
    if (target.taken)
        changed(files, folder);
    else
        note(files, folder, name, true);
    sync_folder(folder);
    return ok;
}

}  // namespace

std::string copy_prefix(const std::string& tag, int pid) { return "." + tag + "-" + std::to_string(pid) + "-"; }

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

int copy_file(Files& files, const std::string& from, const std::string& to, bool replace) {
    Place place;
    Entry source;
    if (int e = find_file(files, from, place, source); e != ok) return e;
    Fd in(openat(source.folder.get(), source.real_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0) return from_errno(errno);
    return copy_from(files, in.fd, source.host_name, to, replace);
}

int copy_parked(Files& files, const Parked& from, const std::string& to, bool replace) {
    ParkedFile* f = parked_file(files, from);
    if (!f) return file_not_found;
    Fd in(openat(f->folder.get(), f->name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0) return from_errno(errno);
    return copy_from(files, in.fd, f->seen_name, to, replace, f);
}

}  // namespace dos::host
