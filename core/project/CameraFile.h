#pragma once
// A camera's data file: the 8-byte header "BRAQ" and four bytes of any
// value, then the elements of one thermogram as the camera stores them.
#include <string>

class VQuirnRecord;

// Reads the file's first RECORD element into record, named after the file.
// False for a missing or unreadable file, another header, a file shorter
// than a header and one element header or longer than a 32-bit element,
// and an element the record cannot read.
bool LoadCameraFile(const std::string& fileName, VQuirnRecord* record);
