#include "host_main.h"

#include "dos/host.h"

#include <unistd.h>

#include <climits>
#include <new>
#include <string>
#include <vector>

extern char** environ;

namespace traz {

int host_main(int argc, char** argv, const std::function<int(dos::Services&, std::string_view)>& program) {
    try {
        dos::HostSetup setup;
        for (char** e = environ; e && *e; ++e) setup.environment.emplace_back(*e);
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) setup.working_directory = cwd;
        std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        std::string error;
        auto services = dos::open_host(setup, error);
        if (!services) {
            std::string text = error + "\r\n";
            (void)!::write(1, text.data(), text.size());
            return 2;
        }
        return program(*services, dos::command_tail(arguments));
    } catch (const std::bad_alloc&) {
        static const char text[] = "not enough memory\r\n";
        (void)!::write(1, text, sizeof text - 1);
        return 2;
    }
}

}  // namespace traz
