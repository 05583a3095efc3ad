// The connection group: link type, the camera's address and port, the
// UDP and live-preview switches, and the service view. Each value is
// stored in the settings at once.
#include <algorithm>

#include "camera/QM2ConnectForm.h"
#include "core/settings/Preferences.h"
#include "platform/forms/EditCommit.h"
#include "platform/forms/Guard.h"

void TQM2ConnectForm::WireConnectionCommands()
{
    for (QRadioButton* rb : {ConnTypeUSBRB, ConnTypeNetworkRB})
        Bind(rb, &QRadioButton::clicked, this, [this, rb](bool) { ConnTypeRBClick(rb); });
    // The Tag is the very value that ConnTypeRBClick stores as LinkType, so the two numbers must
    // match what the settings hold for each link.
    ConnTypeUSBRB->setProperty("Tag", 0);
    ConnTypeNetworkRB->setProperty("Tag", 1);
    for (QLineEdit* edit : {ConnAddr1Edit, ConnAddr2Edit, ConnAddr3Edit, ConnAddr4Edit})
        OnCommit(edit, [this, edit] { ConnAddrEditExit(edit); });
    OnCommit(ConnPortEdit, [this] { ConnPortEditExit(); });
    Bind(ConnDefPortCB, &QCheckBox::clicked, this, [this](bool) { ConnDefPortCBClick(); });
    Bind(ConnUseUDPCB, &QCheckBox::clicked, this, [this](bool) { ConnUseUDPCBClick(); });
    Bind(ConnLiveCB, &QCheckBox::clicked, this, [this](bool) { ConnLiveCBClick(); });
    Bind(ConnServiceBtn, &QPushButton::clicked, this, [this](bool) { ConnServiceBtnClick(); });
}

void TQM2ConnectForm::ConnTypeRBClick(QRadioButton* sender)
{
    if (!sender) return;
    ConnectionPrefs& p = Preferences.ConnectionPrefs;
    const byte type = byte(sender->property("Tag").toInt());
    // A click on the button already chosen changes nothing and needs no refresh.
    if (p.LinkType == type) return;
    p.LinkType = type;
    RefreshAll();
}

void TQM2ConnectForm::ConnAddrEditExit(QLineEdit* sender)
{
    QLineEdit* octets[] = {ConnAddr1Edit, ConnAddr2Edit, ConnAddr3Edit, ConnAddr4Edit};
    // The place of the edit in the array is also the index of its byte in CameraIp: the third edit
    // gives 2. A sender that is none of the four stores nothing.
    const auto at = std::find(std::begin(octets), std::end(octets), sender);
    int value = 0;
    // A number out of range is pulled to the nearest limit, not refused: 300 is stored as 255 and
    // -5 as 0. The clamp must come before the cast, which would turn 300 into 44.
    if (at != std::end(octets) && TypedInt(sender, value))
        Preferences.ConnectionPrefs.CameraIp[at - std::begin(octets)] = byte(std::clamp(value, 0, 255));
    RefreshAll();
}

void TQM2ConnectForm::ConnPortEditExit()
{
    int value = 0;
    // Port 0 becomes 1 and 70000 becomes 65535; text that is no number leaves the stored port as
    // it was.
    if (TypedInt(ConnPortEdit, value)) Preferences.ConnectionPrefs.TcpPort = std::clamp(value, 1, 65535);
    RefreshAll();
}

void TQM2ConnectForm::ConnDefPortCBClick()
{
    if (StoreChange(Preferences.ConnectionPrefs.UseDefaultPort, ConnDefPortCB->isChecked())) RefreshAll();
}

void TQM2ConnectForm::ConnUseUDPCBClick()
{
    if (StoreChange(Preferences.ConnectionPrefs.UseUdp, ConnUseUDPCB->isChecked())) RefreshAll();
}

void TQM2ConnectForm::ConnLiveCBClick()
{
    // The early return keeps the stream from being started or stopped again when the box agrees
    // with the setting.
    if (!StoreChange(Preferences.ConnectionPrefs.LiveAfterConnect, ConnLiveCB->isChecked())) return;
    if (Preferences.ConnectionPrefs.LiveAfterConnect)
        StartStream();
    else
        StopStream();
    RefreshAll();
}

void TQM2ConnectForm::ConnServiceBtnClick()
{
    ServiceView = !ServiceView;
    RefreshAll();
    // The service column widens the window to the right.
    KeepInsideWorkArea();
}
