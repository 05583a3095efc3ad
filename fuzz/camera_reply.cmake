quirn_add_fuzzer(fuzz_camera_reply ${CMAKE_CURRENT_SOURCE_DIR}/camera_reply.cpp LIBS quirn_camera dalvex_static)
