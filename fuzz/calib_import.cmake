quirn_add_fuzzer(fuzz_calib_import ${CMAKE_CURRENT_SOURCE_DIR}/calib_import.cpp LIBS quirn_devicewin)
