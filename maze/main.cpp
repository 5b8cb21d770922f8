/*
 * Hands run_mazelock and the command line to the console host.
 */
#include "maze.h"

int main(int argc, char** argv) { return console::host_main("mazelock", run_mazelock, argc, argv); }
