/*
 * Starts run_eraser through the console host, which is given the command line.
 */
#include "standins.h"

int main(int argc, char** argv) { return console::host_main("eraser", run_eraser, argc, argv); }
