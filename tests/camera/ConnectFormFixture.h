// The camera window alone, on the scripted services with default settings;
// the link it opened is closed at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "platform/forms/ScriptedServices.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestApplication.h"

class ConnectFormFixture : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        Preferences.SetDefaults();
        Application->CreateForm(QM2ConnectForm);
        form = QM2ConnectForm;
    }
    void TearDown() override
    {
        form->CloseLink();
        Pump(50);
        Application->DestroyForms();
        unsetenv("QUIRN_COM7");  // a module simulator's port, where a test set one
    }

    ScriptedServices services;
    TQM2ConnectForm* form = nullptr;
};
