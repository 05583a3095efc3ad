/*
 * Lists the attached USB cameras of known models and leaves the picked one's device index in
 * ChosenIndex. Each showing asks dalvex for the devices anew; UsbDeviceEntry turns a device path
 * into a caption and a picture, and a path it does not recognise gets no entry. A change of
 * selection passes through DevicesListViewChange into ChosenIndex, which decides both whether OK
 * is enabled and whether a double click closes the dialog.
 */
#include "camera/ChooseUsbDeviceForm.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "core/device/CameraModels.h"
#include "dalvex/dalvex.h"
#include "platform/forms/Guard.h"
#include "platform/forms/TitleBar.h"

TChooseUsbDeviceForm* ChooseUsbDeviceForm = nullptr;

namespace {

// Models in the order they are tried, with their pictures.
struct ModelRow {
    byte model;
    int picture;
};
// A picture here must not be 0, because FormShow takes 0 for a device without an entry.
constexpr ModelRow kRows[] = {{cmQM4, 3}, {cmQM3, 2}, {cmQM6, 1}};

// A camera body in the model's colour: pictures 1..3 of the list.
QIcon CameraPicture(int picture)
{
    static const QColor colours[] = {Qt::gray, QColor(0x30, 0x70, 0xC0), QColor(0x30, 0xA0, 0x50),
                                     QColor(0xD0, 0x60, 0x20)};
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    // The mask keeps the index inside the four colours: 3 stays 3, while 4 would wrap to 0.
    p.setBrush(colours[picture & 3]);
    p.drawRect(8, 18, 48, 32);
    p.drawRect(22, 12, 20, 6);
    p.setBrush(Qt::black);
    p.drawEllipse(QPoint(32, 34), 10, 10);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(32, 34), 4, 4);
    return QIcon(pixmap);
}

}  // namespace

TUsbDeviceEntry UsbDeviceEntry(const std::string& devicePath, int index)
{
    std::string lower = devicePath;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The marker takes five characters and the product id four, so at least nine must remain from
    // its start; a path cut shorter gives the empty entry. Path and model ids are both lowered
    // first, so the case of hex digits does not matter.
    const std::size_t at = lower.find("&pid_");
    if (at == std::string::npos || lower.size() < at + 9) return {};
    const std::string product = lower.substr(at + 5, 4);
    // The caption counts from 1 while index counts from 0: index 1 gives "2: " and the model name.
    // As skipped devices keep their number, the captions shown can have gaps.
    for (const ModelRow& row : kRows) {
        std::string id = GetUsbProductId(row.model);
        for (char& c : id) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!id.empty() && id == product)
            return {std::to_string(index + 1) + ": " + GetCameraModelName(row.model), row.picture};
    }
    return {};
}

TChooseUsbDeviceForm::TChooseUsbDeviceForm()
{
    setObjectName("ChooseUsbDeviceForm");
    SetCaption("Choose USB Device");
    resize(std::max(246, TitleBarWidth(*this)), 261);
    ClientPanel = new QWidget(this);
    DevicesListView = new QListWidget(ClientPanel);
    DevicesListView->setViewMode(QListView::IconMode);
    DevicesListView->setIconSize(QSize(64, 64));
    DevicesListView->setResizeMode(QListView::Adjust);
    DevicesListView->setMovement(QListView::Static);
    (new QVBoxLayout(ClientPanel))->addWidget(DevicesListView);
    BottomPanel = new QWidget(this);
    OkBtn = new QPushButton("OK", BottomPanel);
    CancelBtn = new QPushButton("Cancel", BottomPanel);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout(BottomPanel);
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ClientPanel, 1);
    layout->addWidget(BottomPanel);
    QObject::connect(DevicesListView, &QListWidget::currentItemChanged,
                     [this] { RunGuarded([this] { DevicesListViewChange(); }); });
    QObject::connect(DevicesListView, &QListWidget::itemDoubleClicked,
                     [this] { RunGuarded([this] { DevicesListViewDblClick(); }); });
    QObject::connect(OkBtn, &QPushButton::clicked, [this] { SetModalResult(mrOk); });
    QObject::connect(CancelBtn, &QPushButton::clicked, [this] { SetModalResult(mrCancel); });
}

void TChooseUsbDeviceForm::FormShow()
{
    DevicesListView->blockSignals(true);
    DevicesListView->clear();
    DevicesListView->blockSignals(false);
    int count = 0;
    // If the count cannot be read the list stays empty, and the lines after the loop leave OK
    // disabled.
    if (DVX_GetNumDevices(&count) == DVX_OK) {
        for (int index = 0; index < count; ++index) {
            char name[DVX_DEVICE_NAME_SIZE];
            if (DVX_GetDeviceName(name, index) != DVX_OK) continue;
            const TUsbDeviceEntry entry = UsbDeviceEntry(name, index);
            if (entry.Picture == 0) continue;
            auto* item = new QListWidgetItem(CameraPicture(entry.Picture), QString::fromStdString(entry.Caption));
            // The entry keeps its own device index: entries skipped before
            // it must not shift which camera OK opens.
            item->setData(DeviceIndexRole, index);
            item->setData(PictureRole, entry.Picture);
            DevicesListView->blockSignals(true);
            DevicesListView->addItem(item);
            // No entry is preselected, so the user has to pick a camera before OK is enabled. The
            // signals are blocked so that filling the list does not run the selection handler.
            DevicesListView->setCurrentItem(nullptr);
            DevicesListView->blockSignals(false);
        }
    }
    // An index from an earlier showing may now belong to another camera, so it is forgotten each
    // time.
    ChosenIndex = -1;
    UpdateOkBtn();
}

void TChooseUsbDeviceForm::DevicesListViewChange()
{
    // When the list has no current item, the last chosen index is kept.
    if (QListWidgetItem* item = DevicesListView->currentItem()) ChosenIndex = item->data(DeviceIndexRole).toInt();
    UpdateOkBtn();
}

void TChooseUsbDeviceForm::DevicesListViewDblClick()
{
    // The first click of the pair has already made the entry current, and so set ChosenIndex.
    if (ChosenIndex >= 0) SetModalResult(mrOk);
}

void TChooseUsbDeviceForm::UpdateOkBtn() { OkBtn->setEnabled(ChosenIndex >= 0); }
