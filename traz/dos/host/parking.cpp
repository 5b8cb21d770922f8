// Parking and recovery. A file taken away from its name waits under a
// parking name of this run (".TAG.$$$.PID.NAME") in a folder of its drive,
// which no search lists, until it gets a name again, goes back home or is
// deleted. After a run that was killed, its parked files go back under
// their names and its unfinished copies are removed (recover_after).
#include "files.h"
#include "files_shared.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dos::host {

ParkedFile* parked_file(Files& files, const Parked& parked) {
    auto it = files.parked.find(parked.id);
    return it == files.parked.end() ? nullptr : &it->second;
}

std::string parking_name(const std::string& tag, int pid, const std::string& name) {
    return "." + tag + ".$$$." + std::to_string(pid) + "." + name;
}

int park_file(Files& files, const std::string& path, const std::string& folder, Parked& parked) {
    Place from, to;
    Entry source;
    if (int e = find_file(files, path, from, source); e != ok) return e;
    to = resolve(files, folder);
    if (to.error != ok) return to.error;
    if (!to.folder_itself()) return path_not_found;
    if (from.drive != to.drive) return not_same_device;
    const std::string name = parking_name(files.tag, getpid(), source.real_name);
    if (int e = rename_new(source.folder, source.real_name, to.folder(), name); e != ok)
        return e == dos::file_exists ? access_denied : e;
    note(files, source.folder, source.real_name, false);
    changed(files, to.folder());
    struct stat st;
    if (fstatat(to.folder().get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
        // Something other than a file took the name after it was looked at.
        if (rename_new(to.folder(), name, source.folder, source.real_name) == ok)
            note(files, source.folder, source.real_name, true);
        changed(files, to.folder());
        return access_denied;
    }
    parked.id = files.next_parked++;
    parked.read_only = read_only(st);
    files.parked[parked.id] =
        ParkedFile{to.folder(), name, source.folder, source.real_name, source.host_name, from.drive, st};
    return ok;
}

int unpark_file(Files& files, const Parked& parked, const std::string& to, bool replace) {
    ParkedFile* f = parked_file(files, parked);
    if (!f) return file_not_found;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Place place;
        if (int e = new_name(files, to, place); e != ok) return e;
        if (place.drive != f->drive) return not_same_device;
        const Entry target = look_up(files, place.folder(), place.name);
        int result = ok;
        if (!target.taken) {
            const std::string name = host_name_for(f->seen_name, place.name);
            result = rename_new(f->folder, f->name, place.folder(), name);
            if (result == dos::file_exists) {
                // Someone else took the name after the folder was read.
                listing(files, place.folder(), true);
                continue;
            }
            if (result == ok) note(files, place.folder(), name, true);
        } else if (!target.visible || !S_ISREG(target.st.st_mode) || !replace || read_only(target.st)) {
            return access_denied;
        } else if (!same_file(target.st, f->st)) {
            // The host rename replaces the old file in one step, so a
            // failure leaves it in place.
            result = renameat(f->folder.get(), f->name.c_str(), target.folder.get(), target.real_name.c_str()) == 0
                         ? ok
                         : from_errno(errno);
        } else if (target.link && same_folder(target.folder, f->folder) && target.real_name == f->name) {
            // A link to the parked file itself: the file takes the link's place.
            result = renameat(f->folder.get(), f->name.c_str(), place.folder().get(), target.host_name.c_str()) == 0
                         ? ok
                         : from_errno(errno);
        } else {
            // Another name of the same file: the file is there already.
            result = unlinkat(f->folder.get(), f->name.c_str(), 0) == 0 ? ok : from_errno(errno);
        }
        if (result == ok) {
            changed(files, target.taken ? target.folder : place.folder());
            changed(files, f->folder);
            files.parked.erase(parked.id);
        }
        return result == dos::file_exists ? access_denied : result;
    }
    return access_denied;
}

int restore_parked(Files& files, const Parked& parked) {
    ParkedFile* f = parked_file(files, parked);
    if (!f) return file_not_found;
    int result = rename_new(f->folder, f->name, f->home, f->home_name);
    if (result != ok) return result == dos::file_exists ? access_denied : result;
    note(files, f->home, f->home_name, true);
    changed(files, f->folder);
    files.parked.erase(parked.id);
    return ok;
}

int drop_parked(Files& files, const Parked& parked) {
    ParkedFile* f = parked_file(files, parked);
    if (!f) return file_not_found;
    if (unlinkat(f->folder.get(), f->name.c_str(), 0) != 0) return from_errno(errno);
    changed(files, f->folder);
    files.parked.erase(parked.id);
    return ok;
}

void recover_after(Files& files, int id, const std::string& folder_path) {
    const Place place = resolve(files, folder_path);
    if (place.error != ok || !place.folder_itself()) return;
    const Folder& folder = place.folder();
    const std::string number = std::to_string(id);
    const std::string parked_mark = ".$$$." + number + ".", copy_mark = "-" + number + "-";
    for (const std::string& name : read_folder(folder)) {
        // ".TAG" and then ".$$$.ID.NAME" or "-ID-XXXXXX".
        const std::size_t tag_end = name.find_first_of(".-", 1);
        if (name[0] != '.' || tag_end == std::string::npos) continue;
        const std::string_view rest = std::string_view(name).substr(tag_end);
        if (rest.substr(0, parked_mark.size()) == parked_mark && rest.size() > parked_mark.size()) {
            // A file it had taken away: back under its name, unless another
            // took that name meanwhile.
            const std::string home(rest.substr(parked_mark.size()));
            if (rename_new(folder, name, folder, home) == ok) note(files, folder, home, true);
        } else if (rest.substr(0, copy_mark.size()) == copy_mark && rest.size() == copy_mark.size() + 6) {
            unlinkat(folder.get(), name.c_str(), 0);  // its unfinished copy
        }
    }
    changed(files, folder);
}

}  // namespace dos::host
