// DOS paths, names, searches, attributes and file operations on top of the
// host file system.
#pragma once

#include "drives.h"

#include "dos/dos.h"

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>

namespace dos::host {

struct Files {
    const DriveMap& drives;
    // The host name a renamed file had before this run renamed it, by its
    // host path now, so that a move through the temporary name keeps the
    // case of the host name when the DOS name comes back.
    std::map<std::string, std::string> first_name;
};

// What a host folder holds under one DOS name.
struct Entry {
    bool taken = false;    // some host entry has this name, whatever its case
    bool visible = false;  // exactly one, a regular file or folder that fits 8.3
    std::string host_name;
    struct stat st {};
    std::string path;
};

// A regular file that DOS sees at path, or an error.
int find_file(const Files& files, const std::string& path, Entry& entry);

std::optional<int> get_attributes(const Files& files, const std::string& path);
bool file_exists(const Files& files, const std::string& path);
int delete_file(const Files& files, const std::string& path);
int rename_file(Files& files, const std::string& from, const std::string& to);
int replace_file(Files& files, const std::string& from, const std::string& to);
int copy_file(const Files& files, const std::string& from, const std::string& to, bool replace);
int find_first(const Files& files, const std::string& pattern, SearchRecord& record);
int find_next(SearchRecord& record);

// Writes all of it, going on after interruptions; false when the host
// refuses.
bool write_all(int fd, const char* data, std::size_t size);

// The DOS form of a host folder: the drive whose folder holds it (the
// deepest one) and the DOS names below it; none when it lies outside every
// drive or a part of it is invisible to DOS. A relative folder is taken
// from the working directory.
std::optional<std::string> dos_folder(const Files& files, const std::string& working_directory,
                                      const std::string& folder);

}  // namespace dos::host
