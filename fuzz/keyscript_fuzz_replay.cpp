// The key-script fuzz entry over fixed scripts and mutations of them.
#include "replay.h"

#include <gtest/gtest.h>

TEST(KeyScriptFuzz, ReplaysScriptsAndMutations) {
    const std::vector<std::string> seeds = {
        "x<snap:q1>d<wait:2000><Esc>",
        "ab\n<wait:250><snap:menu-1>\r\n<Enter>hello<Enter><wait:86400000><wait:0.5>",
        "<Alt-F3><Ctrl-Home><Shift-F1><Alt-=><Ctrl-Left><Ctrl-C><Alt-200><lt><F12><Shift-Tab>",
        "\xc3\xa9\xe2\x96\x91<Backspace><Tab><Space><Up><Down><PgUp><PgDn><Ins><Del><wait:1e3>",
        "go west<Enter><wait:86400000><wait:86400000>look<Enter><snap:a.b_c-1>",
    };
    fuzz_replay::replay("keys", seeds, "<>:wait:snap:EscEnterAlt-Ctrl-Shift-F1203.e-\n\r\xc3\xa9 ", 3000, 500);
    SUCCEED();  // every script ran without a fault (the entry aborts on one)
}
