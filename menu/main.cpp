/*
 * Runs run_zorblatt under console::host_main, whose result becomes the exit status.
 */
#include "menu.h"

int main(int argc, char** argv) { return console::host_main("zorblatt", run_zorblatt, argc, argv); }
