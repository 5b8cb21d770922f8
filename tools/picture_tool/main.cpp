/*
 * Passes the arguments, without the program name, to zorpic::run and returns its status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "zorpic.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zorpic::run(args, std::cout, std::cerr);
}
