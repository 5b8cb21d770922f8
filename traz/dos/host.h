// The DOS services on top of the host: drive letters mapped to host folders,
// DOS paths, DOS search semantics and attributes, the terminal as keyboard.
#pragma once

#include "dos.h"

#include <string>
#include <vector>

namespace dos {

// The environment variable that maps drive letters to host folders.
constexpr const char* drives_variable = "ZORBLATT_DRIVES";

struct HostSetup {
    // The environment block, "NAME=value" each; the drive mapping and PATH
    // are read from it, and a started program gets it unchanged.
    std::vector<std::string> environment;
    std::string working_directory;  // host folder; a started program runs in it
    int input_fd = 0;               // keyboard: a terminal, or a byte stream
    int output_fd = 1;              // character output
    std::string program = "traz";   // names the files the run leaves away from their names
};

// Builds the services. Without the drive variable, C is the host root, the
// current drive, and its current directory is the working directory. With
// it, the current drive is the one whose folder holds the working directory
// (the deepest such folder), at that place; when none holds it, the first
// drive listed, at its root. Every other drive starts at its root. A letter
// that is not mapped, or whose folder does not exist, is an invalid drive.
// Gives none and an explanation when the mapping or the working directory
// cannot be read.
std::optional<Services> open_host(const HostSetup& setup, std::string& error);

}  // namespace dos
