// The settings and copy-list fuzz entry over fixed texts and mutations of them.
#include "replay.h"

#include <gtest/gtest.h>

TEST(SettingsFuzz, ReplaysTextsAndMutations) {
    const std::vector<std::string> seeds = {
        "[window]\nscale = 2\nfullscreen = true\nscaling = integer\n\n[sound]\nmute = off\nvolume = 40\n",
        "; a comment\n[window]\nscale=16\n[later]\nthing = 1\n",
        "[sound]\nvolume = 101\n",
        "7784 1700000000 7784 1700000001 main.PAC\n12 5 12 6 menu.PAK\n",
        "12 5 menu.PAK\ngarbage\n1 2 3 4  spaced name \r\n",
    };
    fuzz_replay::replay("settings", seeds, "[]=;#\n windowsoundscalemutevolume0123456789-.PAC\x1b\r", 800, 200);
    SUCCEED();  // every text ran without a fault (the entry aborts on one)
}
