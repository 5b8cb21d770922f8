/*
 * Passes traz::run to host_main, which returns 2 itself if setup fails.
 */
#include "host_main.h"
#include "traz.h"

int main(int argc, char** argv) { return traz::host_main(argc, argv, "traz", traz::run); }
