quirn_add_fuzzer(fuzz_areas_list ${CMAKE_CURRENT_SOURCE_DIR}/areas_list.cpp LIBS quirn_core)
