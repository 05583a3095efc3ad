quirn_add_fuzzer(fuzz_language_list ${CMAKE_CURRENT_SOURCE_DIR}/language_list.cpp LIBS quirn_core)
