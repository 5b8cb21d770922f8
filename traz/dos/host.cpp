// The DOS services on top of the host, wired together: the drive mapping
// (host/drives), names, searches and file operations (host/files), the
// keyboard and character output (host/terminal), interrupts, the
// environment and program start (host/processes).
#include "host.h"

#include "host/terminal.h"

#include <memory>

namespace dos {

namespace {

// The state behind one set of services. Members are initialised in the order declared, so setup
// and drives must stay above files, terminal and processes, which are built from them. Setup is
// held by value, so the caller's own may go away after open_host.
struct Host {
    Host(const HostSetup& s, host::DriveMap d) : setup(s), drives(std::move(d)) {}
    const HostSetup setup;
    const host::DriveMap drives;
    host::Files files{drives, setup.program};
    host::Terminal terminal{setup.input_fd, setup.output_fd};
    host::Processes processes{setup};
};

}  // namespace

std::optional<Services> open_host(const HostSetup& setup, std::string& error) {
    auto drives = host::open_drives(setup, error);
    if (!drives) return std::nullopt;
    // Every function below captures this pointer, so the Host lives as long as any of them does,
    // and a copied Services record works on the same Host as the original.
    auto h = std::make_shared<Host>(setup, std::move(*drives));
    if (!host::open_files(h->files, error)) return std::nullopt;
    using std::string;
    Services s;
    s.current_drive = [h] { return h->drives.current_drive; };
    s.get_attributes = [h](const string& path) { return host::get_attributes(h->files, path); };
    s.file_exists = [h](const string& path) { return host::file_exists(h->files, path); };
    // The caller's record p is filled in here; the other half stays in h->files, where copy_parked
    // looks it up, so a Parked is of use only to services that share this Host.
    s.park_file = [h](const string& path, const string& folder, Parked& p) {
        return host::park_file(h->files, path, folder, p);
    };
    s.unpark_file = [h](const Parked& p, const string& to, bool replace) {
        return host::unpark_file(h->files, p, to, replace);
    };
    s.restore_parked = [h](const Parked& p) { return host::restore_parked(h->files, p); };
    s.drop_parked = [h](const Parked& p) { return host::drop_parked(h->files, p); };
    s.find_first = [h](const string& pattern, SearchRecord& r) { return host::find_first(h->files, pattern, r); };
    s.find_next = [h](SearchRecord& r) { return host::find_next(h->files, r); };
    s.copy_file = [h](const string& from, const string& to, bool replace) {
        return host::copy_file(h->files, from, to, replace);
    };
    s.copy_parked = [h](const Parked& from, const string& to, bool replace) {
        return host::copy_parked(h->files, from, to, replace);
    };
    s.flush_keyboard = [h] { host::flush_keyboard(h->terminal); };
    s.read_reply_key = [h] { return host::read_reply_key(h->terminal); };
    s.write = [h](std::string_view text) { host::write_text(h->terminal, text); };
    // Takes the files as well as the setup, because PATH is given as DOS paths.
    s.environment = [h](std::string_view name) { return host::environment(h->files, h->setup, name); };
    s.can_run = [h](const string& path) { return host::can_run(h->files, path); };
    s.run_program = [h](const string& program, const string& tail) {
        return host::run_program(h->processes, h->files, program, tail);
    };
    // The id is the one run_program gave in ProgramEnd; the hidden names of copies carry the
    // process number (copy_prefix), which ties leftovers to the run that made them.
    s.recover_after = [h](int id, const string& folder) { host::recover_after(h->files, id, folder); };
    s.hold_interrupts = [h](bool on) { host::hold(h->processes, on); };
    return s;
}

}  // namespace dos
