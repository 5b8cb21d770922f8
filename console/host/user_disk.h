// An installed collection's disk. The disk in the install tree is read-only,
// so the programs run in a copy of it in the user's data folder, brought up
// to date at every start.
#pragma once

#include "run_contract.h"

#include <console_host>

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace console {

// The disk of an installed collection for the executable at `self`: the
// folder `relative` from the executable's folder, when there is one;
// otherwise empty (the executable runs from a build folder).
std::filesystem::path installed_disk(const std::filesystem::path& self, const std::filesystem::path& relative);

// The user's copy: $XDG_DATA_HOME/zorblatt/disk, else
// ~/.local/share/zorblatt/disk; empty when neither variable is set.
std::filesystem::path user_disk_folder(const Environment& env);

// The list of copies beside the user's copy: one line a file copied,
// "SIZE TIME COPYSIZE COPYTIME NAME", the installed file's size and time, then
// the copy's as it was made. Lines that do not read so are passed over and
// `garbage` says there were some (the list is then written again without them).
struct Copied {
    std::string source, copy;  // "SIZE TIME" each
    bool operator==(const Copied&) const = default;
};
std::map<std::string, Copied> parse_copied_list(std::string_view text, bool& garbage);
std::string copied_list_text(const std::map<std::string, Copied>& copied);

// Brings the user's copy up to date with the installed disk: copies every
// file that the copy lacks or that is not the one it was copied from (a list
// beside the copy holds the size and time of each file copied), each whole
// or not at all. A file of `kept` keeps the user's byte: a newer version of
// it brings its other bytes only. Returns "", or what went wrong.
std::string update_user_disk(const std::filesystem::path& installed, const std::filesystem::path& user,
                             std::span<const UserState> kept);

// The lock on the user's copy: exclusive while it is brought up to date,
// shared while a program writes a file in it, so that neither loses the
// other's bytes. Held until it goes; a lock that cannot be had is no lock.
class DiskLock {
public:
    DiskLock(const std::filesystem::path& user, bool exclusive);
    ~DiskLock();
    DiskLock(const DiskLock&) = delete;
    DiskLock& operator=(const DiskLock&) = delete;

private:
    int fd_ = -1;
};

// For an installed executable: the user's copy brought up to date and made
// the current folder, the contract's paths made absolute first (and set so
// in the environment for a start by exec), since the user gave them from
// the folder they were in. Nothing for a build folder's executable.
std::optional<ContractError> run_from_user_disk(RunContract& contract, std::span<const UserState> kept);

}  // namespace console
