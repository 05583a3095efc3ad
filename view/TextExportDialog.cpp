/*
 * Returns the save options by value, so a caller can change its copy while the main window's
 * dialog, preferred whenever it is set, stays as it was.
 */
#include "view/TextExportDialog.h"

#include "view/WindowRegistry.h"

FileDialogOptions DefaultTextExportDialog()
{
    FileDialogOptions dialog;
    dialog.Title = "Export Data To File";
    dialog.FileName = "export";
    dialog.DefaultExt = "txt";
    dialog.Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
    return dialog;
}

FileDialogOptions TextExportDialog()
{
    if (WindowRegistry.Main.ExportSaveDialog) return *WindowRegistry.Main.ExportSaveDialog;
    return DefaultTextExportDialog();
}
