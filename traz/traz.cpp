// The file mover.
//
// On one drive a file is moved by taking it away from its name (parking it)
// in the current directory of its drive, so that the source keeps its name
// until the old target is gone; between drives the whole element is handed
// to DUPLO.EXE.
//
// Nothing is ever lost:
// - a parked file waits under a name of this run's own that no search
//   lists and no other run uses (DOS used "TRAZ.$$$", which another run or
//   a file of that name could take), and no file is deleted to make room
//   for it;
// - the old target goes and the file takes its place in one step
//   (unpark_file), so a rename that fails after the delete cannot lose it;
// - interrupts are held off while a file is away from its real name;
// - a path longer than its buffer is reported and skipped, never cut into
//   another name;
// - a copy program that was killed is reported, and what it left is put
//   back.
#include "traz.h"

namespace traz {

Arguments read_arguments(const std::vector<std::string>& words) {
    Arguments a;
    for (const std::string& w : words) {
        if (w[0] == '-') {
            for (char c : dos::upper(w.substr(1))) {
                if (c == 'Q')
                    a.quiet = true;
                else if (c == 'V')
                    a.ask_each = true;
                else
                    a.usage_error = true;
            }
        } else if (!a.source_list) {
            a.source_list = w;
        } else if (!a.target) {
            a.target = w;
        } else {
            a.usage_error = true;
        }
    }
    if (!a.source_list) a.usage_error = true;
    return a;
}

Element split_element(std::string_view element) {
    Element e;
    std::size_t prefix = element.size() >= 2 && element[1] == ':' ? 2 : 0;
    std::size_t name = dos::name_start(element);
    e.drive_prefix = element.substr(0, prefix);
    e.directory_part = element.substr(prefix, name - prefix);
    e.name_part = element.substr(name);
    return e;
}

char drive_of(std::string_view path, char current_drive) {
    return path.size() >= 2 && path[1] == ':' ? path[0] : current_drive;
}

std::string parking_folder(const std::string& drive_prefix) { return drive_prefix; }

std::string target_for(const std::string& target_path, std::optional<std::size_t> name_slot, std::string_view name) {
    if (!name_slot) return target_path;
    return target_path.substr(0, *name_slot) + std::string(name);
}

std::string option_word(bool quiet, bool ask_each) {
    std::string word = "-d";
    if (quiet) word += "q";
    if (ask_each) word += "v";
    return word + "!";
}

std::string copy_tail(bool quiet, bool ask_each, const std::string& source_path, const std::string& target_path) {
    return option_word(quiet, ask_each) + " " + source_path + " " + target_path;
}

Reply reply_for(int key) {
    if (key == 'y' || key == 'Y') return Reply::yes;
    if (key == '!') return Reply::all;
    if (key == 3) return Reply::stop;
    return Reply::no;
}

std::vector<std::string> program_candidates(std::string_view path_value) {
    constexpr std::size_t limit = 255;
    bool cut = path_value.size() > limit;
    std::string_view value = path_value.substr(0, limit);
    if (cut && path_value[limit] != ';')
        value = value.substr(0, value.rfind(';') == std::string_view::npos ? 0 : value.rfind(';'));
    std::vector<std::string> candidates;
    std::size_t pos = 0;
    while (pos < value.size()) {
        std::size_t end = value.find(';', pos);
        if (end == std::string_view::npos) end = value.size();
        std::string directory(value.substr(pos, end - pos));
        pos = end + 1;
        if (directory.empty()) continue;
        if (!dos::is_separator(directory.back())) directory += "\\";
        candidates.push_back(directory + "DUPLO.EXE");
    }
    return candidates;
}

namespace {

constexpr const char* line_end = "\r\n";

// The program-wide variables.
struct Program {
    dos::Services& dos;
    bool quiet = false;
    bool ask_each = false;
    std::string source_list;
    std::string target_path;
    std::optional<std::size_t> name_slot;
    char current_drive = 'C';
    bool stopped = false;  // Ctrl-C answered

