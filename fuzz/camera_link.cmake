quirn_add_fuzzer(fuzz_camera_tcp ${CMAKE_CURRENT_SOURCE_DIR}/camera_tcp.cpp LIBS quirn_camera)
quirn_add_fuzzer(fuzz_camera_udp ${CMAKE_CURRENT_SOURCE_DIR}/camera_udp.cpp LIBS quirn_camera)
