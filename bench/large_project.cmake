# A project of 300,000 items opened and closed in a project window: the
# window's longest wait between event passes over each.
quirn_add_bench(bench_large_project ${CMAKE_CURRENT_SOURCE_DIR}/LargeProject.cpp WINDOWS LIBS quirn_view quirn_tools)
