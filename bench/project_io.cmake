quirn_add_bench(bench_project_io ${CMAKE_CURRENT_SOURCE_DIR}/project_io.cpp LIBS quirn_tools)
