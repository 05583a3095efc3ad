#pragma once
// A stretch of consecutive frames of a sequence: the first frame (counted
// from 0, shown from 1) and how many. The caller gives the caption (what the
// frames are for), sets First, Count and FrameCount, shows the dialog
// modally and reads First and Count back on OK.
// The edited field wins; the other moves to keep the stretch inside the
// sequence. Project windows reach it through WindowRegistry.Main.FramesRange.
#include <cstdint>
#include <string>

#include "platform/forms/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TFramesRangeForm : public TForm {
public:
    TFramesRangeForm();

    QWidget* ClientPanel;
    QLabel* FirstLabel;
    QLabel* CountLabel;
    QLineEdit* FirstEdit;
    QLineEdit* CountEdit;
    QLabel* FirstRangeLabel;
    QLabel* CountRangeLabel;
    QWidget* BottomPanel;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    std::int32_t First = 0;
    std::int32_t Count = 2;
    std::int32_t FrameCount = 2;

    void ShowValues();
    // The window as wide as its caption needs.
    void FitToCaption();
    // Takes the value of the edit that was left (or where Enter was pressed).
    void AnyEditExit(QLineEdit* sender);

protected:
    void FormCreate() override;
    void FormShow() override { ShowValues(); }
    void FormDestroy() override;
};

extern TFramesRangeForm* FramesRangeForm;
