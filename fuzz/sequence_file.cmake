quirn_add_fuzzer(fuzz_sequence_file ${CMAKE_CURRENT_SOURCE_DIR}/sequence_file.cpp LIBS quirn_camera)
