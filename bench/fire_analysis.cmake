# The fire analysis of the sample sequence beside a memory copy of its
# source temperatures.
quirn_add_bench(bench_fire_analysis ${CMAKE_CURRENT_SOURCE_DIR}/FireAnalysis.cpp LIBS quirn_analysis quirn_tools)
