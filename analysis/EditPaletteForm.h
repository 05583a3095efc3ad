#pragma once
// The palette editor: one palette entry (256 colours, name, identifier) on
// its own copy, with two markers on a colour strip between which colours
// are filled, blended or exchanged, and the colours read from and written to
// a bitmap file (256 x 16, column i in colour i). The caller copies an entry
// in before showing it modally and takes it back after OK.
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/PreferenceBlocks.h"
#include "platform/forms/Form.h"
#include "platform/forms/PaintBox.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Every entry from the lower to the higher index, both included, gets
// colour; nothing when the indices are equal.
void FillPaletteRange(PaletteEntry& entry, int first, int second, TColor colour);
// Each colour byte from the lower to the higher index blended in integers
// truncating toward zero, so both ends keep their colours; nothing when the
// indices are equal.
void BlendPaletteRange(PaletteEntry& entry, int first, int second);
// Column i of all 16 rows in colour i, 32 bits a pixel; the old file stays
// when writing fails.
bool SavePaletteBitmap(const PaletteEntry& entry, const std::string& fileName);
// Colour i = the pixel of column i in the top row; a narrower bitmap leaves
// the colours beyond its width as they are. False, nothing changed, for a
// file that is no readable bitmap.
bool LoadPaletteBitmap(PaletteEntry& entry, const std::string& fileName);

class TEditPaletteForm : public TForm {
public:
    static constexpr int StripWidth = 281;
    static constexpr int StripHeight = 46;
    static constexpr std::uint16_t MinIdent = 1;
    static constexpr std::uint16_t MaxIdent = 9999;

    TEditPaletteForm();

    // Components.
    QLabel* NameLabel;
    QLineEdit* NameEdit;
    QLabel* IdentLabel;
    QLineEdit* IdentEdit;
    QLabel* IdentValueLabel;
    QLabel* InfoLabel;
    QFrame* PalettePanel;
    TPaintBox* PaletteImage;
    QFrame* C1Panel;
    QFrame* C2Panel;
    QLineEdit* Idx1Edit;
    QLineEdit* R1Edit;
    QLineEdit* G1Edit;
    QLineEdit* B1Edit;
    QLineEdit* Idx2Edit;
    QLineEdit* R2Edit;
    QLineEdit* G2Edit;
    QLineEdit* B2Edit;
    QPushButton* Color1Btn;
    QPushButton* Color2Btn;
    QPushButton* Fill1Button;
    QPushButton* Fill2Button;
    QPushButton* Fill3Button;
    QPushButton* ReplaceBtn;
    QPushButton* LoadBtn;
    QPushButton* SaveBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    PaletteEntry Entry;
    // The identifiers of the other palettes, which the entry may not take.
    std::vector<std::uint16_t> TakenIds;
    // Marker indices, kept from one showing to the next.
    int Index1 = 0;
    int Index2 = 255;
    // 0 none, 1 the first marker, 2 the second.
    int Drag = 0;

    // Where colour 0 sits on the strip.
    static int StripOrigin() { return (StripWidth - PaletteEntry::ColourCount) / 2; }

    void ApplyLanguage();
    void Refresh();
    void DrawStrip();

    void NameEditExit();
    void IdentEditExit();
    // tag: 101..104 index, red, green, blue at the first marker, 201..204 at
    // the second.
    void AnyEditExit(int tag);
    // tag 1 the first marker's colour, 2 the second's.
    void AnyColorBtnClick(int tag);
    void Fill12ButtonClick(int tag);
    void Fill3ButtonClick();
    void ReplaceBtnClick();
    void LoadBtnClick();
    void SaveBtnClick();
    void PaletteImageMouseDown(int x, int y);
    void PaletteImageMouseMove(int x, int y);
    void PaletteImageMouseUp();

protected:
    void FormCreate() override;
    void FormDestroy() override;
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* EditOfTag(int tag) const;
    void Changed();
    FileDialogOptions PictureDialog(bool save) const;
};

extern TEditPaletteForm* EditPaletteForm;
