// The DOS-side boundary. Forced into every source of the file mover and of
// its copy program (never into the DOS layer's host side, dos/host/, nor
// into the process around them, host_main.cpp): they reach the machine
// only through the DOS services (dos/dos.h), so the host's own ways to the
// screen, the clock, the environment, the process, files and threads are
// poisoned (the list the console programs have too), and code that
// reaches for one does not compile.
#pragma once

#include "dos/dos.h"

#include "host_calls.h"
