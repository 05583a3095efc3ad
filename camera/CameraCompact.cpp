// The camera window on a screen too narrow for it: the groups under the live
// image narrow so that the right column stays beside the image.
#include <QScreen>

#include <algorithm>
#include <climits>
#include <map>

#include "camera/QM2ConnectForm.h"
#include "platform/forms/Services.h"

namespace {

// Room kept between a group's last control and its right edge.
constexpr int kGroupMargin = 6;
// The camera group's lists keep this width at least.
constexpr int kLeastListWidth = 100;
// Room between the groups of a row and before the right column.
constexpr int kGap = 4;

}  // namespace

int TQM2ConnectForm::ClientRoom() const
{
    // The work area that holds the window's centre, else the first.
    const std::vector<TRect> areas = Services().System().WorkAreas();
    if (areas.empty()) return INT_MAX;
    const QPoint centre = FrameGeometry(this).center();
    auto area = std::find_if(areas.begin(), areas.end(),
                             [centre](const TRect& a) { return a.Contains(TPoint(centre.x(), centre.y())); });
    if (area == areas.end()) area = areas.begin();
    const QMargins frame = FrameMargins();
    return area->Width() - frame.left() - frame.right();
}

void TQM2ConnectForm::FitWithin(int room)
{
    // Each control's geometry as its layout and the caption fit left it:
    // what this routine set is read as what it replaced.
    std::map<QWidget*, QRect> fitted;
    auto as = [this, &fitted](QWidget* w) {
        if (auto it = fitted.find(w); it != fitted.end()) return it->second;
        QRect r = w->geometry();
        for (const Narrowed& n : narrowed_)
            if (n.Control == w && n.Set == r) r = n.Fitted;
        return fitted[w] = r;
    };
    QWidget* const lists[] = {CameraRangeCB, CameraLensCB, CameraImgResCB};
    QWidget* const buttons[] = {CameraNUCBtn, CameraLaserBtn};
    QWidget* const column[] = {ConnectionGroupBox,   DeviceGroupBox,       RecordingGroupBox, GroupBox1,
                               ServiceStateGroupBox, ServiceParamsInfoBox, ServiceCalibGroupBox, ServiceModeGroupBox};
    for (QWidget* w : lists) as(w);
    for (QWidget* w : buttons) as(w);
    for (QWidget* w : column) as(w);
    for (QWidget* w : {static_cast<QWidget*>(CameraGroupBox), static_cast<QWidget*>(ExternalGroupBox),
                       static_cast<QWidget*>(ExternalRecordCB), BatteryPanel})
        as(w);

    std::map<QWidget*, QRect> target = fitted;
    // The panel's width as fitted: the right column, or the service column
    // while it shows, and the margin after it.
    const std::vector<QWidget*> shown =
        ServiceView ? std::vector<QWidget*>(column + 3, column + 8) : std::vector<QWidget*>(column, column + 3);
    int right = 0;
    for (QWidget* w : shown) right = std::max(right, fitted[w].right() + 1);
    const int lacking = right + kGap - room;
    const QRect columnAt = fitted[ConnectionGroupBox];
    if (lacking > 0) {
        // The right column may begin this far left; what lies under the
        // image ends a gap before it.
        const int end = columnAt.left() - lacking - kGap;
        // The battery, which the caption fit moved over with the groups
        // under it, ends with the image again.
        QRect& battery = target[BatteryPanel];
        battery.moveRight(std::max(PreviewPanel->geometry().right(), StatusLabel->geometry().right() + battery.width()));
        int rows = std::max(PreviewPanel->geometry().right(), battery.right()) + 1;
        // The caption fit moves the second group of each row over by the
        // most that any group left of it grew, the other row's too: each
        // comes back to just beside the first group of its own row.
        const std::pair<QWidget*, QWidget*> pairs[] = {{ParamsGroupBox, CameraGroupBox},
                                                       {LampsGroupBox, ExternalGroupBox}};
        for (auto [first, second] : pairs)
            target[second].moveLeft(std::min(target[second].left(), first->geometry().right() + 1 + kGap));
        // The external sensors group narrows to its controls, its check
        // box to its caption.
        QRect& external = target[ExternalGroupBox];
        QRect& record = target[ExternalRecordCB];
        record.setWidth(std::min(fitted[ExternalRecordCB].width(), ExternalRecordCB->sizeHint().width() + CaptionMargin));
        int used = 0;
        for (QWidget* w : ExternalGroupBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(ExternalGroupBox))
                used = std::max(used, (w == ExternalRecordCB ? record : w->geometry()).right() + 1);
        const int least = std::max(used + kGroupMargin, ExternalGroupBox->minimumSizeHint().width());
        if (external.right() + 1 > end) external.setWidth(std::max(least, end - external.left()));
        if (external.width() >= fitted[ExternalGroupBox].width()) record = fitted[ExternalRecordCB];
        rows = std::max(rows, external.right() + 1);
        // The camera group's lists give up what its row lacks, the buttons
        // beside them move over with the group's edge.
        QRect& camera = target[CameraGroupBox];
        int cut = std::max(0, camera.right() + 1 - end);
        for (QWidget* w : lists) cut = std::min(cut, std::max(0, fitted[w].width() - kLeastListWidth));
        for (QWidget* w : lists) target[w].setWidth(fitted[w].width() - cut);
        for (QWidget* w : buttons) target[w].translate(-cut, 0);
        camera.setWidth(camera.width() - cut);
        rows = std::max({rows, camera.right() + 1, ParamsGroupBox->geometry().right() + 1,
                         LampsGroupBox->geometry().right() + 1});
        const int shift = std::max(0, columnAt.left() - (rows + kGap));
        for (QWidget* w : column) target[w].translate(-shift, 0);
    }
    std::vector<Narrowed> set;
    for (const auto& [w, r] : target) {
        if (w->geometry() != r) w->setGeometry(r);
        if (r != fitted[w]) set.push_back({w, fitted[w], r});
    }
    narrowed_ = std::move(set);
}
