#pragma once
// A second start of the real program while the test's own instance serves
// the hand-over socket.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <string>

#include "tests/shell/ShellFixture.h"
#include "tests/support/EventLoop.h"

// Starts the program a second time in the given working folder with the
// given names; the first instance (this test) serves the socket meanwhile.
inline void RunSecondInstance(const std::string& home, const std::string& folder, const QStringList& names,
                              size_t filesExpected)
{
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIRN_HOME", QString::fromStdString(home));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    if (!folder.empty()) second.setWorkingDirectory(QString::fromStdString(folder));
    second.start(QUIRN_BIN, names);
    ASSERT_TRUE(second.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    while (second.state() != QProcess::NotRunning && clock.elapsed() < kEventWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second instance did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    while (MainForm->ProjectWindows().size() < filesExpected && clock.elapsed() < kEventWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
