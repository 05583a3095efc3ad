// The program's icon and the windows that carry it.
#include "tests/shell/ShellFixture.h"

#include <QMdiSubWindow>

#include "shell/ProgramIcon.h"

namespace {

QImage IconPicture(const QIcon& icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

TEST(ProgramIcon, AHotSpotOnADarkTileAtEverySize)
{
    for (int size : {16, 32, 48, 256}) {
        QImage icon = DrawProgramIcon(size);
        ASSERT_EQ(icon.size(), QSize(size, size));
        // Rounded corners leave the very corner pixels clear.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(icon.pixel(size - 1, 0)), 0) << size;
        // The tile: dark and opaque at its upper right, away from the lens.
        QRgb tile = icon.pixel(size * 7 / 8, size / 6);
        EXPECT_EQ(qAlpha(tile), 255) << size;
        EXPECT_LT(qGray(tile), 60) << size;
        // The hot spot: bright, warm towards its centre.
        QRgb hot = icon.pixel(size * 44 / 100, size * 42 / 100);
        EXPECT_GT(qRed(hot), 200) << size;
        EXPECT_GT(qRed(hot), qBlue(hot)) << size;
    }
}

TEST_F(ShellTest, EveryWindowCarriesTheProgramIcon)
{
    Start(12);
    const QImage expected = IconPicture(ProgramIcon(), 32);
    MainForm->OpenFile(ProjectFile("a.vpr"), false);
    TMDIChild* window = MainForm->ActiveProjectWindow();
    ASSERT_TRUE(window);
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_TRUE(frame);
    QWidget other;
    for (const QWidget* w : {static_cast<const QWidget*>(MainForm), static_cast<const QWidget*>(AboutForm),
                             static_cast<const QWidget*>(frame), static_cast<const QWidget*>(&other)})
        EXPECT_EQ(IconPicture(w->windowIcon(), 32), expected) << w->metaObject()->className();
}
