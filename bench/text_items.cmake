quirn_add_bench(bench_text_items ${CMAKE_CURRENT_SOURCE_DIR}/text_items.cpp LIBS quirn_core)
