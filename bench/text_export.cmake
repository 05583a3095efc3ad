# The text export of every point of a 2560 x 1920 thermogram beside a memory
# copy of the same output bytes, with the export's peak memory.
quirn_add_bench(bench_text_export ${CMAKE_CURRENT_SOURCE_DIR}/TextExport.cpp WINDOWS LIBS quirn_output quirn_tools)
