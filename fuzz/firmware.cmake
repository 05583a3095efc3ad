# Firmware version files and images beside the program.
quirn_add_fuzzer(fuzz_firmware_version ${CMAKE_CURRENT_SOURCE_DIR}/firmware_version.cpp LIBS quirn_core)
quirn_add_fuzzer(fuzz_firmware_image ${CMAKE_CURRENT_SOURCE_DIR}/firmware_image.cpp LIBS dalvex_impl quirn_base)
