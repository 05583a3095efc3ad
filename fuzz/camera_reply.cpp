// Feeds arbitrary replies to the camera window's dispatcher in every link
// state (the SD-card browser's and the recording dialog's too), as the
// transports deliver them: one element whose length field
// says how many bytes there are. No link is open, so nothing goes out.
#include <QApplication>
#include <QStyleHints>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "camera/QM2ConnectForm.h"
#include "camera/RecordingForm.h"
#include "camera/SDFilesBrowserForm.h"
#include "core/settings/Preferences.h"
#include "core/tags/TagElement.h"
#include "platform/forms/Application.h"
#include "platform/forms/ScriptedServices.h"

// Fontconfig keeps its caches for the life of the process (the window's
// texts load fonts); the leak checker reports them. Nothing of ours is
// suppressed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static TApplication* app = new TApplication(*argc, *argv, false);
    static ScriptedServices* services = new ScriptedServices;
    (void)app;
    (void)services;
    // A blinking text cursor repaints on its own clock, between and within
    // inputs at random; the fuzzer would take each such repaint for memory
    // an input kept and scan the whole heap for leaks after it.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    Preferences.SetDefaults();
    Preferences.ConnectionPrefs.LinkType = 2;  // no channel: every send fails quietly
    Application->CreateForm(QM2ConnectForm);
    // Replies repaint the preview and its scale: the same drawing on a few
    // pixels keeps the run to the dispatcher's work.
    QM2ConnectForm->PreviewPaintBox->setFixedSize(16, 12);
    QM2ConnectForm->PalettePaintBox->setFixedSize(8, 12);
    // The SD-card browser and the recording dialog take the replies of
    // their link states while they show.
    Application->CreateForm(SDFilesBrowserForm);
    Application->CreateForm(RecordingForm);
    SDFilesBrowserForm->Show();
    RecordingForm->Show();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 + 8) return 0;
    TQM2ConnectForm* form = QM2ConnectForm;
    form->LinkState = TLinkState(data[0] % (lsSaveNucInfo + 1));
    std::vector<byte> element(data + 1, data + size);
    TagPutHeader(element.data(), 8, TagGetId(element.data()), std::uint32_t(element.size()));
    form->ProcessTag(element.data(), 0);
    // The messages the dispatcher posted to itself run too.
    QCoreApplication::processEvents();
    // A configuration read-out gathers one range per correction reply; here
    // each input is one reply, so the ranges would pile up to the list's
    // limit, each one a leak scan of the whole heap. The input's range goes
    // again; the read-out's device parameters stay for the next reply.
    if (form->ReadoutConfig.GetRangeCount() > 0) {
        const VDeviceParams params = form->ReadoutConfig.DeviceParams;
        form->ReadoutConfig.Clear();
        form->ReadoutConfig.DeviceParams = params;
    }
    return 0;
}
