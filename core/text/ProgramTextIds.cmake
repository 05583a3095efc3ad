# Writes OUTPUT, a C++ file that holds the text ids of the language source
# SOURCE (its id lines: digits, blanks allowed, and a colon), so the program
# knows which texts a language of its own must hold.
file(STRINGS ${SOURCE} lines REGEX "^[0-9 ]+:\r?$")
set(ids "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[^0-9]" "" id "${line}")
  string(APPEND ids "    ${id},\n")
endforeach()
set(text "// Generated from lang/QUIRN.lang.src by core/text/ProgramTextIds.cmake.
#include \"core/text/ProgramTextIds.h\"

namespace {

const int kIds[] = {
${ids}};

}  // namespace

std::span<const int> ProgramTextIds() { return kIds; }
")
# Written only when changed, so an edit of a text rebuilds nothing.
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
