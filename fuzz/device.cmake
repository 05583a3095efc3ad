quirn_add_fuzzer(fuzz_device ${CMAKE_CURRENT_SOURCE_DIR}/device.cpp LIBS quirn_core)
