// The main window's picture commands: pictures of chosen thermograms, one
// bitmap file each, and the built-in palettes' pictures as bitmap files.
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "output/PicturePropertiesForm.h"
#include "platform/base/Bmp.h"
#include "platform/base/Files.h"
#include "platform/forms/Hourglass.h"
#include "platform/forms/Services.h"
#include "platform/gfx/Bitmap.h"
#include "shell/MainForm.h"
#include "shell/PictureFileNames.h"
#include "view/MDIChild.h"
#include "view/PasswordGate.h"

namespace {

void ReportProgress(int percent)
{
    // Without a handler set, progress is dropped silently.
    if (const ProgressHandler& progress = Services().Progress()) progress(percent);
}

VPictureOptions ToPictureOptions(const PictureSettings& s)
{
    // The settings hold their switches as numbers, and any value but zero turns the option on.
    VPictureOptions o;
    o.Width = s.Width;
    o.Height = s.Height;
    o.FileName = s.FileName != 0;
    o.ImageDescription = s.ImageDescription != 0;
    o.AreaOutlines = s.AreasOutlines != 0;
    o.Coordinates = s.Coordinates != 0;
    o.Palette = s.Palette != 0;
    o.SelectedAreaInfo = s.SelectedAreaInfo != 0;
    o.AllAreasInfo = s.AllAreasInfo != 0;
    o.ExtremeMarkers = s.Extremes != 0;
    return o;
}

// The longest file name the folder's file system takes.
std::size_t NameLimitOf(const std::string& folder)
{
    // An empty folder means the current directory, because pathconf fails on an empty path. It
    // gives -1 both on failure and where there is no fixed limit; NAME_MAX stands in for both.
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? std::size_t(limit) : std::size_t(NAME_MAX);
}

// A file that could not be written, with the system's reason when there is
// one.
std::string Unwritten(const std::string& file, int error)
{
    // An error of 0 means no reason is known, and the file name then stands alone.
    return error == 0 ? file : file + ": " + SystemErrorText(error);
}

// The files that could not be written, in one box after the work.
void TellUnwritten(const std::vector<std::string>& names)
{
    if (names.empty()) return;
    std::string text = LanguageText(123229);
    for (const std::string& name : names) text.append("\n").append(name);
    Services().Messages().MessageBox(text, "QUIRN", MB_OK | MB_ICONSTOP);
}

}  // namespace

void TMainForm::ExportPictures(bool fullImage)
{
    TMDIChild* window = ActiveProjectWindow();
    // Without a project window, a selected record or the properties form there is nothing to work
    // with, and the command ends quietly.
    if (!window || !window->GetSelectedRecord() || !PicturePropertiesForm) return;
    PicturePropertiesForm->KeepAspect = 0;
    PicturePropertiesForm->ShowAttachments = 1;
    const std::optional<std::vector<VRecord*>> chosen = window->SelectRecords(false);
    // No value means the choice was given up. Leaving here or at one of the later questions ends
    // the command before a picture is written.
    if (!chosen) return;
    if (PicturePropertiesForm->ShowModal() != mrOk) return;
    const VPictureOptions options = ToPictureOptions(PicturePropertiesForm->Settings);

    FileDialogOptions dialog = window->ExportSavePictureDialog;
    // These changes go into a local copy, so the window's own dialog options stay as they are.
    dialog.DefaultExt = "bmp";
    dialog.FileName = "export";
    dialog.Filter = "Bitmaps (*.bmp)|*.bmp";
    dialog.OverwritePrompt = true;
    const FileDialogResult result = Services().Dialogs().SaveFile(dialog);
    if (!result.Accepted()) return;
    // Asked once the file name is settled and before the first picture is written.
    if (!PassPasswordGate(GuardedAction::ExportPictures)) return;

    // Only thermograms make pictures; the project keeps owning them.
    std::vector<VQuirnRecord*> records;
    std::vector<std::string> names;
    for (VRecord* record : *chosen)
        if (auto* thermogram = dynamic_cast<VQuirnRecord*>(record)) {
            // Both lists grow together, so that index i means the same thermogram in records,
            // names and the file names made from them. Other kinds of record are passed over.
            records.push_back(thermogram);
            names.push_back(thermogram->Info.Name.Text());
        }
    const std::string chosenName = BmpFileName(result.Files.front());
    // The length limit is taken from the folder the pictures go to, as file systems differ in it.
    const std::vector<std::string> files = PictureFileNames(chosenName, names, NameLimitOf(ExtractFilePath(chosenName)));
    std::vector<std::string> unwritten;
    {
        // The block ends the hourglass's life before the box with the failures comes up.
        THourglass hourglass(this);
        const int n = int(records.size());
        ReportProgress(0);
        for (int i = 0; i < n; ++i) {
            const std::string& file = files[std::size_t(i)];
            // Starts at 0 for each picture, so one failure's reason is not carried over to the
            // next. A failure is noted and the loop goes on with the remaining pictures.
            int error = 0;
            if (!window->ExportPicture(records[std::size_t(i)], file, options, fullImage, &error))
                unwritten.push_back(Unwritten(file, error));
            // With 4 pictures this reports 0, 25, 50 and 75. The product is taken in 64 bits so
            // that a large index can't overflow it, and with no pictures the division is never
            // reached.
            ReportProgress(int(std::int64_t(i) * 100 / n));
        }
        ReportProgress(-1);
    }
    TellUnwritten(unwritten);
}

void TMainForm::savepalettestobitmaps1Click()
{
    const std::string folder = Services().Dialogs().SelectFolder(LanguageText(113707), "");
    // An empty folder name ends the command with nothing written.
    if (folder.empty()) return;
    std::vector<std::string> unwritten;
    {
        THourglass hourglass(this);
        TBitmap bitmap;
        for (int i = 0; i < PaletteImageList.Count(); ++i) {
            // File numbers start at 1, so the palette at index 0 goes to palette1.bmp.
            const std::string file = IncludeTrailingPathDelimiter(folder) + "palette" + std::to_string(i + 1) + ".bmp";
            // A palette that gives no bitmap is listed without a reason. For a failed save, errno
            // is read straight after the call, before other calls can change it.
            if (!PaletteImageList.GetBitmap(i, &bitmap))
                unwritten.push_back(file);
            else if (!SaveBmpFile(file, ToBmpImage(bitmap), 24))
                unwritten.push_back(Unwritten(file, errno));
        }
    }
    TellUnwritten(unwritten);
}
