/*
 * Checks that a string list splits text at CRLF, LF and a lone CR, joins it again with CRLF, and
 * finds name=value lines whatever the case of the name.
 */
#include <gtest/gtest.h>

#include "platform/base/StringList.h"

TEST(StringList, TextSplitsEveryLineEnd)
{
    TStringList l;
    l.SetText("a\r\nb\nc\rd\r\n");
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l[3], "d");
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
    l.SetText("");
    EXPECT_EQ(l.Count(), 0);
    l.SetText("x\r\n\r\ny");
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l[1], "");
}

TEST(StringList, NamesAndValuesIgnoreCase)
{
    TStringList l;
    l.SetText("Object=Roof\r\nno equals\r\nDistance=2=m\r\nobject=second");
    EXPECT_EQ(l.Names(0), "Object");
    EXPECT_EQ(l.Names(1), "");
    EXPECT_EQ(l.IndexOfName("OBJECT"), 0);
    EXPECT_EQ(l.Values("distance"), "2=m");
    EXPECT_EQ(l.Values("missing"), "");
    // The line takes the name as the call spells it, so Object=Roof becomes OBJECT=Wall.
    l.SetValue("OBJECT", "Wall");
    EXPECT_EQ(l[0], "OBJECT=Wall");
    l.SetValue("New", "1");
    EXPECT_EQ(l[l.Count() - 1], "New=1");
    l.SetValue("distance", "");
    EXPECT_EQ(l.IndexOfName("Distance"), -1);
}
