quirn_add_fuzzer(fuzz_parts ${CMAKE_CURRENT_SOURCE_DIR}/parts.cpp LIBS quirn_core)
