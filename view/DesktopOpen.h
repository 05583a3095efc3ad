#pragma once
// Files, folders and addresses handed to the desktop's programs, with the
// user told when that fails: what could not be opened, why, and where it
// lies, so the user can open it by other means.
#include <string>

// A document through the desktop's document handler only (a program is
// never run); false when it did not open and the user was told. A handler
// that started and then fails is told when it ends.
bool OpenDocumentOrTell(const std::string& fileName);
// A folder in the desktop's file manager, an http, https or mailto address
// in the desktop's program for it; false when it did not open and the user
// was told. A program that started and then fails is told when it ends.
bool OpenFolderOrTell(const std::string& folder);
bool OpenUrlOrTell(const std::string& url);
