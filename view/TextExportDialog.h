#pragma once
// The save dialog of every text export: the main window's once it exists (its
// title and filter follow the language), the same options before.
#include "platform/forms/Services.h"

FileDialogOptions TextExportDialog();
// What the dialog starts with.
FileDialogOptions DefaultTextExportDialog();
