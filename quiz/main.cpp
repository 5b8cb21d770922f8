/*
 * Runs run_quizzard through console::host_main, whose result becomes the exit status.
 */
#include "quiz.h"

int main(int argc, char** argv) { return console::host_main("quizzard", run_quizzard, argc, argv); }
