// Every test process runs in its own user folder and on the offscreen Qt
// platform, so nothing touches the real settings or needs a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/TempDir.h"

int main(int argc, char** argv)
{
    TempDir home;
    ::setenv("QUIRN_HOME", home.Path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LC_ALL", "C", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
