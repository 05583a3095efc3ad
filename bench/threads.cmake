# Thread scaling of conversion and rendering, wall and CPU time, with the
# thread counts taking turns.
quirn_add_bench(bench_threads ${CMAKE_CURRENT_SOURCE_DIR}/Threads.cpp LIBS quirn_view quirn_tools)
