// What the three parts of the file services (files.cpp: names and
// listings; copying.cpp; parking.cpp) share: a DOS path taken apart, the
// folder listings and name lookup, and the host renames. Internal to
// dos/host.
#pragma once

#include "files.h"

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace dos::host {

// A DOS path taken apart: the folders down to where it lies, and its last
// part.
struct Place {
    int error = ok;
    int drive = 0;
    std::vector<Folder> chain;  // from the drive's root; ".." goes back one
    std::string name;           // last part in capitals; empty for a folder itself
    const Folder& folder() const { return chain.back(); }
    bool folder_itself() const { return name.empty(); }
    bool at_root() const { return chain.size() == 1; }
};

// The DOS error of a host errno.
int from_errno(int e);

bool read_only(const struct stat& st);
bool same_file(const struct stat& a, const struct stat& b);
bool same_folder(const Folder& a, const Folder& b);

// Every host name of a folder but "." and "..".
std::vector<std::string> read_folder(const Folder& folder);

// The folder's listing, read again when fresh or changed by someone else.
Listing& listing(Files& files, const Folder& folder, bool fresh = false);

// This run changed a folder: its listing is still true.
void changed(Files& files, const Folder& folder);

// This run's own change of a name in a folder, kept in its listing.
void note(Files& files, const Folder& folder, const std::string& host_name, bool added);

// What a folder holds under the DOS name (in capitals).
Entry look_up(Files& files, const Folder& folder, const std::string& name);

// A DOS path taken apart down to its last part.
Place resolve(Files& files, std::string_view path);

// A regular file that DOS sees at path, or an error.
int find_file(Files& files, const std::string& path, Place& place, Entry& entry);

// Where a new file may take the name path: a name DOS can write, not a
// device, in a folder that exists.
int new_name(Files& files, const std::string& path, Place& place);

// A host rename that never replaces an existing name.
int rename_new(const Folder& from, const std::string& from_name, const Folder& to, const std::string& to_name);

// The host name a file gets under a new DOS name: the one DOS saw it by
// when the DOS name is that one again, else the DOS name in lower case.
std::string host_name_for(const std::string& seen_name, const std::string& dos);

// The record of a file this run parked; null when there is none.
ParkedFile* parked_file(Files& files, const Parked& parked);

}  // namespace dos::host
