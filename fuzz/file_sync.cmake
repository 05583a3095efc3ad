quirn_add_fuzzer(fuzz_file_sync ${CMAKE_CURRENT_SOURCE_DIR}/file_sync.cpp LIBS quirn_core)
