#pragma once
// The settings dialog: start and exit behaviour, display units, language,
// colour palettes, the user filters, the external sensors and the database
// folder. Every control shows and edits WorkPrefs, a private copy taken at
// each showing; Apply and OK write the copy back to Preferences, Cancel
// drops it. Load and Save move the copy from and to a settings file.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <string>
#include <vector>

#include "core/settings/Preferences.h"
#include "platform/forms/Form.h"

class TPaintBox;

class TEnvironmentForm : public TForm {
public:
    TEnvironmentForm();

    // The sensor types each module offers, in code order; fixed texts.
    static const std::vector<std::string>& SensorTypes4015();
    static const std::vector<std::string>& SensorTypes4018();
    // The folder test's folder and file inside the database folder.
    static constexpr const char* TestFolderName = "~test";
    static constexpr const char* TestFileName = "~test.bin";

    QTabWidget* PageControl;
    QWidget* PreferencesSheet;
    QWidget* VisualisationSheet;
    QWidget* ExternalSheet;
    QWidget* ServiceSheet;

    QGroupBox* OnRunGroupBox;
    QCheckBox* LoadToolWinPosCB;
    QCheckBox* MaximizeCB;
    QGroupBox* OnExitGroupBox;
    QCheckBox* SaveToolWinPosCB;
    QCheckBox* SavePrefsCB;
    QGroupBox* RegionalGroupBox;
    QLabel* LanguageLabel;
    QComboBox* LanguageCB;
    QGroupBox* UnitGroupBox;
    QLabel* UnitLabel;
    QComboBox* UnitCB;
    QLabel* DistUnitLabel;
    QComboBox* DistUnitCB;
    QLabel* DrawUnitLabel;
    QComboBox* DrawUnitCB;

    QGroupBox* UserFiltersGroupBox;
    QPushButton* FilterMatrixBtn;
    QGroupBox* PalettesGroupBox;
    QListWidget* PaletteListBox;
    QPushButton* PltUpBtn;
    QPushButton* PltDownBtn;
    QPushButton* PltNewBtn;
    QPushButton* PltRemBtn;
    QPushButton* PltCopyBtn;
    QPushButton* PltEditBtn;
    QPushButton* PltDefaultBtn;
    QWidget* PalettePanel;
    TPaintBox* PaletteImage;

    QGroupBox* ExternalDeviceGroupBox;
    QLabel* ExternalDeviceTypeLabel;
    QComboBox* ExternalDeviceTypeCB;
    QLabel* ExternalCommPortLabel;
    QComboBox* ExternalCommPortCB;
    QGroupBox* ExternalSensorsGroupBox;
    QLabel* ExternalSensorsTypeLabel;
    QComboBox* ExternalSensorsTypeCB;

    QGroupBox* ServiceDatabaseGroupBox;
    QLabel* DatabaseLabel;
    QLineEdit* DatabaseEdit;
    QPushButton* DatabaseBtn;
    QPushButton* DatabaseDeleteBtn;
    QPushButton* DatabaseCheckBtn;

    QPushButton* LoadBtn;
    QPushButton* SaveBtn;
    QPushButton* DefaultBtn;
    QPushButton* ApplyBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    FileDialogOptions PrefsOpenDialog;
    FileDialogOptions PrefsSaveDialog;

    TPreferences WorkPrefs;
    bool Refreshing = false;
    int SelectedPalette = 0;

    void ApplyLanguage();
    void Refresh();
    void RefreshPaletteList();

    void LoadBtnClick();
    void SaveBtnClick();
    void DefaultBtnClick();
    void ApplyBtnClick();
    void OkBtnClick();
    void LoadToolWinPosCBClick();
    void MaximizeCBClick();
    void SaveToolWinPosCBClick();
    void SavePrefsCBClick();
    void UnitCBChange();
    void DistUnitCBChange();
    void DrawUnitCBChange();
    void LanguageCBChange();
    void FilterMatrixBtnClick();
    void PaletteListBoxClick();
    void PltUpBtnClick();
    void PltDownBtnClick();
    void PltNewBtnClick();
    void PltCopyBtnClick();
    void PltRemBtnClick();
    void PltEditBtnClick();
    void PltDefaultBtnClick();
    void ExternalDeviceTypeCBChange();
    void ExternalCommPortCBChange();
    void ExternalSensorsTypeCBChange();
    // Enter in the edit commits as leaving it does.
    void DatabaseEditExit();
    void DatabaseBtnClick();
    void DatabaseDeleteBtnClick();
    void DatabaseCheckBtnClick();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    // The palette editor on entry, which it changes on OK; false on cancel.
    bool EditPaletteEntry(PaletteEntry& entry);
    // Appends an edited new entry with the first free id from its own.
    void AddEditedPalette(PaletteEntry entry);
    void SetDatabaseFolder(const std::string& folder);
    void PaletteImagePaint();
    bool Valid() const;
    void ToggleGeneral(byte GeneralPrefs::*field);
    struct TextEntry {
        QWidget* control;
        int captionId;  // 0: none
        int hintId;     // 0: none
    };
    std::vector<TextEntry> texts_;
};

extern TEnvironmentForm* EnvironmentForm;
