// A project window open as the capture's output, with the camera window
// and the forms it shows created; the sequence files a test leaves behind
// are removed at the end.
#pragma once

#include <QPointer>

#include <string>
#include <vector>

#include "camera/AlarmMessageForm.h"
#include "camera/ChooseUsbDeviceForm.h"
#include "camera/QM2ConnectForm.h"
#include "platform/base/Files.h"
#include "tests/support/EventLoop.h"
#include "tests/view/ProjectWindowSupport.h"
#include "view/WindowRegistry.h"

class CaptureFixture : public ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        Application->CreateForm(ChooseUsbDeviceForm);
        Application->CreateForm(QM2ConnectForm);
        Application->CreateForm(AlarmMessageForm);
        form = QM2ConnectForm;
        window = Open(dir.File("out.vpr"), true);
        ASSERT_EQ(window->WindowState, wsIdle);
        WindowRegistry.Main.ProjectWindows = [this] {
            std::vector<TMDIChild*> list;
            if (window) list.push_back(window.data());
            return list;
        };
        form->UpdateOutputList();
        ASSERT_EQ(form->OutputWindow.data(), window.data());
        ConnectionPrefs& p = Preferences.ConnectionPrefs;
        p.MakeNuc = 0;
        p.AddPhoto = 0;
        p.TriggerLowOn = p.TriggerHighOn = 0;
    }
    void TearDown() override
    {
        form->CloseLink();
        Pump(20);
        for (const std::string& name : {form->SequenceFileName, form->KeptSequenceFile, kept})
            if (!name.empty()) DeleteFile(name);
        Application->DestroyForms();
        ProjectWindowTest::TearDown();
    }

    std::vector<VQuirnRecord*> Records() const
    {
        std::vector<VQuirnRecord*> list;
        for (TTreeNode* n = window->TreeView->First(); n; n = TProjectTree::Next(n))
            if (auto* r = dynamic_cast<VQuirnRecord*>(n->Record())) list.push_back(r);
        return list;
    }

    TQM2ConnectForm* form = nullptr;
    QPointer<TMDIChild> window;
    std::string kept;  // a sequence file the window left for the user
};
