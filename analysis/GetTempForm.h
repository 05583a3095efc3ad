#pragma once
// The temperature entry popup: a borderless box with one edit that opens
// where the user asked for it (a double click on a palette scale) and takes
// one value of that scale as the scale shows it. The caller sets the
// requested place, the scale and the value (degrees Celsius), shows it
// modally and, on mrOk, reads the new value; Esc gives mrCancel, text that
// is not a number mrAbort.
#include <optional>

#include "platform/base/Types.h"
#include "platform/forms/Form.h"

class QLineEdit;
class VCalib;

// Where a popup of width x height goes for a requested top-left corner on a
// screen of the given size: never past 2 pixels inside the right and bottom
// edges.
TPoint PopupPosition(TPoint requested, TPoint screen, int width, int height);

class TGetTempForm : public TForm {
public:
    TGetTempForm();

    QWidget* VPanel;
    QLineEdit* VEdit;

    // Set by the caller before each showing; screen pixels.
    int RequestedLeft = 0, RequestedTop = 0;
    // Degrees Celsius, in and out.
    float Value = 0;
    // The scale Value is on, set before each showing with what the scale is
    // drawn with (DrawPaletteScale). Temperatures are shown and read in the
    // preferred unit and kept to the temperatures a popup hands back; on a
    // scale of codes the sample count Value stands for through the
    // measuring range is shown, and a typed count is read back as a value
    // that stands for it, unconverted and unbounded here.
    void SetScale(const VCalib& calibration, std::optional<byte> codes);

    void ApplyLanguage();
    // Esc, Enter or Return in the edit.
    void VEditKeyPress(int key);
    // The popup's turn on the global timer while it is shown: it has no
    // periodic work, and a tick leaves the typed text and the value alone.
    void TimerTick() {}

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<byte> Codes;
    float RangeMin = 0, RangeMax = 0;
};

extern TGetTempForm* GetTempForm;
