/*
 * Starts the colour tester through the console host under the name "tintomat".
 */
#include "tintomat/tintomat.h"

int main(int argc, char** argv) { return console::host_main("tintomat", run_tintomat, argc, argv); }
