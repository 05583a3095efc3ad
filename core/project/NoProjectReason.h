#pragma once
// Why a file that the project load refused is no project, in the user's
// words, from the bytes at its start.
#include <string>

// The reason for a file refused as no project (text 9920039): empty, shorter
// than the file header, a header of another kind, a camera's sequence file
// without a frame that reads, or a project header followed by nothing that
// reads as an item. Empty when the file cannot be read at all.
std::string NoProjectReason(const std::string& fileName);
