# Loading projects whose lengths are damaged, beside a read of the same file
# into fresh memory.
quirn_add_bench(bench_damaged_load ${CMAKE_CURRENT_SOURCE_DIR}/DamagedLoad.cpp LIBS quirn_core quirn_tools)
