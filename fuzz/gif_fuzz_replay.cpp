// The GIF recorder fuzz entry over fixed frame sequences and mutations of them.
#include "replay.h"

#include <gtest/gtest.h>

TEST(GifFuzz, ReplaysFrameSequencesAndMutations) {
    using namespace std::string_literals;
    const std::vector<std::string> seeds = {
        "\x00\x10\x20\x08\x08\x01\x40\x30\x40\x10\x10\x02\x01"s,              // 320 columns, two changes
        "\x01\x05\x80\x40\x3f\x3f\x0c\x80\x81\x00\x00\x01\x01\x03\x00\x02"s,  // widened
        "\x00\x00\x00\x00\x01\x01\x07\x00\x00\x00\x00\x01\x01\x07\x00"s,      // the same picture again at once
        "\x01\x80\x10\x10\x10\x10\x01\xff\x85\x20\x20\x20\x20\x02\xff\x00\x00\x01\x01\x03\x01"s,
    };
    fuzz_replay::replay("gif", seeds, "\x00\x01\x02\x03\x10\x40\x7f\x80\x81\x8f\xff"s, 150, 40);
    SUCCEED();  // every sequence ran without a fault (the entry aborts on one)
}
