#pragma once
// Tag objects kept whole in files of their own (*.vnucinfo, *.vcalib): the
// object's element and nothing else.
#include <cstdint>
#include <string>

#include "core/tags/TagObject.h"

enum class TagFileRead { Done, Unreadable, TooLarge, Invalid };

// object from the element at the start of a file of at most maxBytes; the
// element must lie inside the file. object is left cleared or partly read
// when the result is not Done, so callers read into an object of their own.
TagFileRead ReadTagFile(const std::string& name, VTagObject& object, std::int64_t maxBytes);

// The object's element through WriteFileReplacing: false, with the old file
// kept, when it cannot be made or written.
bool WriteTagFile(const std::string& name, const VTagObject& object);
