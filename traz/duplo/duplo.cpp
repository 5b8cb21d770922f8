// The copy program. Each file is copied completely and flushed to disk
// under a hidden name before it takes the target's name. With d the source
// is first taken away from its name (parked), copied from there and deleted
// from there, so the file deleted is the file copied whatever others do with
// the name meanwhile; an interruption or a failure gives it its name back.
// A read-only source is not moved at all: DOS would refuse to delete it,
// and a copy left behind would duplicate it.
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

// Each gives why the file was not copied, or nothing.
std::string copy_one(Program& p, const std::string& source, const std::string& target, bool exists, bool replace) {
    if (exists && !replace) return reason(dos::file_exists);
    const int e = p.dos.copy_file(source, target, exists);
    return e == dos::ok ? std::string() : reason(e);
}

std::string move_one(Program& p, const std::string& source, const std::string& target, bool exists, bool replace) {
    dos::Parked taken;
    if (int e = p.dos.park_file(source, source.substr(0, dos::name_start(source)), taken); e != dos::ok)
        return reason(e);
    std::string why;
    try {
        if (taken.read_only)
            why = "source is read-only";
        else if (exists && !replace)
            why = reason(dos::file_exists);
        else if (int e = p.dos.copy_parked(taken, target, exists); e != dos::ok)
            why = reason(e);
        else if (int d = p.dos.drop_parked(taken); d != dos::ok)
            why = "copied, source not deleted: " + reason(d);
        else
            return {};
    } catch (...) {
        // Out of memory: the source gets its name back before the program stops.
        p.dos.restore_parked(taken);
        throw;
    }
    p.dos.restore_parked(taken);
    return why;
}

void ask_and_copy(Program& p, const std::string& source, const std::string& target) {
    const bool exists = p.dos.file_exists(target);
    if (p.o.ask_each) {
        p.dos.flush_keyboard();
        p.say(std::string(exists     ? "Replace "
                          : p.o.move ? "Move "
                                     : "Copy ") +
              source + " --> " + target + "? [y/n/!]: ");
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
        p.say(std::string(exists     ? "Replacing "
                          : p.o.move ? "Moving "
                                     : "Copying ") +
              source + " --> " + target + " ...");
    // An answer Y to "Replace" allows replacing this one.
    const bool replace = p.o.replace || p.o.ask_each;
    dos::InterruptHold hold(p.dos);
    const std::string why =
        p.o.move ? move_one(p, source, target, exists, replace) : copy_one(p, source, target, exists, replace);
    if (!why.empty()) return fail(p, source, why);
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
        ask_and_copy(p, path, file_target ? *file_target : prefix + search.name);
    }
    if (!found_any && !p.stopped) {
        p.say(source + ": Not found" + line_end);
        return 1;
    }
    return p.failures > 0 || p.stopped ? 1 : 0;
}

}  // namespace duplo
