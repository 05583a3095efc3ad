// The calibration editor's table and file commands: the table made from the
// points, points and table as text, the calibration as a *.vcalib file and
// the table file that every OK writes.
#include <cstdint>
#include <vector>

#include "device/CalibParamsForm.h"
#include "device/CalibTable.h"
#include "device/TagFile.h"
#include "platform/base/Files.h"
#include "platform/base/Folders.h"

namespace {

// Larger files are no calibration and no points text of ours.
constexpr std::int64_t kMaxFileBytes = std::int64_t(64) << 20;

void Error(const std::string& text) { Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP); }

// The name chosen in a file dialog, or empty when cancelled.
std::string Ask(const FileDialogOptions& options, bool save)
{
    const FileDialogResult r = save ? Services().Dialogs().SaveFile(options) : Services().Dialogs().OpenFiles(options);
    return r.Accepted() ? r.Files.front() : std::string();
}

void Write(const std::string& name, const std::string& data)
{
    if (!WriteFileReplacing(name, data)) Error("Write error !");
}

// A text file to import, or nothing (after saying so) when it cannot be read.
bool ReadText(const std::string& name, std::string& text)
{
    if (ReadFileToString(name, text, kMaxFileBytes)) return true;
    Error("Read error !");
    return false;
}

}  // namespace

std::string TCalibParamsForm::TableFileName() { return UserDirectory() + "qm3_calib.bin"; }

void TCalibParamsForm::CalibMakeBtnClick()
{
    if (!MakeCalibTable(Points, PointCount, Calib.Table))
        Error("The signals of the points must rise from each point to the next !");
    RefreshControls();
    DrawCurve();
}

void TCalibParamsForm::CalibExportBtnClick()
{
    const std::string name = Ask(ExportSaveDialog, true);
    if (!name.empty()) Write(name, CalibPointsText(Points, PointCount));
}

void TCalibParamsForm::CalibImportBtnClick()
{
    const std::string name = Ask(ImportOpenDialog, false);
    std::string text;
    if (name.empty() || !ReadText(name, text)) return;
    CalibPoint read[MaxCalibPoints];
    const int count = ReadCalibPointsText(text, read);
    if (count >= 0) {
        std::copy(read, read + count, Points);
        PointCount = count;
    }
    RefreshPointsGrid();
    RefreshControls();
    DrawCurve();
}

void TCalibParamsForm::ExportBtnClick()
{
    const std::string name = Ask(ExportSaveDialog, true);
    if (!name.empty()) Write(name, CalibTableText(Calib.Table));
}

void TCalibParamsForm::ImportBtnClick()
{
    const std::string name = Ask(ImportOpenDialog, false);
    std::string text;
    if (name.empty() || !ReadText(name, text)) return;
    ReadCalibTableText(text, Calib.Table);
    RefreshPointsGrid();
    RefreshControls();
    DrawCurve();
}

void TCalibParamsForm::SaveBtnClick()
{
    const std::string name = Ask(CalibSaveDialog, true);
    if (name.empty()) return;
    if (!WriteTagFile(name, Calib)) Error("Write error !");
}

void TCalibParamsForm::LoadBtnClick()
{
    const std::string name = Ask(CalibOpenDialog, false);
    if (name.empty()) return;
    VCalib loaded;
    const TagFileRead read = ReadTagFile(name, loaded, kMaxFileBytes);
    if (read == TagFileRead::Unreadable || read == TagFileRead::TooLarge) {
        Error("Read error !");
    } else if (read == TagFileRead::Invalid) {
        Error("Invalid file format !");
    } else if (Services().Messages().MessageBox("Load all parameters ?", "QUIRN", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        Calib = loaded;
    } else {
        std::copy(loaded.Table, loaded.Table + VCalib::TableSize, Calib.Table);
    }
    RefreshPointsGrid();
    RefreshControls();
    DrawCurve();
}

void TCalibParamsForm::OkBtnClick()
{
    Write(TableFileName(), CalibTableFileBytes(Calib.Table));
    SetModalResult(mrOk);
}
