quirn_add_fuzzer(fuzz_extsens_reply ${CMAKE_CURRENT_SOURCE_DIR}/extsens_reply.cpp LIBS quirn_camera)
