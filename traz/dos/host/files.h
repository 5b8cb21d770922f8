// DOS paths, names, searches, attributes and file operations on top of the
// host file system.
#pragma once

#include "drives.h"

#include "dos/dos.h"

#include <sys/stat.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace dos::host {

// An open file descriptor, closed with its owner.
struct Fd {
    explicit Fd(int descriptor = -1) : fd(descriptor) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int fd;
};

// A host folder held open. Every operation in it goes through the open
// folder, so it cannot be swapped for another between a check and its use.
struct Folder {
    std::shared_ptr<const Fd> fd;
    std::string real;  // its real host path
    dev_t dev = 0;
    ino_t ino = 0;
    int get() const { return fd ? fd->fd : -1; }
};

// What a folder holds under one DOS name.
struct Entry {
    bool taken = false;     // a host entry has the name, in some case
    bool visible = false;   // DOS sees it: the only one, 8.3, a regular file or folder inside the drives
    bool link = false;      // the entry is a link; folder and real_name are where it leads
    std::string host_name;  // the entry's name in the folder looked in
    Folder folder;          // the folder that really holds the file
    std::string real_name;  // its name there
    struct stat st {};
    std::shared_ptr<const Fd> opened;  // a link's target, held open
};

// The host names of a folder by their DOS form in capitals, read once and
// kept true across this run's own changes; read again when the folder was
// changed otherwise.
struct Listing {
    struct timespec changed {};
    std::unordered_map<std::string, std::vector<std::string>> names;
};

struct ParkedFile {
    Folder folder;          // where it is parked
    std::string name;       // under its parking name
    Folder home;            // where it came from
    std::string home_name;  // its host name there
    std::string seen_name;  // the host name DOS saw it by
    int drive = 0;
    struct stat st {};
};

struct Files {
    const DriveMap& drives;
    std::string tag;              // the program, in the names it leaves
    std::vector<Folder> roots;    // by drive; no fd where unmapped
    std::vector<Folder> current;  // the current directory, from its drive's root
    std::map<std::pair<dev_t, ino_t>, Listing> listings;
    std::map<int, ParkedFile> parked;
    int next_parked = 0;
    std::set<std::pair<dev_t, ino_t>> swept;  // folders cleared of dead copies
    std::minstd_rand random{std::random_device{}()};
};

// Opens the drives' roots and the current directory; false and why when
// the current directory cannot be reached.
bool open_files(Files& files, std::string& error);

// Names a file of this run leaves away from its name: ".TAG.$$$.PID.NAME"
// for a parked file, ".TAG-PID-XXXXXX" for an unfinished copy.
std::string parking_name(const std::string& tag, int pid, const std::string& name);
std::string copy_prefix(const std::string& tag, int pid);

std::optional<int> get_attributes(Files& files, const std::string& path);
bool file_exists(Files& files, const std::string& path);
int park_file(Files& files, const std::string& path, const std::string& folder, Parked& parked);
int unpark_file(Files& files, const Parked& parked, const std::string& to, bool replace);
int restore_parked(Files& files, const Parked& parked);
int drop_parked(Files& files, const Parked& parked);
int copy_file(Files& files, const std::string& from, const std::string& to, bool replace);
int copy_parked(Files& files, const Parked& from, const std::string& to, bool replace);
int find_first(Files& files, const std::string& pattern, SearchRecord& record);
int find_next(Files& files, SearchRecord& record);
void recover_after(Files& files, int id, const std::string& folder);

// A regular file DOS sees at path, held open without following a link for
// it; -1 and errno EPERM when it is a link, else the error of the open.
int open_regular(Files& files, const std::string& path, std::string& host_path);

// Writes all of it, going on after interruptions; false when the host
// refuses.
bool write_all(int fd, const char* data, std::size_t size);

// The DOS form of a host folder: the drive whose folder holds it (the
// deepest one) and the DOS names below it; none when it lies outside every
// drive or a part of it is invisible to DOS. A relative folder is taken
// from the working directory.
std::optional<std::string> dos_folder(Files& files, const std::string& working_directory, const std::string& folder);

}  // namespace dos::host
