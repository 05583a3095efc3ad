# Opening the sample project (time to the first painted thermogram, the
# buffers' share of it, memory) and the view's repaints over idle ticks.
quirn_add_bench(bench_open_project ${CMAKE_CURRENT_SOURCE_DIR}/OpenProject.cpp WINDOWS LIBS quirn_view quirn_tools)
