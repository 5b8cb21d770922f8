#include "outside_start.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace console {

namespace {

std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// An executable regular file named `name` in dir, the case of names ignored;
// of several, the first in byte order.
std::filesystem::path find_in(const std::filesystem::path& dir, const std::string& name) {
    std::error_code ec;
    const auto exact = dir / name;
    // The exact spelling wins and saves the walk through the folder.
    if (std::filesystem::is_regular_file(exact, ec) && ::access(exact.c_str(), X_OK) == 0) return exact;
    const std::string want = lower(name);
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (lower(entry.path().filename().string()) != want) continue;
        if (!entry.is_regular_file(ec) || ::access(entry.path().c_str(), X_OK) != 0) continue;
        // Folders are listed in no fixed order, so the smallest name is kept: of "Foo" and "foo"
        // it is "Foo".
        if (found.empty() || entry.path().filename() < found.filename()) found = entry.path();
    }
    return found;
}

}  // namespace

std::filesystem::path find_outside_program(const std::string& name, const std::string& path_variable) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto p = find_in(self.parent_path(), name);
        if (!p.empty()) return p;
    }
    for (std::size_t start = 0; start <= path_variable.size();) {
        std::size_t end = path_variable.find(':', start);
        if (end == std::string::npos) end = path_variable.size();
        const std::string dir(path_variable, start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        auto p = find_in(dir, name);
        if (!p.empty()) return p;
    }
    return {};
}

bool same_executable(const std::filesystem::path& file) {
    struct stat a {
    }, b{};
    return ::stat(file.c_str(), &a) == 0 && ::stat("/proc/self/exe", &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

std::string exec_program(const std::filesystem::path& file, const std::string& name) {
    std::string arg0 = lower(name);
    // The new program gets its name and no options; the environment is what carries the run's
    // settings over.
    char* args[] = {arg0.data(), nullptr};
    ::execv(file.c_str(), args);
    return std::strerror(errno);
}

}  // namespace console
