#pragma once
// The choice of a USB camera when more than one is attached: one entry per
// camera of a known model, numbered and pictured; OK gives the chosen
// camera's device index.
#include <QListWidget>
#include <QPushButton>

#include "platform/forms/Form.h"

class TChooseUsbDeviceForm : public TForm {
public:
    TChooseUsbDeviceForm();

    // Components.
    QWidget* ClientPanel;
    QListWidget* DevicesListView;
    QWidget* BottomPanel;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // Item data of each entry.
    static constexpr int DeviceIndexRole = Qt::UserRole;
    static constexpr int PictureRole = Qt::UserRole + 1;

    // The dalvex index of the chosen camera; -1 when none. Valid after OK.
    int ChosenIndex = -1;

    void DevicesListViewChange();
    void DevicesListViewDblClick();
    void UpdateOkBtn();
    void ApplyLanguage() {}

protected:
    void FormShow() override;
};

// The entry of a device path: its caption ("2: QM4") and picture (3 QM4,
// 2 QM3, 1 QM6) from the product id after "&pid_"; picture 0 for a device
// of no known model, which gets no entry.
struct TUsbDeviceEntry {
    std::string Caption;
    int Picture = 0;
};
TUsbDeviceEntry UsbDeviceEntry(const std::string& devicePath, int index);

extern TChooseUsbDeviceForm* ChooseUsbDeviceForm;
