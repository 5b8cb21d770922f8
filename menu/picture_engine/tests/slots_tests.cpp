#include "slots.h"

#include <gtest/gtest.h>

namespace pictures {
namespace {

TEST(Slots, RoomEndsAtTheNextPictureTheReservedByteOrTheLoadedBlocks) {
    struct Case {
        const char* bank;
        int number;
        int room;
    };
    const Case cases[] = {
        {"main", 1, 572},  // up to picture 2
        {"main", 7, 7560 - 6212},
        {"main", 8, 7776 - 7560},  // up to the return marker, not to the end of block 972
        {"idiotlod", 3, 911 * 8 - 3812},
        {"swallow", 9, 405 * 8 - 2968},
        {"chipdip", 2, 122 * 8 - 676},
        {"FAKELOD", 1, 911 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bank << " " << c.number);
        const Bank* bank = find_bank(c.bank);
        ASSERT_NE(bank, nullptr);
        const BankPicture* p = find_picture(*bank, c.number);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(room(*bank, *p), c.room);
    }
}

TEST(Slots, TitleBankAndWindows) {
    const Bank& main = *find_bank("main");
    EXPECT_EQ(main.blocks, 973);
    EXPECT_EQ(main.pictures.size(), 8u);
    // The return marker lies in block 972, which the title loads, outside every picture's room.
    EXPECT_EQ(main.reserved, 7776);
    for (const BankPicture& p : main.pictures)
        EXPECT_FALSE(p.offset <= main.reserved && main.reserved < p.offset + room(main, p)) << p.number;
    // Pictures 6 and 8 are drawn at byte column 60 of line 88.
    EXPECT_EQ(screen_offset(find_picture(main, 6)->x, find_picture(main, 6)->y), 3580);
    EXPECT_EQ(screen_offset(find_picture(main, 8)->x, find_picture(main, 8)->y), 3580);

    const StripWindow& menu_strip = *find_strip("foolmenu");
    EXPECT_EQ(menu_strip.x, 0);
    EXPECT_EQ(menu_strip.y, 112);
    EXPECT_EQ(menu_strip.height, 76);
    const int joke_x[] = {25, 25, 28, 0};
    const char* joke_strip[] = {"idiot", "junkmail", "ranndumb", "fakecred"};
    for (int k = 0; k < 4; ++k) {
        const StripWindow& s = *find_strip(joke_strip[k]);
        EXPECT_EQ(s.x, joke_x[k]);
        EXPECT_EQ(s.y, 30);
        EXPECT_EQ(s.height, 120);
    }
    EXPECT_NE(find_screen("MENU"), nullptr);
    EXPECT_EQ(find_bank("nosuch"), nullptr);
}

}  // namespace
}  // namespace pictures
