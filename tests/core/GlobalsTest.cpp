/*
 * Checks the program folder, the version parts and text, and the making of temporary files.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text/Globals.h"
#include "platform/base/Files.h"
#include "platform/base/Folders.h"

TEST(Globals, ProgramFolderIsTheExecutablesFolder)
{
    EXPECT_EQ(ProgramFolder, ProgramDirectory());
    // The closing slash lets a file name be appended directly.
    EXPECT_EQ(ProgramFolder.back(), '/');
}

TEST(Globals, Version)
{
    EXPECT_EQ(GetVersionPart(0), 2);
    EXPECT_EQ(GetVersionPart(1), 29);
    EXPECT_EQ(GetVersionPart(2), 3);
    // An index without a part of its own gives 0, and the text omits it.
    EXPECT_EQ(GetVersionPart(3), 0);
    EXPECT_EQ(GetVersionPart(-1), 0);
    EXPECT_EQ(GetVersionText(), "2.29.3");
}

TEST(Globals, TempFileNamesAreNewEmptyFiles)
{
    std::string a = MakeTempFileName();
    std::string b = MakeTempFileName();
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(ExtractFileName(a).substr(0, 3), "brq");
    EXPECT_EQ(FileSize(a), 0);
    DeleteFile(a);
    DeleteFile(b);
}
