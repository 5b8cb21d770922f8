// The window-state and drive-mapping fuzz entry over fixed texts and
// mutations of them.
#include "replay.h"

#include <gtest/gtest.h>

TEST(EnvironmentFuzz, ReplaysTextsAndMutations) {
    using namespace std::string_literals;
    const std::vector<std::string> seeds = {
        "10,20,704,528,1,0", "-65536,65536,16384,16384,1,1", "-9223372036854775808,0,640,480,0,0",
        "C=/;D=/mnt/usb",    "c=/home/me/dos;;E=/tmp;z=/",   "C=/a;C=/b",
        "C=/a\0b"s,
    };
    fuzz_replay::replay("environment", seeds, "0123456789,-;=/CDcz \x00"s, 3000, 1000);
    SUCCEED();  // every text ran without a fault (the entry aborts on one)
}
