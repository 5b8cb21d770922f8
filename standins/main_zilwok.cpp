/*
 * Starts run_zilwok through the console host, which is given the command line.
 */
#include "standins.h"

int main(int argc, char** argv) { return console::host_main("zilwok", run_zilwok, argc, argv); }
