/*
 * Hands the game's entry function to the console library's host.
 */
#include "adventure.h"

int main(int argc, char** argv) { return console::host_main("glittrix", run_glittrix, argc, argv); }
