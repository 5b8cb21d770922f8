// DOS file access for the programs: files of the current directory, names
// matched without regard to case as DOS does on a case-sensitive host.
#include "core.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace console {

struct DosFile::Impl {
    std::FILE* fp = nullptr;
    bool writable = false;
    std::shared_ptr<void> guard;  // released after the file is closed
    ~Impl() {
        if (fp) std::fclose(fp);
    }
};

DosFile::DosFile() = default;
DosFile::DosFile(DosFile&&) noexcept = default;
DosFile& DosFile::operator=(DosFile&&) noexcept = default;
DosFile::~DosFile() = default;

bool DosFile::is_open() const { return impl_ && impl_->fp; }

std::uint64_t DosFile::size() const {
    if (!is_open()) return 0;
    const long here = std::ftell(impl_->fp);
    std::fseek(impl_->fp, 0, SEEK_END);
    const long end = std::ftell(impl_->fp);
    std::fseek(impl_->fp, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

std::size_t DosFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (!is_open() || out.empty()) return 0;
    if (std::fseek(impl_->fp, static_cast<long>(offset), SEEK_SET) != 0) return 0;
    return std::fread(out.data(), 1, out.size(), impl_->fp);
}

bool DosFile::write_byte_at(std::uint64_t offset, std::uint8_t value) {
    if (!is_open() || !impl_->writable) return false;
    const std::uint64_t length = size();
    if (length < offset) {
        if (std::fseek(impl_->fp, 0, SEEK_END) != 0) return false;
        for (std::uint64_t i = length; i < offset; ++i) {
            if (std::fputc(0, impl_->fp) == EOF) return false;
        }
    }
    if (std::fseek(impl_->fp, static_cast<long>(offset), SEEK_SET) != 0) return false;
    if (std::fputc(value, impl_->fp) == EOF) return false;
    return std::fflush(impl_->fp) == 0;
}

void DosFile::close() { impl_.reset(); }

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// The host file for a DOS name in dir: the exact name if it exists, else the
// first entry equal to it without regard to case.
std::filesystem::path find_ignoring_case(const std::filesystem::path& dir, std::string_view name) {
    std::error_code ec;
    const auto exact = dir / std::string(name);
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    const std::string want = lower(name);
    std::filesystem::path found;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (lower(entry.path().filename().string()) != want) continue;
        if (!entry.is_regular_file(ec)) continue;
        if (found.empty() || entry.path().filename() < found.filename()) found = entry.path();
    }
    return found;
}

}  // namespace

DosFile Console::open_file(std::string_view name, FileAccess access) {
    Core& c = *core_;
    c.advance(work_cost_ms(Work::file_open));
    DosFile f;
    // A DOS name of the current directory only: no folders, no way out of it.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name == "." || name == "..") {
        return f;
    }
    std::filesystem::path path = find_ignoring_case(c.options.directory, name);
    f.impl_ = std::make_unique<DosFile::Impl>();
    if (access == FileAccess::read) {
        if (!path.empty()) f.impl_->fp = std::fopen(path.c_str(), "rb");
    } else {
        if (c.options.write_guard) f.impl_->guard = c.options.write_guard();
        if (path.empty()) {
            path = c.options.directory / std::string(name);
            f.impl_->fp = std::fopen(path.c_str(), "w+b");
        } else {
            f.impl_->fp = std::fopen(path.c_str(), "r+b");
        }
        f.impl_->writable = true;
    }
    if (!f.impl_->fp) f.impl_.reset();
    return f;
}

}  // namespace console
