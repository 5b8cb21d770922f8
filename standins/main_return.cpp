/*
 * Starts run_return, which only ends the program, through the console host.
 */
#include "standins.h"

int main(int argc, char** argv) { return console::host_main("return", run_return, argc, argv); }
