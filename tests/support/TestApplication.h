#pragma once
// The one application object of a test process that shows windows: created
// at first use with the scripted services left to each test to install.
#include "platform/forms/Application.h"

inline TApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "quirn_tests";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: Qt tears down badly from static destructors.
    static TApplication* app = new TApplication(argc, argv, false);
    return *app;
}
