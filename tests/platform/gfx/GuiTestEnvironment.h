#pragma once
// Fonts need a QGuiApplication: every test program that includes this
// header gets one for the whole run (offscreen, set up by the test main).
#include <gtest/gtest.h>

#include <QGuiApplication>

class GuiTestEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "quirn_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QGuiApplication(argc, argv);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    QGuiApplication* app_ = nullptr;
};

inline testing::Environment* const guiTestEnvironment = testing::AddGlobalTestEnvironment(new GuiTestEnvironment);
