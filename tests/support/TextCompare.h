#pragma once
#include <string>

// Empty when the texts are equal; otherwise where they first differ (line and
// column, counted from 1, lines ending at LF) and both lines from there with
// TAB, CR, LF and other control bytes written as escapes, so
// EXPECT_EQ(FirstTextDifference(golden, written), "") shows what is wrong.
std::string FirstTextDifference(const std::string& expected, const std::string& actual);
