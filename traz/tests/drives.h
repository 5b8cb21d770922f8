// Temporary folders mapped as drives, never the real root, and the DOS
// layer over them with captured output and a scripted keyboard.
#pragma once

#include "dos/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace traz_test {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Letters C and D (or others), each a folder below one temporary folder.
struct Drives {
    fs::path base;
    std::string letters;
    std::vector<std::string> path_folders;  // host PATH, in order
    std::string extra_drives;               // appended to the mapping
    int output_fd = -1;
    int null_fd = -1;
    fs::path output_file;

    explicit Drives(std::string drive_letters = "CD") : letters(std::move(drive_letters)) {
        std::string pattern = (fs::temp_directory_path() / "traz-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        base = fs::canonical(pattern);
        if (base == "/" || base.parent_path() == "/") throw std::runtime_error("refusing a drive near the root");
        for (char l : letters) fs::create_directories(folder(l));
        output_file = base / "child-output";
        output_fd = open(output_file.c_str(), O_CREAT | O_RDWR | O_APPEND | O_CLOEXEC, 0600);
        null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    ~Drives() {
        if (output_fd >= 0) close(output_fd);
        if (null_fd >= 0) close(null_fd);
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    Drives(const Drives&) = delete;
    Drives& operator=(const Drives&) = delete;

    fs::path folder(char letter) const { return base / std::string(1, static_cast<char>(std::tolower(letter))); }
    // A host path below the base: "c/sub/a.txt" lies in drive C's folder.
    fs::path host(const std::string& where) const { return base / where; }

    void put(const std::string& where, const std::string& content, bool read_only = false) const {
        fs::path p = host(where);
        fs::create_directories(p.parent_path());
        if (fs::exists(p)) fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
        std::ofstream(p, std::ios::binary) << content;
        if (read_only)
            fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
    }
    void dir(const std::string& where) const { fs::create_directories(host(where)); }
    std::optional<std::string> content(const std::string& where) const {
        fs::path p = host(where);
        if (!fs::is_regular_file(p)) return std::nullopt;
        return read_text(p);
    }
    bool read_only(const std::string& where) const {
        return (fs::status(host(where)).permissions() & fs::perms::owner_write) == fs::perms::none;
    }
    // Every regular file in the drives' folders, hidden ones too:
    // "c/sub/a.txt" -> content.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        for (char l : letters)
            for (auto& e : fs::recursive_directory_iterator(folder(l)))
                if (e.is_regular_file() && !e.is_symlink())
                    all[fs::relative(e.path(), base).string()] = read_text(e.path());
        return all;
    }
    std::string child_output() const { return read_text(output_file); }

    std::string mapping() const {
        std::string spec;
        for (char l : letters) spec += std::string(spec.empty() ? "" : ";") + l + "=" + folder(l).string();
        return spec + extra_drives;
    }
    dos::HostSetup setup(const std::string& cwd = "c") const {
        dos::HostSetup s;
        s.environment.push_back(std::string(dos::drives_variable) + "=" + mapping());
        std::string path;
        for (const std::string& f : path_folders) path += (path.empty() ? "" : ":") + f;
        s.environment.push_back("PATH=" + path);
        s.working_directory = host(cwd).string();
        s.input_fd = null_fd;
        s.output_fd = output_fd;
        return s;
    }
};

// A built program run as a process of its own: its arguments as a shell
// passes them, in the setup's folder with its environment, standard input
// from /dev/null; in_child runs in the child just before the program.
struct Started {
    pid_t pid = -1;
    std::string output;  // the file its standard output goes to
};

struct Ran {
    int status = 0;
    std::string out;
    bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

inline Started start_binary(const std::string& binary, const std::vector<std::string>& args,
                            const dos::HostSetup& setup, const std::function<void()>& in_child = {}) {
    Started started;
    started.output = (std::filesystem::temp_directory_path() / "traz-out-XXXXXX").string();
    const int out = mkstemp(started.output.data());
    if (out < 0) throw std::runtime_error("mkstemp failed");
    std::vector<std::string> words = {binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = setup.environment;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    started.pid = fork();
    if (started.pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || chdir(setup.working_directory.c_str()) != 0) _exit(120);
        if (in_child) in_child();
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(121);
    }
    close(out);
    return started;
}

inline Ran finish(const Started& started) {
    Ran ran;
    waitpid(started.pid, &ran.status, 0);
    ran.out = read_text(started.output);
    std::filesystem::remove(started.output);
    return ran;
}

inline Ran run_binary(const std::string& binary, const std::vector<std::string>& args, const dos::HostSetup& setup,
                      const std::function<void()>& in_child = {}) {
    return finish(start_binary(binary, args, setup, in_child));
}

// The DOS layer over the drives; output and keys are the test's.
struct Machine {
    dos::Services dos;
    std::string out;
    std::string typeahead;  // thrown away by a flush
    std::string keys;       // typed after the question shows
    int flushes = 0;

    explicit Machine(const Drives& drives, const std::string& cwd = "c") : Machine(drives.setup(cwd)) {}
    explicit Machine(const dos::HostSetup& setup) {
        std::string error;
        auto services = dos::open_host(setup, error);
        if (!services) throw std::runtime_error(error);
        dos = *services;
        dos.write = [this](std::string_view text) { out += text; };
        dos.flush_keyboard = [this] {
            ++flushes;
            typeahead.clear();
        };
        dos.read_reply_key = [this]() -> int {
            std::string& from = typeahead.empty() ? keys : typeahead;
            if (from.empty()) return dos::end_of_input;
            int key = static_cast<unsigned char>(from[0]);
            from.erase(0, 1);
            return key;
        };
    }
};

}  // namespace traz_test
