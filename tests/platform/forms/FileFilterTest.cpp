/*
 * Checks how bar-separated filter text becomes one string per description and pattern pair, when a
 * default extension is added, and which files and URLs may go to the desktop. The file checks need
 * real files in a temporary directory, because the answer depends on execute bits and content as
 * well as on the name.
 */
#include <gtest/gtest.h>

#include "platform/forms/DesktopPolicy.h"
#include "platform/forms/FileFilter.h"
#include "tests/support/TempDir.h"

#include <sys/stat.h>

TEST(FileFilter, ConvertsTheProgramsFilterText)
{
    using V = std::vector<std::string>;
    // A description without a pattern gets (*), and an empty description is replaced by its
    // pattern.
    struct Case {
        std::string in;
        V out;
    } cases[] = {
        {"", {}},
        {"Text|*.txt", {"Text (*.txt)"}},
        {"Projects (*.vpr)|*.vpr|All files|*.*", {"Projects (*.vpr)", "All files (*.*)"}},
        {"Pictures (*.bmp;*.jpg)|*.bmp;*.jpg", {"Pictures (*.bmp *.jpg)"}},
        // Parentheses that do not list the patterns are part of the description.
        {"Projects (old)|*.vp2", {"Projects (old) (*.vp2)"}},
        {"Projects (*.vpr)|*.vpr;*.vp2", {"Projects (*.vpr) (*.vpr *.vp2)"}},
        {"()|*.x", {"() (*.x)"}},
        {"Pictures|*.bmp;*.jpg; *.png", {"Pictures (*.bmp *.jpg *.png)"}},
        {"Odd", {"Odd (*)"}},
        {"|*.cfg", {"*.cfg (*.cfg)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ConvertFileFilter(c.in), c.out) << c.in;
}

TEST(FileFilter, DefaultExtensionOnlyForNamesWithout)
{
    EXPECT_EQ(ApplyDefaultExt("/a/report", "txt"), "/a/report.txt");
    EXPECT_EQ(ApplyDefaultExt("/a/report.csv", "txt"), "/a/report.csv");
    // The dot in the directory name is not taken for an extension, and the default's own dot is
    // not doubled.
    EXPECT_EQ(ApplyDefaultExt("/a.b/report", ".txt"), "/a.b/report.txt");
    EXPECT_EQ(ApplyDefaultExt("/a/report", ""), "/a/report");
    EXPECT_EQ(ApplyDefaultExt("", "txt"), "");
}

TEST(DesktopPolicy, ProgramsAreNeverHandedToTheDesktop)
{
    TempDir dir;
    // The literal is split because E is a hex digit and would be read as part of the \x7f escape.
    dir.Write("elf", std::string("\x7f"
                                 "ELF\x02\x01",
                                 6));
    dir.Write("script", "#!/bin/sh\necho hi\n");
    dir.Write("doc.pdf", "%PDF-1.4");
    dir.Write("shared.pdf", "%PDF-1.4");  // execute bits as on a shared drive
    dir.Write("noexec-elf", std::string("\x7f"
                                        "ELF",
                                        4));
    // noexec-elf is left out, so it has the ELF bytes but no execute bit.
    for (const char* f : {"elf", "script", "shared.pdf"}) ::chmod(dir.File(f).c_str(), 0755);

    EXPECT_TRUE(IsRunnableFile(dir.File("elf")));
    EXPECT_TRUE(IsRunnableFile(dir.File("script")));
    // Neither this name nor setup.EXE was written to the directory, so the extension alone
    // decides.
    EXPECT_TRUE(IsRunnableFile(dir.File("launcher.desktop")));
    EXPECT_TRUE(IsRunnableFile(dir.File("setup.EXE")));
    EXPECT_FALSE(IsRunnableFile(dir.File("doc.pdf")));
    EXPECT_FALSE(IsRunnableFile(dir.File("shared.pdf")));
    EXPECT_FALSE(IsRunnableFile(dir.File("noexec-elf")));
    // A directory usually has execute bits too, but does not count as a program.
    EXPECT_FALSE(IsRunnableFile(dir.Path()));

    EXPECT_TRUE(IsOpenableUrl("https://example.org/"));
    EXPECT_TRUE(IsOpenableUrl("HTTP://example.org/"));
    EXPECT_TRUE(IsOpenableUrl("mailto:support@example.org"));
    EXPECT_FALSE(IsOpenableUrl("file:///bin/sh"));
    EXPECT_FALSE(IsOpenableUrl("javascript:alert(1)"));
    EXPECT_FALSE(IsOpenableUrl("https://"));
}
