// The terminal input fuzz entry over fixed inputs and mutations of them.
#include "replay.h"

#include <gtest/gtest.h>

TEST(TerminalInputFuzz, ReplaysInputsAndMutations) {
    const std::vector<std::string> seeds = {
        "\x05"
        "ab\x1b[A\x1b[1;5H\x03\x1b"
        "x\x1bO"
        "P\x1b[15;2~\x1b[[A",
        "\x09\x1b[?1u\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;4;22c",
        "\x03\x1b[97:65;2u\x1b[57417u\x1b[57399;5u\x1b[27;3;61~\x1b[9;5u\x1b[97;3:3u",
        "\x02\x1d"
        "F4\r\x1d"
        "Bogus\r\x1b\x1d\x1b[B\x1dq\x1d\x1d\x7f",
        "\x04\xc3\xa9\xe2\x82\xac\xff\x1b\xc3\xa9\x1b[1\x01\x1b[99;5",
    };
    fuzz_replay::replay("terminal", seeds, "\x1b[;?:~u0123456789ABCDHPSu_G\\\x1d\r\x7f\xc3\xa9 qz", 3000, 500);
    SUCCEED();  // every input ran without a fault (the entry aborts on one)
}
