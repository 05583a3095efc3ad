// A window's place among others: clear of them where the area has room,
// else where it covers least of what counts most.
#include <gtest/gtest.h>

#include "shell/FreePlace.h"

TEST(FreePlace, ClearWhereThereIsRoomElseCoveringLeastOfWhatIsRead)
{
    const TRect area(0, 0, 1000, 600);
    // Where it wants to be, when that is clear.
    EXPECT_EQ(FreePlace(TRect(10, 10, 110, 110), {TRect(200, 0, 300, 100)}, area, 0), TRect(10, 10, 110, 110));
    // Moved beside the window in its way, down rather than sideways.
    EXPECT_EQ(FreePlace(TRect(0, 0, 100, 100), {TRect(0, 0, 300, 100)}, area, 0),
              TRect(0, 100 + kWindowGap, 100, 200 + kWindowGap));
    // The area's left edge is tried too: a column at the right leaves a
    // strip too narrow for the window and the gap beside it.
    const std::vector<TRect> column{TRect(21, 0, 1000, 600)};
    EXPECT_EQ(FreePlace(TRect(500, 100, 520, 200), column, area, 0), TRect(0, 100, 20, 200));
    EXPECT_FALSE(FreePlace(TRect(500, 100, 520, 200), column, area, 0, false));
    // No room: none free; the least covering place keeps off the part that
    // is read, the nearest of those.
    const std::vector<Obstacle> full{{TRect(0, 0, 1000, 600)}, {TRect(0, 0, 1000, 300), 1000}};
    EXPECT_FALSE(FreePlace(TRect(0, 0, 200, 200), {full[0].rect}, area, 0));
    EXPECT_EQ(LeastCoverPlace(TRect(0, 0, 200, 200), full, area), TRect(0, 302, 200, 502));
    // A part of its own that is read keeps clear of what covers it: the
    // window covers as much either way, its own part only on one.
    const TRect low(0, 0, 1000, 250);
    const std::vector<Obstacle> bands{{TRect(0, 0, 1000, 100)}, {TRect(0, 150, 1000, 250)}};
    EXPECT_EQ(LeastCoverPlace(TRect(0, 0, 200, 100), bands, low), TRect(0, 48, 200, 148));
    EXPECT_EQ(LeastCoverPlace(TRect(0, 0, 200, 100), bands, low, {TRect(0, 0, 200, 50), 1000}),
              TRect(0, 102, 200, 202));
    // Larger than the area: as large as the area, inside it.
    EXPECT_EQ(IntoArea(TRect(-50, 500, 1250, 700), area), TRect(0, 400, 1000, 600));
}
