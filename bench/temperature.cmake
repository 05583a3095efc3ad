# Raw code to temperature and the image filters, each beside a memory copy
# of the same output bytes.
quirn_add_bench(bench_temperature ${CMAKE_CURRENT_SOURCE_DIR}/Temperature.cpp LIBS quirn_core)
