quirn_add_fuzzer(fuzz_file_view ${CMAKE_CURRENT_SOURCE_DIR}/file_view.cpp LIBS quirn_core)
