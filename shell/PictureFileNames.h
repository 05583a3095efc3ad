#pragma once
// The file names of a bulk picture export: the chosen file's name split at
// its first dot, each record's name between the two parts, all in the
// chosen file's folder.
#include <cstddef>
#include <string>
#include <vector>

// A record name as one safe file-name part: separators, control characters
// and ".." become "_" each, a name cut to 200 bytes (not inside a
// character); "record" for an empty name.
std::string SafeFileNamePart(const std::string& name);

// One name per record, in order: folder + base + "_" + safe record name +
// extension, where base and extension (from the first dot on; only the last
// part when the whole would take more than half of nameMax) come from the
// chosen file's name, never from its folder. A name met before in the list
// gets "_2", "_3", ... after the record name. Each name (without the
// folder) holds at most nameMax bytes: the base is cut first, down to half
// of what is left beside the extension, then the record name, never inside
// a character.
std::vector<std::string> PictureFileNames(const std::string& chosen, const std::vector<std::string>& recordNames,
                                          std::size_t nameMax);

// The chosen name with the extension of what is written, ".bmp": kept when
// it ends so (in any case), else put in place of the name's last extension,
// else added, so that no picture carries a name that lies about its content.
std::string BmpFileName(const std::string& chosen);
