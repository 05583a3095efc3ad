/*
 * Returns two folder paths that macros fix at compile time.
 */
#include "tests/support/SourceDir.h"

const char* QuirnSourceDir() { return QUIRN_SOURCE_DIR; }
const char* QuirnBuildDir() { return QUIRN_BUILD_DIR; }
