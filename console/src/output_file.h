// Files the collection writes for the user (recordings, screen dumps,
// screenshots, settings, the user disk's copies): written under a name of
// their own beside the target and renamed into place, so that the target
// holds the old file or the whole new one and nothing planted at a
// temporary name is written through. A target that is a FIFO or a device is
// written into as it is, never replaced, and never waited for when no one
// reads it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace console {

struct OutputOptions {
    bool sync = true;          // the bytes on the disk before the rename (fsync)
    bool follow_link = false;  // a link at the target stays: its target is written (beside it)
    bool hidden = false;       // the temporary name starts with a dot
    bool new_name = false;     // the target is never touched: commit_new finds the file a free name
    mode_t mode = 0644;
};

class OutputFile {
public:
    // Opens a new file of its own (O_EXCL|O_NOFOLLOW) beside path, or path
    // itself when it is a FIFO or a device. On failure the file is not open
    // and error() says why (the reason alone, without the path).
    OutputFile(const std::filesystem::path& path, OutputOptions options = {});
    ~OutputFile();  // a file not committed is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    int fd() const { return fd_; }
    bool in_place() const { return in_place_; }                       // a FIFO or a device
    const std::filesystem::path& temporary() const { return temp_; }  // empty in place
    const std::filesystem::path& target() const { return target_; }

    // Appends bytes; false (and error()) when they could not all be written.
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // Writes at an offset of the new file (not in place); false on failure.
    bool write_at(const void* data, std::size_t size, off_t offset);

    // Renames the new file into place (synced first when asked); "" or the reason.
    std::string commit();
    // As commit, but never over a file: the new file takes the first free
    // one of names(1), names(2) ... names(most), which it returns; on failure
    // it is removed, the path is empty and error() says why.
    std::filesystem::path commit_new(const std::function<std::filesystem::path(int)>& names, int most = 999);
    // Removes the new file; the target stays as it was.
    void abandon();
    // Lets go of the new file without removing or renaming it, for another
    // program to finish: its descriptor, left open.
    int release();
    // The new file `temporary` of `target` that another program began, open
    // as fd.
    static std::unique_ptr<OutputFile> adopt(const std::filesystem::path& target,
                                             const std::filesystem::path& temporary, int fd,
                                             OutputOptions options = {});

private:
    OutputFile() = default;
    std::filesystem::path target_, temp_;
    OutputOptions options_;
    int fd_ = -1;
    bool in_place_ = false;
    std::string error_;
};

// A log that each program of a run adds lines to (a trace): opened to
// append, made when missing; a FIFO or a device is written into, a FIFO that
// no one reads is refused at once rather than waited for.
class AppendFile {
public:
    explicit AppendFile(const std::filesystem::path& path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    bool is_open() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }  // the reason alone
    bool write(std::string_view bytes);

private:
    int fd_ = -1;
    bool pipe_ = false;
    std::string error_;
};

// Removes the parts that writers before this one left in folder and never
// finished: files named STEM.part-PID or STEM.part-PID-N, for a STEM that
// `mine` takes, whose PID is no running process of ours (none, or another
// program's). The folder is listed once a process; a part that cannot be
// removed is told once through the report set here (nothing by default).
// Every OutputFile sweeps its target's parts before it writes.
void sweep_parts(const std::filesystem::path& folder, const std::function<bool(std::string_view stem)>& mine);
void set_sweep_report(std::function<void(const std::string&)> report);

// Renames from to to unless to exists: 0, or the errno (EEXIST when it
// does). renameat2 with RENAME_NOREPLACE where the kernel and the file
// system have it, else a link and an unlink. Safe in a signal handler.
int rename_no_replace(const char* from, const char* to);

// Writes bytes in place of path as above; "" or the reason it did not.
std::string write_output(const std::filesystem::path& path, std::string_view bytes, OutputOptions options = {});

// The whole of a file, or nothing when it cannot be opened or read.
std::optional<std::string> read_input(const std::filesystem::path& path);

}  // namespace console
