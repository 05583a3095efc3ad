#pragma once
// The read-only details of one thermogram: 65 lines of its name, range,
// frame readings, parameters and calibration on two side-by-side boxes.
#include <QPushButton>
#include <QSplitter>

#include <string>

#include "platform/forms/Form.h"

class TPaintBox;
class VQuirnRecord;

class TScanDetailsForm : public TForm {
public:
    TScanDetailsForm();

    static constexpr int LineCount = 65;
    // Lines 0..28 are in the left box, 29..64 in the right one.
    static constexpr int LeftLines = 29;
    static constexpr int RightLines = LineCount - LeftLines;

    QWidget* Panel2;
    QPushButton* CloseBtn;
    QWidget* InfoPanel;
    QWidget* Info1Panel;
    QSplitter* Splitter1;
    QWidget* Info2Panel;
    TPaintBox* PaintBox1;
    TPaintBox* PaintBox2;

    // The record shown; its project window keeps owning it.
    const VQuirnRecord* Record = nullptr;

    void Refresh();
    void ApplyLanguage();
    // Caption and value of one line; a line whose value is empty is a heading.
    void GetLine(int line, std::string& caption, std::string& value) const;
    void PaintBox1Paint();
    void PaintBox2Paint();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;

private:
    void PaintBox(TPaintBox* box, int firstLine, int lines);
    // The width of the caption column that holds the box's widest caption.
    int CaptionColumn(TPaintBox* box, int firstLine, int lines) const;
    // The width at which every caption of the box's lines fits its column
    // and every value the rest, as PaintBox draws them.
    int NeededWidth(TPaintBox* box, int firstLine, int lines) const;
};

extern TScanDetailsForm* ScanDetailsForm;
