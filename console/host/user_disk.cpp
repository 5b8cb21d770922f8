/*
 * Keeps a per-user copy of an installed folder of files up to date and moves the process into it.
 * run_from_user_disk finds both folders, has update_user_disk refresh the copy, then rewrites the
 * contract's paths and changes folder. The update runs under a DiskLock and compares size-and-time
 * stamps with a list kept in the copy's parent folder, which parse_copied_list reads and
 * copied_list_text writes. Problems come back as text, where empty means success.
 */
#include "user_disk.h"

#include "output_file.h"

#include <quoted_text.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <vector>

namespace console {

namespace fs = std::filesystem;

namespace {

// Beside the copy: one line a file copied, "SIZE TIME NAME", of the
// installed file it was copied from.
constexpr const char* copied_list = "disk-copied.txt";

// Case is ignored, so a kept entry "main.pac" also finds an installed "main.PAC". The casts are
// needed because tolower on a negative char is undefined.
bool iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> read_whole(const fs::path& p) { return read_input(p); }

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Writes `bytes` in place of `p`, whole or not at all: a file of its own in
// the same folder (its name starting with a dot), on the disk before it is
// renamed over it. The reason when it could not be, or "".
std::string write_whole(const fs::path& p, const std::string& bytes) {
    return write_output(p, bytes, {.sync = true, .hidden = true});
}

// Where the user disk's update holds its lock, beside the copy.
fs::path lock_path(const fs::path& user) { return user.parent_path() / "disk.lock"; }

// A list that cannot be read counts as empty text, which is not garbage: no file has an entry
// then, so the update copies them all again.
std::map<std::string, Copied> read_copied_list(const fs::path& p, bool& garbage) {
    return parse_copied_list(read_whole(p).value_or(""), garbage);
}

// What identifies the installed file a copy came from.
std::string stamp_of(const fs::path& p, std::error_code& ec) {
    // The size comes first and ends at the blank, so the update can cut it out and compare it
    // alone. On an error the stamp is empty and ec says why.
    const auto size = fs::file_size(p, ec);
    if (ec) return {};
    const auto time = fs::last_write_time(p, ec);
    if (ec) return {};
    return std::to_string(size) + " " + std::to_string(static_cast<long long>(time.time_since_epoch().count()));
}

}  // namespace

std::map<std::string, Copied> parse_copied_list(std::string_view text, bool& garbage) {
    std::map<std::string, Copied> copied;
    garbage = false;
    auto number = [](const std::string& t) {
        // The minus sign is let through because a file time before its clock's epoch counts below
        // zero.
        return !t.empty() && t.find_first_not_of("-0123456789") == std::string::npos;
    };
    // Each line (the last one's newline may be missing): four numbers
    // between blanks, then the name, which is the rest of the line.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // When the last newline is missing, end is text.size(), so start lands one past it and the
        // loop ends.
        start = end + 1;
        std::size_t at = 0;
        auto next_word = [&] {
            while (at < line.size() && blank(line[at])) ++at;
            const std::size_t from = at;
            while (at < line.size() && !blank(line[at])) ++at;
            return std::string(line.substr(from, at - from));
        };
        // The calls run from left to right, each taking up where the one before stopped. A line
        // that runs out gives empty words, which number() refuses.
        const std::string size = next_word(), time = next_word(), copy_size = next_word(), copy_time = next_word();
        while (at < line.size() && blank(line[at])) ++at;
        const std::string name(line.substr(at));
        if (!name.empty() && number(size) && number(time) && number(copy_size) && number(copy_time)) {
            // "1 2 3 4 a.pac" becomes a.pac with source "1 2" and copy "3 4". If a name is listed
            // twice, the later line wins.
            copied[name] = {size + " " + time, copy_size + " " + copy_time};
        } else {
            garbage = true;
        }
    }
    return copied;
}

std::string copied_list_text(const std::map<std::string, Copied>& copied) {
    std::string text;
    // The name goes last because it may hold blanks. The map is sorted, so equal entries give
    // equal text.
    for (const auto& [name, c] : copied) text += c.source + " " + c.copy + " " + name + "\n";
    return text;
}

fs::path installed_disk(const fs::path& self, const fs::path& relative) {
    std::error_code ec;
    // This works on the text alone: /opt/bin/zorblatt with ../share/disk gives /opt/share/disk,
    // whatever links lie on the way.
    const fs::path disk = (self.parent_path() / relative).lexically_normal();
    return fs::is_directory(disk, ec) ? disk : fs::path();
}

fs::path user_disk_folder(const Environment& env) {
    const fs::path place = fs::path("zorblatt") / "disk";
    // A relative or empty value falls through to HOME: "relative" with HOME=/h gives
    // /h/.local/share/zorblatt/disk.
    if (auto data = env("XDG_DATA_HOME"); data && !data->empty() && data->front() == '/')
        return fs::path(*data) / place;
    if (auto home = env("HOME"); home && !home->empty()) return fs::path(*home) / ".local" / "share" / place;
    return {};
}

