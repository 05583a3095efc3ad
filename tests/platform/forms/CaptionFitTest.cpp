// Captions fitted at each language change in a panel without a layout: the
// control right of a grown caption moves with it, a control the window
// placed anew after a fit keeps that place at the next fit, and a shorter
// caption gives every control its planned geometry back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "platform/forms/CaptionFit.h"
#include "tests/support/TestApplication.h"

TEST(CaptionFit, AControlPlacedAnewAfterAFitKeepsItsPlaceAtTheNext)
{
    TestApplication();
    QWidget window;
    window.resize(400, 120);
    QLabel label("Emissivity", &window);
    QPushButton button("Set", &window);
    const QRect labelPlanned(10, 10, label.sizeHint().width(), 20), buttonPlanned(labelPlanned.right() + 3, 8, 60, 24);
    label.setGeometry(labelPlanned);
    button.setGeometry(buttonPlanned);
    ASSERT_EQ(CaptionShortfall(label), 0);

    // A longer language: the label grows and the button moves as far.
    label.setText("Emissivity of the measured object's surface");
    FitCaptions(window);
    const int grew = label.width() - labelPlanned.width();
    ASSERT_GT(grew, 0);
    EXPECT_EQ(CaptionShortfall(label), 0);
    EXPECT_EQ(button.geometry(), buttonPlanned.translated(grew, 0));

    // The window places the button anew (as at a resize), then fits again:
    // the button stays where it was put, right of the grown label.
    const QRect placed(200, 60, 60, 24);
    button.setGeometry(placed);
    FitCaptions(window);
    EXPECT_EQ(label.width(), labelPlanned.width() + grew);
    EXPECT_EQ(button.geometry(), placed.translated(grew, 0));

    // Back in English: what the fits set goes back.
    label.setText("Emissivity");
    FitCaptions(window);
    EXPECT_EQ(label.geometry(), labelPlanned);
    EXPECT_EQ(button.geometry(), placed);
}

// A window grown for a longer language and then resized by its layout or
// its placement (as Arrange sizes the photo window) gets its planned width
// back in English; the growth is what a width kept for the next start
// leaves out.
TEST(CaptionFit, AWindowResizedAfterItsFitGetsItsPlannedWidthBack)
{
    TestApplication();
    QWidget window;
    window.resize(300, 120);
    QLabel label("Size", &window);
    label.setGeometry(10, 10, label.sizeHint().width(), 20);
    EXPECT_EQ(CaptionGrowth(window), 0);

    label.setText("Size of the picture in pixels, width by height, as the camera took it");
    FitCaptions(window);
    const int fitted = window.width();
    ASSERT_GT(fitted, 300);
    EXPECT_EQ(CaptionGrowth(window), fitted - 300);
    window.resize(fitted + 25, 120);

    label.setText("Size");
    FitCaptions(window);
    EXPECT_EQ(window.width(), 300);
    EXPECT_EQ(CaptionGrowth(window), 0);
}

// A window that asks for caption margins: a label whose text fills it
// lacks the margin, a fit gives it that much more, and a panel its captions
// grew keeps twice the margin after its controls where it had that room.
TEST(CaptionFit, AWindowsCaptionMarginsAreKept)
{
    TestApplication();
    constexpr int margin = 5;
    QWidget window;
    window.resize(300, 120);
    SetCaptionMargin(window, margin);
    QWidget panel(&window);
    panel.setGeometry(0, 0, 220, 60);
    QLabel label("Level", &panel);
    const int text = label.fontMetrics().horizontalAdvance("Level");
    label.setGeometry(10, 10, text, 20);
    EXPECT_EQ(CaptionShortfall(label), margin);

    FitCaptions(window);
    EXPECT_EQ(label.width(), text + margin);
    EXPECT_EQ(CaptionShortfall(label), 0);

    // A caption that grows the label past the panel's right edge: the
    // panel ends two margins after it (its room after the label was more).
    label.setText("Level of the measured object's surface temperature");
    FitCaptions(window);
    ASSERT_GT(label.geometry().right(), 220);
    EXPECT_EQ(panel.width(), label.x() + label.width() + 2 * margin);
    EXPECT_GE(window.width(), panel.width());
}

// A window fitted to a longer language whose planned width is set anew
// (the width kept for the next start, or one placed since): the next fit
// in English gives it that width, not the one planned before.
TEST(CaptionFit, AFittedWindowTakesItsNewPlannedWidth)
{
    TestApplication();
    QWidget window;
    window.resize(300, 120);
    QLabel label("Size", &window);
    label.setGeometry(10, 10, label.sizeHint().width(), 20);
    label.setText("Size of the picture in pixels, width by height, as the camera took it");
    FitCaptions(window);
    const int grown = window.width() - 300;
    ASSERT_GT(grown, 0);

    // The label still reaches past both widths.
    FitCaptionsFrom(window, 340);
    EXPECT_EQ(window.width(), 300 + grown);
    EXPECT_EQ(CaptionGrowth(window), 300 + grown - 340);
    label.setText("Size");
    FitCaptions(window);
    EXPECT_EQ(window.width(), 340);
}
