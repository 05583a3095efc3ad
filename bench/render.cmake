quirn_add_bench(bench_render ${CMAKE_CURRENT_SOURCE_DIR}/Render.cpp LIBS quirn_view)
