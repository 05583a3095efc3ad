quirn_add_fuzzer(fuzz_bmp ${CMAKE_CURRENT_SOURCE_DIR}/bmp.cpp LIBS quirn_base)
