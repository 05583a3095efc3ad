quirn_add_fuzzer(fuzz_settings ${CMAKE_CURRENT_SOURCE_DIR}/settings.cpp LIBS quirn_core)
