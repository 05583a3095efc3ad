# Files and blocks as the program meets them (seeds: tools/FuzzSeeds).
quirn_add_fuzzer(fuzz_project_file ${CMAKE_CURRENT_SOURCE_DIR}/project_file.cpp LIBS quirn_core)
quirn_add_fuzzer(fuzz_camera_file ${CMAKE_CURRENT_SOURCE_DIR}/camera_file.cpp LIBS quirn_core)
quirn_add_fuzzer(fuzz_clipboard_block ${CMAKE_CURRENT_SOURCE_DIR}/clipboard_block.cpp LIBS quirn_core)
quirn_add_fuzzer(fuzz_settings_file ${CMAKE_CURRENT_SOURCE_DIR}/settings_file.cpp LIBS quirn_core)
quirn_add_fuzzer(fuzz_hand_over ${CMAKE_CURRENT_SOURCE_DIR}/hand_over.cpp LIBS quirn_shell)
