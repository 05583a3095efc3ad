#pragma once
// The program's keyboard shortcuts beside the main-menu command each one
// runs. A fixed list: it agrees with the menus because both carry the same
// keys. A row selected in one list is selected in the other.
#include "platform/forms/Form.h"

class QListWidget;
class QPushButton;

class TShortcutsForm : public TForm {
public:
    TShortcutsForm();

    static constexpr int RowCount = 22;

    QWidget* ClientPanel;
    QWidget* BottomPanel;
    QPushButton* CloseBtn;
    QWidget* Panel3;
    QListWidget* ShortListBox;
    QListWidget* DescListBox;

    void ApplyLanguage();
    void ShortListBoxClick();
    void DescListBoxClick();

protected:
    void FormCreate() override;
    void FormShow() override;
};

extern TShortcutsForm* ShortcutsForm;
