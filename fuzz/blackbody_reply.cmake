quirn_add_fuzzer(fuzz_blackbody_reply ${CMAKE_CURRENT_SOURCE_DIR}/blackbody_reply.cpp LIBS quirn_devicewin)
