/*
 * Gives an installed executable a disk of the user's own: finds the installed folder relative to
 * the executable, refreshes a per-user copy of its files and makes that copy the current folder.
 * run_from_user_disk drives the sequence and stops at the first error, while update_user_disk does
 * the copying, guided by a list of size and time stamps kept in the copy's parent folder. The list
 * is written last, so after a run that fails midway the files it had not recorded are copied
 * again.
 */
#include "user_disk.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace console {

namespace fs = std::filesystem;

namespace {

// Beside the copy: one line a file copied, "SIZE TIME NAME", of the
// installed file it was copied from.
constexpr const char* copied_list = "disk-copied.txt";

// The casts to unsigned char matter, since std::tolower is undefined for negative values other
// than EOF. Comparing the sizes first keeps std::equal from reading past the end of b.
bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> read_whole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    // For an empty file this sets a failure flag on s only, not on in, so the result is an empty
    // string and not nullopt.
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

// Writes `bytes` in place of `p`, whole or not at all: a file of its own in
// the same folder, then renamed over it.
std::string write_whole(const fs::path& p, const std::string& bytes) {
    // The part file sits in the target's folder because a rename cannot cross file systems. The
    // process id keeps two programs starting at once from writing to the same part file.
    const fs::path part = p.parent_path() / ("." + p.filename().string() + ".part-" + std::to_string(::getpid()));
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Checked after close, which flushes the buffer, so a disk that fills up at the last
        // moment is noticed before the rename.
        if (!out) {
            std::error_code ignored;
            fs::remove(part, ignored);
            return "cannot write " + part.string();
        }
    }
    std::error_code ec;
    fs::rename(part, p, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        return "cannot write " + p.string() + ": " + ec.message();
    }
    return {};
}

// A missing list reads as an empty one, so every file counts as not yet copied. The name is the
// rest of the line and may hold spaces: "512 99 MY FILE.TXT" gives the name "MY FILE.TXT" the
// stamp "512 99".
std::map<std::string, std::string> read_copied_list(const fs::path& p) {
    std::map<std::string, std::string> copied;
    std::istringstream lines(read_whole(p).value_or(""));
    std::string size, time, name;
    while (lines >> size >> time && std::getline(lines >> std::ws, name)) copied[name] = size + " " + time;
    return copied;
}

// What identifies the installed file a copy came from.
std::string stamp_of(const fs::path& p, std::error_code& ec) {
    const auto size = fs::file_size(p, ec);
    if (ec) return {};
    const auto time = fs::last_write_time(p, ec);
    if (ec) return {};
    return std::to_string(size) + " " + std::to_string(static_cast<long long>(time.time_since_epoch().count()));
}

}  // namespace

fs::path installed_disk(const fs::path& self, const fs::path& relative) {
    std::error_code ec;
    // Folds the ".." parts away: /opt/bin/tool with ../share/disk gives /opt/share/disk.
    const fs::path disk = (self.parent_path() / relative).lexically_normal();
    return fs::is_directory(disk, ec) ? disk : fs::path();
}

fs::path user_disk_folder(const Environment& env) {
    const fs::path place = fs::path("zorblatt") / "disk";
    // A relative XDG_DATA_HOME is passed over as if unset, and HOME is tried next.
    if (auto data = env("XDG_DATA_HOME"); data && !data->empty() && data->front() == '/') return fs::path(*data) / place;
    if (auto home = env("HOME"); home && !home->empty()) return fs::path(*home) / ".local" / "share" / place;
    return {};
}

std::string update_user_disk(const fs::path& installed, const fs::path& user, std::span<const UserState> kept) {
    std::error_code ec;
    fs::create_directories(user, ec);
    if (ec) return "cannot make " + user.string() + ": " + ec.message();
    const fs::path list = user.parent_path() / copied_list;
    std::map<std::string, std::string> copied = read_copied_list(list);

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(installed, ec)) {
        const std::string name = entry.path().filename().string();
        // A name with a line break would split its entry in the list, which holds one file a line.
        if (name.empty() || name.front() == '.' || name.find('\n') != std::string::npos) continue;
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    if (ec) return "cannot read " + installed.string() + ": " + ec.message();
    std::sort(files.begin(), files.end());

    bool changed = false;
    for (const fs::path& from : files) {
        const std::string name = from.filename().string();
        const fs::path to = user / name;
        // Taken before the bytes are read: if the installed file is replaced in between, its stamp
        // differs at the next start and it is copied again.
        const std::string stamp = stamp_of(from, ec);
        if (ec) return "cannot read " + from.string() + ": " + ec.message();
        // For a new name copied[name] adds an empty stamp, which equals no real one. The existence
        // check brings back a file deleted from the copy. While the installed stamp stays the
        // same, the user's changes to the copy are left alone.
        if (copied[name] == stamp && fs::exists(to, ec)) continue;

        auto bytes = read_whole(from);
        if (!bytes) return "cannot read " + from.string();
        // Carries the user's byte into the new contents before they are written. With offset 10
        // and a new file of 4 bytes, the contents grow to 11 bytes, zeros in the gap, and byte 10
        // comes from the user's file. If that file is missing or ends before the offset, the
        // installed byte stands.
        for (const UserState& state : kept) {
            if (!iequal(state.file, name)) continue;
            const auto mine = read_whole(to);
            if (!mine || mine->size() <= state.offset) continue;
            if (bytes->size() <= state.offset) bytes->resize(state.offset + 1, '\0');
            (*bytes)[state.offset] = (*mine)[state.offset];
        }
        if (auto problem = write_whole(to, *bytes); !problem.empty()) return problem;
        copied[name] = stamp;
        changed = true;
    }
    if (!changed) return {};
    std::string text;
    for (const auto& [name, stamp] : copied) {
        if (!stamp.empty()) text += stamp + " " + name + "\n";
    }
    return write_whole(list, text);
}

std::optional<ContractError> run_from_user_disk(RunContract& contract, std::span<const UserState> kept) {
#ifdef ZORBLATT_INSTALLED_DISK
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    const fs::path installed = installed_disk(self, ZORBLATT_INSTALLED_DISK);
    if (installed.empty()) return std::nullopt;
    const fs::path user = user_disk_folder(process_environment());
    if (user.empty()) return ContractError{"no place for the disk: neither XDG_DATA_HOME nor HOME is set"};
    if (auto problem = update_user_disk(installed, user, kept); !problem.empty())
        return ContractError{"cannot copy the disk to " + user.string() + ": " + problem};

    auto make_absolute = [](std::string& path, const char* variable) {
        if (path.empty()) return;
        std::error_code bad;
        // On failure both the path and its environment variable stay as they were.
        const fs::path absolute = fs::absolute(path, bad);
        if (bad) return;
        path = absolute.string();
        ::setenv(variable, path.c_str(), 1);
    };
    make_absolute(contract.keys_path, "ZORBLATT_KEYS");
    if (contract.screen_prefix) make_absolute(*contract.screen_prefix, "ZORBLATT_SCREEN");
    if (contract.trace_file) make_absolute(*contract.trace_file, "ZORBLATT_TRACE");
    make_absolute(contract.record_path, "ZORBLATT_RECORD");
    // Must follow the make_absolute calls, since fs::absolute resolves against the current folder:
    // "out/a.gif" given in /work has to become /work/out/a.gif before the folder changes.
    fs::current_path(user, ec);
    if (ec) return ContractError{"cannot go to " + user.string() + ": " + ec.message()};
#else
    (void)contract;
    (void)kept;
#endif
    return std::nullopt;
}

}  // namespace console