std::string update_user_disk(const fs::path& installed, const fs::path& user, std::span<const UserState> kept) {
    std::error_code ec;
    // This has to precede the lock, whose file lies in the parent folder and could not be created
    // without it.
    fs::create_directories(user, ec);
    if (ec) return "cannot make " + zorblatt::quoted_text(user.string()) + ": " + ec.message();
    // One update at a time; a program writing its files waits for it (and it
    // for them).
    DiskLock lock(user, true);
    // What a killed update left: its files not yet renamed.
    for (const auto& entry : fs::directory_iterator(user, ec)) {
        // Sweeping under the lock spares the pieces of another update that holds it. The dot alone
        // does not condemn a file: ".part-" must be in the name too.
        const std::string name = entry.path().filename().string();
        if (name.size() > 1 && name.front() == '.' && name.find(".part-") != std::string::npos)
            fs::remove(entry.path(), ec);
    }
    const fs::path list = user.parent_path() / copied_list;
    if (fs::is_directory(list, ec)) {
        fs::path aside = list;
        aside += ".set-aside";
        // Earlier folders set aside are kept: the names tried are .set-aside, then .set-aside-2,
        // .set-aside-3 and so on.
        for (int n = 2; fs::exists(aside, ec); ++n) aside = list.string() + ".set-aside-" + std::to_string(n);
        fs::rename(list, aside, ec);
        std::fprintf(stderr, "the list of copied files %s was a folder; it is now %s\n",
                     zorblatt::quoted_text(list.string()).c_str(), zorblatt::quoted_text(aside.string()).c_str());
        if (ec) return "cannot set the folder " + zorblatt::quoted_text(list.string()) + " aside: " + ec.message();
    }
    bool garbage = false;
    std::map<std::string, Copied> copied = read_copied_list(list, garbage);

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(installed, ec)) {
        const std::string name = entry.path().filename().string();
        // A newline in a name would break its line in the list in two, and a leading dot marks the
        // update's own unfinished files.
        if (name.empty() || name.front() == '.' || name.find('\n') != std::string::npos) continue;
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    if (ec) return "cannot read " + zorblatt::quoted_text(installed.string()) + ": " + ec.message();
    std::sort(files.begin(), files.end());

    // Starting from garbage gets a list with bad lines rewritten even when no file needs copying.
    bool changed = garbage;
    for (const fs::path& from : files) {
        const std::string name = from.filename().string();
        const fs::path to = user / name;
        const std::string stamp = stamp_of(from, ec);
        if (ec) return "cannot read " + zorblatt::quoted_text(from.string()) + ": " + ec.message();
        bool keeps = false;
        for (const UserState& state : kept) keeps = keeps || iequal(state.file, name);
        // The copy as it was made: the same size, and for a file the programs
        // do not write, the same time too.
        std::error_code none;
        // A missing copy is no failure here, so its error goes to a variable of its own and leads
        // to a fresh copy below.
        const std::string copy_stamp = stamp_of(to, none);
        const auto entry = copied.find(name);
        if (entry != copied.end() && entry->second.source == stamp && !none) {
            // A program that writes its byte changes the copy's time but not its size. With "7784
            // 10" recorded and "7784 25" found, a kept file compares "7784" with "7784" and is
            // left alone; another file would be copied again.
            const std::string made = entry->second.copy;
            if (copy_stamp == made ||
                (keeps && copy_stamp.substr(0, copy_stamp.find(' ')) == made.substr(0, made.find(' '))))
                continue;
        }

        auto bytes = read_whole(from);
        if (!bytes) return "cannot read " + zorblatt::quoted_text(from.string());
        for (const UserState& state : kept) {
            if (!iequal(state.file, name)) continue;
            const auto mine = read_whole(to);
            // A copy that is missing or ends before the offset has no byte to keep, so the
            // installed one stands.
            if (!mine || mine->size() <= state.offset) continue;
            // With offset 7776, an installed file of 5 bytes grows to 7777, zeros filling the gap
            // before the user's byte.
            if (bytes->size() <= state.offset) bytes->resize(state.offset + 1, '\0');
            (*bytes)[state.offset] = (*mine)[state.offset];
        }
        if (auto problem = write_whole(to, *bytes); !problem.empty())
            return "cannot copy " + zorblatt::quoted_text(name) + ": " + problem;
        // The copy's stamp is taken after the write, so it has the size after any growth above. An
        // early return leaves the list as it was, and the next start copies this run's files
        // again.
        copied[name] = {stamp, stamp_of(to, ec)};
        changed = true;
    }
    if (!changed) return {};
    if (auto problem = write_whole(list, copied_list_text(copied)); !problem.empty())
        return "cannot write " + zorblatt::quoted_text(list.string()) + ": " + problem;
    return {};
}

DiskLock::DiskLock(const fs::path& user, bool exclusive) {
    if (user.empty()) return;
    // O_NOFOLLOW makes the open fail if the lock's name is a symbolic link; O_CLOEXEC keeps a
    // program started by exec from inheriting the lock.
    fd_ = ::open(lock_path(user).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    // A signal can interrupt the wait, which then starts again; any other error goes on without
    // the lock.
    while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {}
}

DiskLock::~DiskLock() {
    // Closing the descriptor lets the lock go. The file stays, so later starts lock the same one.
    if (fd_ >= 0) ::close(fd_);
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
        // An empty path stays empty and its variable untouched; "out.gif" given in /tmp becomes
        // "/tmp/out.gif".
        if (path.empty()) return;
        std::error_code bad;
        const fs::path absolute = fs::absolute(path, bad);
        if (bad) return;
        path = absolute.string();
        ::setenv(variable, path.c_str(), 1);
    };
    make_absolute(contract.keys_path, "ZORBLATT_KEYS");
    if (contract.screen_prefix) make_absolute(*contract.screen_prefix, "ZORBLATT_SCREEN");
    if (contract.trace_file) make_absolute(*contract.trace_file, "ZORBLATT_TRACE");
    make_absolute(contract.record_path, "ZORBLATT_RECORD");
    contract.user_disk = user;
    // This changes the folder for the whole process, so relative names opened from here on are
    // looked up in the copy.
    fs::current_path(user, ec);
    if (ec) return ContractError{"cannot go to " + user.string() + ": " + ec.message()};
#else
    (void)contract;
    (void)kept;
#endif
    return std::nullopt;
}

}  // namespace console
