/*
 * Checks that a THourglass shows the wait cursor while it lives and puts the earlier cursor back
 * when destroyed, over the whole application when built without arguments and over one window when
 * given a widget.
 */
#include "platform/forms/Hourglass.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "tests/support/TestApplication.h"

namespace {

TEST(Hourglass, NestsAndRestoresTheApplicationAndWindowCursors)
{
    TestApplication();
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        THourglass outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            THourglass inner;
        }
        // The inner destructor may take off only its own level, so the outer one's override must
        // remain.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QWidget window;
    window.setCursor(Qt::CrossCursor);
    {
        THourglass hourglass(&window);
        EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(window.cursor().shape(), Qt::CrossCursor);

    // A window closed under the hourglass is not touched afterwards.
    auto* closing = new QWidget;
    THourglass* hourglass = new THourglass(closing);
    delete closing;
    delete hourglass;
}

}  // namespace
