// The drive letters mapped to host folders, and where each drive's current
// directory lies.
#pragma once

#include "dos/host.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace dos::host {

struct DriveMap {
    std::array<std::string, 26> root;  // real host folder of each drive; "" when unmapped
    int current_drive = 2;
    std::vector<std::string> current_dir;  // host names from the root of the current drive
};

// Reads the mapping from the environment block (C at the host root without
// one) and places the current drive and directory; see open_host. None and
// the reason when the mapping cannot be read.
std::optional<DriveMap> open_drives(const HostSetup& setup, std::string& error);

// The drive whose folder holds a real host path, the deepest one; -1 when
// none does.
int drive_holding(const DriveMap& drives, const std::string& real_path);

}  // namespace dos::host
