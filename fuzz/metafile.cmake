quirn_add_fuzzer(fuzz_metafile ${CMAKE_CURRENT_SOURCE_DIR}/metafile.cpp LIBS quirn_gfx)
