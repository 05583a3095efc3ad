// What every command of the camera window shares: a number typed into an
// edit, a box that stores only a change, and the waiting state after an
// order has gone.
#include "camera/QM2ConnectForm.h"
#include "core/text/NumberFormat.h"
#include "platform/forms/EditCommit.h"

// A number read is committed: the refresh that follows shows the stored
// value in the edit. Text that is no number stays, refused, while the
// refresh fills the other edits.
bool TQM2ConnectForm::TypedInt(QLineEdit* edit, int& value)
{
    if (!TryTextToInt(edit->text().toStdString(), value)) {
        RefuseText(edit);
        return false;
    }
    edit->setModified(false);
    return true;
}

bool TQM2ConnectForm::TypedFloat(QLineEdit* edit, float& value)
{
    if (!TryTextToFloat(edit->text().toStdString(), value)) {
        RefuseText(edit);
        return false;
    }
    edit->setModified(false);
    return true;
}

bool TQM2ConnectForm::StoreChange(byte& setting, bool state)
{
    if ((setting != 0) == state) return false;
    setting = state ? 1 : 0;
    return true;
}

void TQM2ConnectForm::AfterSend(bool sent, TLinkState state, int textId, std::uint32_t colour)
{
    if (sent) {
        SetLinkState(state, textId, colour);
        return;
    }
    // A TCP send that fails has closed the link already; a link that
    // cannot take the order is closed the same way, so that nothing waits
    // for an answer that cannot come.
    if (LinkState != lsClosed) LinkBroken(" Send error");
    RefreshAll();
}
