quirn_add_fuzzer(fuzz_nuc_generator ${CMAKE_CURRENT_SOURCE_DIR}/nuc_generator.cpp LIBS quirn_core)
