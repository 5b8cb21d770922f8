/*
 * Writes output files so that a reader of the target name sees the old content or the finished new
 * one, not a half-written file. An OutputFile collects its bytes in a part file beside the target,
 * named after the process, and commit or commit_new renames it into place; without a commit the
 * destructor removes it. FIFOs and devices cannot be replaced that way and are written in place.
 * Before making a part, the constructor sweeps away parts that dead processes left for the same
 * target. AppendFile and read_input work directly on the named file.
 */
#include "output_file.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace console {

namespace fs = std::filesystem;

namespace {

// The file a chain of links ends at (the path itself when it is no link).
fs::path link_target(fs::path path) {
    // The bound ends a loop of links, which would otherwise be followed for ever.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) return path;
        // A relative link counts from the folder that holds it: /a/b pointing to c leads to /a/c.
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

// A write into a FIFO whose reader went away fails with EPIPE rather than
// ending the process.
bool write_all(int fd, const char* data, std::size_t size, bool pipe) {
#ifndef __EMSCRIPTEN__
    // SIGPIPE is blocked for this thread only while writing. A signal the write raised stays
    // pending and must be consumed before the old mask returns, or unblocking would deliver it
    // after all.
    sigset_t pipe_set, old;
    if (pipe) {
        sigemptyset(&pipe_set);
        sigaddset(&pipe_set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
    }
#endif
    bool ok = true;
    while (size > 0) {
        // A write may take fewer bytes than asked, so the loop goes on with the rest.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
#ifndef __EMSCRIPTEN__
    if (pipe) {
        // Callers read errno after a false return, and the signal calls below may change it.
        const int saved = errno;
        const timespec none{};
        while (sigtimedwait(&pipe_set, nullptr, &none) == SIGPIPE) {}
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        errno = saved;
    }
#endif
    return ok;
}

// A part's name: STEM.part-PID or STEM.part-PID-N; PID 0 when it is none.
pid_t part_pid(std::string_view name, std::string_view& stem) {
    // The last marker counts: "a.part-1.part-22" has the stem "a.part-1" and PID 22. An empty stem
    // is no part.
    const auto at = name.rfind(".part-");
    if (at == std::string_view::npos || at == 0) return 0;
    std::string_view rest = name.substr(at + 6);
    if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
        const std::string_view n = rest.substr(dash + 1);
        if (n.empty() || n.find_first_not_of("0123456789") != std::string_view::npos) return 0;
        rest = rest.substr(0, dash);
    }
    // Nine digits at most, so the number fits a 32-bit pid_t.
    if (rest.empty() || rest.size() > 9 || rest.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    stem = name.substr(0, at);
    long pid = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    return static_cast<pid_t>(pid);
}

std::string executable_of(pid_t pid) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return ec ? std::string() : exe.string();
}

// True while pid may still be writing its part: it runs, and is this
// program (or cannot be told apart from it).
bool running_of_ours(pid_t pid) {
    if (pid == ::getpid()) return true;
    // Signal 0 is not delivered, it only asks whether the process exists. Any error but ESRCH,
    // such as EPERM, counts as running.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    static const std::string self = executable_of(::getpid());
    const std::string other = executable_of(pid);
    return self.empty() || other.empty() || other == self;
}

struct Part {
    std::string stem;
    fs::path path;
    pid_t pid;
};

// Guards the list and the report. The report and the mine callback run with it held, so neither
// may call back into sweep_parts or set_sweep_report: the mutex is not recursive.
std::mutex sweep_mutex;
std::map<fs::path, std::vector<Part>> parts_seen;  // by folder, listed once
std::function<void(const std::string&)> sweep_report;

}  // namespace

void set_sweep_report(std::function<void(const std::string&)> report) {
    const std::lock_guard<std::mutex> lock(sweep_mutex);
    sweep_report = std::move(report);
}

// The folder is read on the first call only; later calls work from the remembered list, so parts
// that appear afterwards are not noticed. An empty folder means the current directory.
void sweep_parts(const fs::path& folder, const std::function<bool(std::string_view)>& mine) {
    const std::lock_guard<std::mutex> lock(sweep_mutex);
    const fs::path key = folder.empty() ? fs::path(".") : folder;
    auto [seen, fresh] = parts_seen.try_emplace(key);
    if (fresh) {
        std::error_code ec;
        for (fs::directory_iterator it(key, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            std::string_view stem;
            if (const pid_t pid = part_pid(name, stem); pid > 0)
                seen->second.push_back({std::string(stem), it->path(), pid});
        }
    }
    // An entry leaves the list after one attempt, even a failed one, so a failure is reported
    // once. Parts of other stems or of running processes stay for a later call.
    std::erase_if(seen->second, [&](const Part& part) {
        if (!mine(part.stem) || running_of_ours(part.pid)) return false;
        if (::unlink(part.path.c_str()) != 0 && errno != ENOENT && sweep_report)
            sweep_report("cannot remove the unfinished " + part.path.string() + ": " + std::strerror(errno));
        return true;
    });
}

// A failure here does not throw: it leaves fd_ at -1 and the reason in error_, which commit later
// returns.
OutputFile::OutputFile(const fs::path& path, OutputOptions options) : target_(path), options_(options) {
    if (path.empty()) {
        error_ = "no file named";
        return;
    }
    if (options_.follow_link) target_ = link_target(path);
    auto fail = [&](const std::string& why) { error_ = why; };
    struct stat st {};
    // With new_name the target is not looked at, so st stays zero and no permissions are carried
    // over.
    const bool exists = !options_.new_name && ::stat(target_.c_str(), &st) == 0;
    if (exists && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
        // Written into as it is; a FIFO that no one reads is refused at once.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            fail(errno == ENXIO ? std::string("no one reads that FIFO") : std::strerror(errno));
            return;
        }
        // Non-blocking mode was for the open alone; left on, a write to a full pipe would fail
        // with EAGAIN instead of waiting.
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        in_place_ = true;
        return;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        fail(std::strerror(EISDIR));
        return;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        fail("it is not a file");
        return;
    }
    const fs::path folder = target_.parent_path();
    const std::string name = target_.filename().string();
    // Both spellings are swept, because the hidden option puts a dot before the part's name.
    sweep_parts(folder, [&](std::string_view stem) { return stem == name || stem == "." + name; });
    const std::string base =
        (options_.hidden ? "." : "") + target_.filename().string() + ".part-" + std::to_string(::getpid());
    for (int n = 1; n <= 100 && fd_ < 0; ++n) {
        temp_ = folder / (base + (n > 1 ? "-" + std::to_string(n) : ""));
        // O_EXCL makes the part a new file, never someone else's. A taken name leads to the next,
        // -2 up to -100; any other error ends the search.
        fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options_.mode);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int saved = errno;
        temp_.clear();
        fail(saved == EEXIST ? std::string("too many files of others beside it") : std::strerror(saved));
        return;
    }
    // The mode given to open is cut by the umask; fchmod is not.
    if (exists) ::fchmod(fd_, st.st_mode & 07777);  // the file keeps its permissions
}

OutputFile::~OutputFile() { abandon(); }

// A failure stays in error_, so a later commit refuses and discards the part, even if further
// writes succeed.
bool OutputFile::write(const void* data, std::size_t size) {
    if (fd_ < 0) return false;
    if (write_all(fd_, static_cast<const char*>(data), size, in_place_)) return true;
    error_ = std::strerror(errno);
    return false;
}

// pwrite does not move the file position, so earlier bytes can be patched between ordinary writes.
// Files written in place are refused, without setting error_.
bool OutputFile::write_at(const void* data, std::size_t size, off_t offset) {
    if (fd_ < 0 || in_place_) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, p, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = std::strerror(errno);
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Returns an empty string on success, else the reason.
std::string OutputFile::commit() {
    if (fd_ < 0) return error_.empty() ? "the file is not open" : error_;
    if (!error_.empty()) {
        abandon();
        return error_;
    }
    const int fd = fd_;
    // Cleared before the close, so that the destructor cannot close the same descriptor number
    // again.
    fd_ = -1;
    if (in_place_) {
        ::close(fd);
        return {};
    }
    auto undo = [&](int error) {
        ::unlink(temp_.c_str());
        temp_.clear();
        return std::string(std::strerror(error));
    };
    // Synced before the rename; otherwise a crash could leave the new name on disk without its
    // data.
    if (options_.sync && ::fsync(fd) != 0) {
        const int saved = errno;
        ::close(fd);
        return undo(saved);
    }
    if (::close(fd) != 0) return undo(errno);
    // The part lies in the target's own folder, so the rename stays within one file system and
    // replaces the old file in one step.
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) return undo(errno);
    temp_.clear();
    return {};
}

// Tries names(1), names(2) and so on up to most, and returns the one it got, or an empty path with
// the reason in error_. Only a taken name leads to the next try. The names must lie on the part's
// file system.
fs::path OutputFile::commit_new(const std::function<fs::path(int)>& names, int most) {
    if (fd_ < 0 || in_place_ || !error_.empty()) {
        if (error_.empty()) error_ = fd_ < 0 ? "the file is not open" : "it is written in place";
        abandon();
        return {};
    }
    const int fd = fd_;
    fd_ = -1;
    const bool synced = !options_.sync || ::fsync(fd) == 0;
    // Kept because close may overwrite the errno of a failed fsync.
    const int sync_errno = errno;
    if (::close(fd) != 0 || !synced) {
        error_ = std::strerror(synced ? errno : sync_errno);
        abandon();
        return {};
    }
    for (int n = 1; n <= most; ++n) {
        const fs::path name = names(n);
        const int problem = rename_no_replace(temp_.c_str(), name.c_str());
        if (problem == 0) {
            temp_.clear();
            return name;
        }
        if (problem != EEXIST) {
            error_ = std::strerror(problem);
            abandon();
            return {};
        }
    }
    error_ = "every name up to " + names(most).filename().string() + " is taken";
    abandon();
    return {};
}

// Returns 0 or the errno value. Testing for the name first would leave a gap in which another
// process could create it; here the kernel checks and renames in one step.
int rename_no_replace(const char* from, const char* to) {
#if defined(SYS_renameat2) && defined(RENAME_NOREPLACE)
    if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // ENOSYS means a kernel without the call, EINVAL a file system without the flag; both go on to
    // the link below.
    if (errno != ENOSYS && errno != EINVAL) return errno;
#endif
    // No such rename here: a link fails on an existing name as the rename would.
    if (::link(from, to) != 0) return errno;
    ::unlink(from);
    return 0;
}

// Can be called repeatedly: after a commit there is no descriptor and no part name left, so
// nothing happens. For a file written in place temp_ is empty, so the target is not removed.
// error_ is kept.
void OutputFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

// Hands the descriptor to the caller and forgets the part without removing it; from then on
// closing it and renaming or deleting the part is the caller's task.
int OutputFile::release() {
    const int fd = fd_;
    fd_ = -1;
    temp_.clear();
    return fd;
}

// The counterpart of release: the new object owns fd and the temporary file, and removes that file
// unless it is committed. Nothing is checked here.
std::unique_ptr<OutputFile> OutputFile::adopt(const fs::path& target, const fs::path& temporary, int fd,
                                              OutputOptions options) {
    std::unique_ptr<OutputFile> f(new OutputFile());
    f->target_ = target;
    f->temp_ = temporary;
    f->options_ = options;
    f->fd_ = fd;
    return f;
}

// No part file here: bytes go to the end of the file itself, and those written before a failure
// stay.
AppendFile::AppendFile(const fs::path& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = errno == ENXIO ? std::string("no one reads that FIFO") : std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) pipe_ = S_ISFIFO(st.st_mode);
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool AppendFile::write(std::string_view bytes) {
    if (fd_ < 0) return false;
    if (write_all(fd_, bytes.data(), bytes.size(), pipe_)) return true;
    error_ = std::strerror(errno);
    return false;
}

// On an early return the destructor of out removes the part, so the old file stays as it was.
std::string write_output(const fs::path& path, std::string_view bytes, OutputOptions options) {
    OutputFile out(path, options);
    if (!out.is_open()) return out.error();
    if (!out.write(bytes)) return out.error();
    return out.commit();
}

// An error halfway gives nullopt, not the bytes read so far; an empty file gives an empty string.
std::optional<std::string> read_input(const fs::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace console
