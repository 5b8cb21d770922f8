/*
 * Hands duplo::run to the shared process entry and exits with its result.
 */
#include "../host_main.h"
#include "duplo.h"

int main(int argc, char** argv) { return traz::host_main(argc, argv, "duplo", duplo::run); }
