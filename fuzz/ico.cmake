quirn_add_fuzzer(fuzz_ico ${CMAKE_CURRENT_SOURCE_DIR}/ico.cpp LIBS quirn_records)
