// The command-line fuzz entry over fixed option lists and mutations of them.
#include "replay.h"

#include <gtest/gtest.h>

TEST(CommandLineFuzz, ReplaysOptionsAndMutations) {
    const std::vector<std::string> seeds = {
        "--headless\n--keys\nk.txt\n--screen=/tmp/s\n--trace\nt.txt",
        "--window\n--scale\n3\n--scaling=integer\n--mute",
        "--fullscreen\n--terminal\n--head\n--s\n-hV\n--\nextra",
        "--keys=\n--scale=17\n--scaling\nsmooth\n-x\n--mute=1\n--list-programs",
    };
    fuzz_replay::replay("options", seeds, "-=\n-hV0123456789abcdefghiklmnoprstuwxyz ", 3000, 1000);
    SUCCEED();  // every command line ran without a fault (the entry aborts on one)
}
