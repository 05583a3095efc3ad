# Statistics of a thermogram's frame (conversion, filter when set, min, max
# and average) beside its bare conversion and a memory copy of its
# temperatures.
quirn_add_bench(bench_statistics ${CMAKE_CURRENT_SOURCE_DIR}/Statistics.cpp LIBS quirn_view)
