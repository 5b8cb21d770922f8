// Standard input, output and error held open: a process started with one of
// them closed would otherwise get that number for the next file it opens,
// and a message meant for standard error would land in a user's file.
#pragma once

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace zorblatt {

// Opens /dev/null on each of 0, 1 and 2 that is closed; false when that
// cannot be done (the process should then stop).
inline bool hold_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) ::close(opened);
            return false;
        }
    }
    return true;
}

}  // namespace zorblatt
