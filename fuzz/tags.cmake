quirn_add_fuzzer(fuzz_tags ${CMAKE_CURRENT_SOURCE_DIR}/tags.cpp LIBS quirn_core)
