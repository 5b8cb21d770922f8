// The copy program. Each file is copied completely and flushed to disk
// under a hidden name before it takes the target's name (copy_file), and
// with d its source is deleted only then, so an interruption or a failure
// leaves the source in place. A read-only source is not moved at all: DOS
// would refuse to delete it, and a copy left behind would duplicate it.
#include "duplo.h"

namespace duplo {

Options read_options(const std::vector<std::string>& words) {
    Options o;
    bool have_source = false;
    for (const std::string& w : words) {
        if (w[0] == '-') {
            for (char c : dos::upper(w.substr(1))) {
                if (c == 'D')
                    o.move = true;
                else if (c == 'Q')
                    o.quiet = true;
                else if (c == 'V')
                    o.ask_each = true;
                else if (c == '!')
                    o.replace = true;
                else
                    o.usage_error = true;
            }
        } else if (!have_source) {
            o.source = dos::upper(w);
            have_source = true;
        } else if (!o.target) {
            o.target = dos::upper(w);
        } else {
            o.usage_error = true;
        }
    }
    if (!have_source) o.usage_error = true;
    return o;
}

std::string reason(int error) {
    switch (error) {
    case dos::file_not_found: return "file not found";
    case dos::path_not_found: return "path not found";
    case dos::access_denied: return "access denied";
    case dos::invalid_drive: return "invalid drive";
    case dos::not_same_device: return "not same device";
    case dos::file_exists: return "target exists";
    case dos::same_file: return "same file";
    case dos::interrupted: return "interrupted";
    default: return "error " + std::to_string(error);
    }
}

namespace {

constexpr const char* line_end = "\r\n";

struct Program {
    dos::Services& dos;
    Options o;
    int failures = 0;
    bool stopped = false;

    void say(std::string_view text) { dos.write(text); }
};

void fail(Program& p, const std::string& source, const std::string& why) {
    ++p.failures;
    if (p.o.quiet)
        p.say(std::string(p.o.move ? "Can't move " : "Can't copy ") + source + " (" + why + ")" + line_end);
    else
        p.say(" Can't! (" + why + ")" + line_end);
}

void copy_one(Program& p, const std::string& source, const std::string& target) {
    const bool exists = p.dos.file_exists(target);
    if (p.o.ask_each) {
        p.dos.flush_keyboard();
        p.say(std::string(exists ? "Replace " : p.o.move ? "Move " : "Copy ") + source + " --> " + target + "? [y/n/!]: ");
        int key = p.dos.read_reply_key();
        if (key == 'y' || key == 'Y') {
            p.say(std::string("Y") + line_end);
        } else if (key == '!') {
            p.say(std::string("!") + line_end);
            p.o.ask_each = false;
            p.o.replace = true;
        } else if (key == 3) {
            p.say(std::string("^C") + line_end);
            p.stopped = true;
            return;
        } else {
            p.say(std::string("N") + line_end);
            return;
        }
    }
    if (!p.o.quiet)
        p.say(std::string(exists ? "Replacing " : p.o.move ? "Moving " : "Copying ") + source + " --> " + target + " ...");
    auto attributes = p.dos.get_attributes(source);
    if (p.o.move && attributes && (*attributes & dos::attr_read_only)) return fail(p, source, "source is read-only");
    // An answer Y to "Replace" allows replacing this one.
    const bool replace = p.o.replace || p.o.ask_each;
    if (exists && !replace) return fail(p, source, reason(dos::file_exists));
    dos::InterruptHold hold(p.dos);
    if (int e = p.dos.copy_file(source, target, exists); e != dos::ok) return fail(p, source, reason(e));
    if (p.o.move)
        if (int e = p.dos.delete_file(source); e != dos::ok) return fail(p, source, "copied, source not deleted: " + reason(e));
    if (!p.o.quiet) p.say(std::string(" Done") + line_end);
}

}  // namespace

int run(dos::Services& dos, std::string_view command_tail) {
    Program p{dos, read_options(dos::split_tail(command_tail))};
    if (p.o.usage_error) {
        p.say(std::string("Usage: duplo [-dqv!] source [target]") + line_end);
        return 1;
    }
    const std::string& source = p.o.source;
    const std::string folder = source.substr(0, dos::name_start(source));
    // Where each file goes: prefix followed by its name, or one file name.
    std::string prefix;
    std::optional<std::string> file_target;
    if (p.o.target) {
        const std::string& t = *p.o.target;
        auto attributes = dos.get_attributes(t);
        if (t.back() == ':' || dos::is_separator(t.back()))
            prefix = t;
        else if (attributes && (*attributes & dos::attr_directory))
            prefix = t + "\\";
        else if (dos::has_wildcards(source.substr(folder.size()))) {
            p.say(t + ": Target must be a directory" + line_end);
            return 1;
        } else
            file_target = t;
    }
    bool found_any = false;
    dos::SearchRecord search;
    for (int r = dos.find_first(source, search); r == dos::ok && !p.stopped; r = dos.find_next(search)) {
        const std::string path = folder + search.name;
        if (!dos.file_exists(path)) continue;
        found_any = true;
        copy_one(p, path, file_target ? *file_target : prefix + search.name);
    }
    if (!found_any && !p.stopped) {
        p.say(source + ": Not found" + line_end);
        return 1;
    }
    return p.failures > 0 || p.stopped ? 1 : 0;
}

}  // namespace duplo
