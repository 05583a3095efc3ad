// Where the camera window opens beside the main window: never over its
// menus and tool bars where the work area has room, always inside it.
#include <gtest/gtest.h>

#include "camera/CameraWindowPlace.h"

// Rectangles are left, top, width and height, and barsBottom uses the same coordinates. In the
// third row the place on the right starts at 10 + 900 = 910, where 960 more pixels still fit into
// 1920. In the fifth the place below fails, as 100 + 713 exceeds 800, so the window goes left to
// 1000 - 960 = 40.
TEST(CameraWindowPlace, LeavesTheMainBarsFreeWhereTheWorkAreaAllows)
{
    const QSize camera(960, 713);
    struct Case {
        const char* name;
        QRect work, main;
        int barsBottom;
        QPoint at;
    } cases[] = {
        {"maximised main window, tall screen", {0, 0, 1920, 1200}, {0, 0, 1920, 1200}, 110, {0, 110}},
        {"a panel above the work area", {0, 39, 1920, 1161}, {0, 39, 1920, 1161}, 149, {0, 149}},
        {"room right of the main window", {0, 0, 1920, 1080}, {10, 20, 900, 700}, 120, {910, 20}},
        {"right of it too narrow, below it", {0, 0, 1600, 1080}, {100, 20, 900, 700}, 120, {100, 120}},
        {"too low below it, room to its left", {0, 0, 1920, 800}, {1000, 0, 920, 800}, 100, {40, 0}},
        {"no room anywhere: as low as it fits", {0, 0, 1280, 800}, {0, 0, 1280, 800}, 100, {0, 87}},
        {"main window off the work area's left", {0, 0, 1920, 1200}, {-300, 0, 1000, 900}, 100, {700, 0}},
        {"work area smaller than the window", {0, 0, 800, 600}, {0, 0, 800, 600}, 80, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = CameraWindowPlace(c.work, c.main, c.barsBottom, camera);
        EXPECT_EQ(at, c.at);
        // Skipped for the last row, whose 800 x 600 cannot hold 960 x 713; there the window is
        // expected at the work area's corner.
        if (c.work.width() >= camera.width() && c.work.height() >= camera.height()) {
            EXPECT_TRUE(c.work.contains(QRect(at, camera))) << at.x() << "," << at.y();
        }
    }
}
