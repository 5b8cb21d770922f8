// The host's own ways out of a program, poisoned: the screen's standard
// streams, the wall clock and the host's randomness, the environment, the
// process, files and threads. Forced (through a boundary header) into code
// that must reach the machine only through its own layer: the console
// programs (console/boundary/program_code.h) and the file mover's DOS-side
// code (traz/boundary/dos_code.h). Poisoning forbids the identifier itself, so
// every standard header that declares one of these names is included
// first: its own declarations stay valid, and a use after this is an error.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

// Output: standard output and error belong to the back-end (a terminal
// back-end draws its screen there). stdout and stderr are macros of the C
// library naming its variables; the names poisoned are the variables.
#undef stdout
#undef stderr
#pragma GCC poison printf vprintf puts putchar perror stdout stderr cout cerr clog wcout wcerr wclog
// The wall clock and the host's randomness: a run is the same every time.
#pragma GCC poison time clock clock_gettime gettimeofday timespec_get
#pragma GCC poison system_clock steady_clock high_resolution_clock utc_clock file_clock
#pragma GCC poison rand srand rand_r random srandom drand48 random_device getrandom
// The environment.
#pragma GCC poison getenv secure_getenv setenv putenv unsetenv environ
// The process.
#pragma GCC poison exit _exit _Exit quick_exit atexit at_quick_exit system popen fork vfork
#pragma GCC poison execl execlp execle execv execvp execvpe fexecve
// Files.
#pragma GCC poison fopen freopen fdopen tmpfile ifstream ofstream fstream filebuf
#pragma GCC poison open openat creat unlink unlinkat remove rename renameat mkdir rmdir filesystem
// Threads: a program runs on the one thread its layer gives it.
#pragma GCC poison thread jthread this_thread async pthread_create