    void say(std::string_view text) { dos.write(text); }
};

int usage(Program& p) {
    p.say("Usage: traz! [-qv] file,file,... target\r\n");
    p.say("With multiple sources, target must be directory\r\n");
    p.say("TRAZ Version 2.3\r\n");
    return 1;
}

// Moves one file, parked in the current directory of its drive meanwhile.
bool move_file(Program& p, const std::string& source, const std::string& destination, const std::string& parking) {
    dos::InterruptHold hold(p.dos);
    dos::Parked parked;
    if (p.dos.park_file(source, parking, parked) != dos::ok) return false;
    try {
        if (p.dos.unpark_file(parked, destination, true) == dos::ok) return true;
    } catch (...) {
        // Out of memory: the file goes back before the program stops.
        p.dos.restore_parked(parked);
        throw;
    }
    p.dos.restore_parked(parked);
    return false;
}

void report_failure(Program& p, const std::string& source_path) {
    if (p.quiet)
        p.say("Can't move " + source_path + line_end);
    else
        p.say(std::string(" Can't!") + line_end);
}

std::optional<std::string> find_program(Program& p) {
    // A DUPLO.EXE that others could have put there or changed is passed over.
    if (p.dos.file_exists("DUPLO.EXE") && p.dos.can_run("DUPLO.EXE")) return std::string("DUPLO.EXE");
    auto path = p.dos.environment("PATH");
    if (!path) return std::nullopt;
    for (const std::string& candidate : program_candidates(*path)) {
        if (!p.dos.file_exists(candidate)) continue;
        if (candidate.size() > max_program_path) {
            p.say(candidate + ": Path too long" + line_end);
            continue;
        }
        if (p.dos.can_run(candidate)) return candidate;
    }
    return std::nullopt;
}

void move_between_drives(Program& p, const Element& e, const std::string& source_path) {
    std::string tail = copy_tail(p.quiet, p.ask_each, source_path, p.target_path);
    if (tail.size() > max_tail) {
        p.say(source_path + ": Command too long" + line_end);
        return;
    }
    auto program = find_program(p);
    if (!program) {
        p.say(std::string("Can't spawn DUPLO.EXE") + line_end);
        return;
    }
    const dos::ProgramEnd end = p.dos.run_program(*program, tail);
    if (!end.started) {
        p.say(std::string("Can't spawn DUPLO.EXE") + line_end);
    } else if (end.killed) {
        // It could not say so itself, and it may have left a file away from
        // its name or an unfinished copy.
        p.dos.recover_after(end.id, e.drive_prefix + e.directory_part);
        p.dos.recover_after(end.id, p.target_path.substr(0, dos::name_start(p.target_path)));
        report_failure(p, source_path);
    }
}

void move_on_drive(Program& p, const Element& e, const std::string& pattern_path) {
    const std::string folder = e.drive_prefix + e.directory_part;
    const std::string parking = parking_folder(e.drive_prefix);
    bool found_any = false;
    dos::SearchRecord search;
    for (int r = p.dos.find_first(pattern_path, search); r == dos::ok; r = p.dos.find_next(search)) {
        found_any = true;
        const std::string source_path = folder + search.name;
        if (!p.dos.file_exists(source_path)) continue;
        if (source_path.size() > max_path) {
            p.say(source_path + ": Path too long" + line_end);
            continue;
        }
        const std::string target = target_for(p.target_path, p.name_slot, search.name);
        if (target.size() > max_path) {
            p.say(target + ": Path too long" + line_end);
            continue;
        }
        const bool target_exists = p.dos.file_exists(target);
        if (p.ask_each) {
            p.dos.flush_keyboard();
            p.say(std::string(target_exists ? "Replace " : "Move ") + source_path + " --> " + target + "? [y/n/!]: ");
            switch (reply_for(p.dos.read_reply_key())) {
                case Reply::yes: p.say(std::string("Y") + line_end); break;
                case Reply::all:
                    p.say(std::string("!") + line_end);
                    p.ask_each = false;
                    break;
                case Reply::stop:
                    p.say(std::string("^C") + line_end);
                    p.stopped = true;
                    return;
                case Reply::no: p.say(std::string("N") + line_end); continue;
            }
            if (!p.quiet) p.say(target_exists ? "Replacing ..." : "Moving ...");
        } else if (!p.quiet) {
            p.say(std::string(target_exists ? "Replacing " : "Moving ") + source_path + " --> " + target + " ...");
        }
        if (move_file(p, source_path, target, parking)) {
            if (!p.quiet) p.say(std::string(" Done") + line_end);
        } else {
            report_failure(p, source_path);
        }
    }
    if (!found_any) p.say(pattern_path + ": Not found" + line_end);
}

void move_element(Program& p, std::string_view element) {
    // An empty element names nothing; handing it on would shift the words
    // of the copy program's tail.
    if (element.empty()) {
        p.say(std::string(": Not found") + line_end);
        return;
    }
    const Element e = split_element(element);
    const std::string source_path = e.drive_prefix + e.directory_part + e.name_part;
    if (e.directory_part.size() > max_path || source_path.size() > max_path) {
        p.say(source_path + ": Path too long" + line_end);
        return;
    }
    const char source_drive = drive_of(source_path, p.current_drive);
    const char target_drive = drive_of(p.target_path, p.current_drive);
    if (source_drive != target_drive)
        move_between_drives(p, e, source_path);
    else
        move_on_drive(p, e, source_path);
}

}  // namespace

int run(dos::Services& dos, std::string_view command_tail) {
    Program p{dos};
    const Arguments a = read_arguments(dos::split_tail(command_tail));
    if (a.usage_error) return usage(p);
    p.quiet = a.quiet;
    p.ask_each = a.ask_each;
    p.source_list = dos::upper(*a.source_list);
    const TargetChoice t = classify_target(a.target, p.source_list, [&](const std::string& path) {
        auto attributes = dos.get_attributes(path);
        return attributes && (*attributes & dos::attr_directory);
    });
    if (t.usage_error) return usage(p);
    p.target_path = t.target_path;
    p.name_slot = t.name_slot;
    p.current_drive = static_cast<char>('A' + dos.current_drive());

    std::size_t begin = 0;
    while (true) {
        std::size_t comma = p.source_list.find(',', begin);
        std::string_view list = p.source_list;
        move_element(p, list.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (p.stopped) return 1;
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    return 0;
}

}  // namespace traz
