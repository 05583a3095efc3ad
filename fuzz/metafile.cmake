quirn_add_fuzzer(fuzz_metafile ${CMAKE_CURRENT_SOURCE_DIR}/metafile.cpp LIBS quirn_gfx)
quirn_add_fuzzer(fuzz_metafile_convert ${CMAKE_CURRENT_SOURCE_DIR}/metafile_convert.cpp LIBS quirn_metafile_readers)
