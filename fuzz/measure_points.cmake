quirn_add_fuzzer(fuzz_measure_points ${CMAKE_CURRENT_SOURCE_DIR}/measure_points.cpp LIBS quirn_devicewin)
