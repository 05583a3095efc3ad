# The project window's refresh on a real window (offscreen): the full
# pipeline and the view-and-overlays repaint of a mouse move, beside the bare
# conversion plus rendering of the same frame and a memory copy of its bitmap.
quirn_add_bench(bench_refresh ${CMAKE_CURRENT_SOURCE_DIR}/Refresh.cpp WINDOWS LIBS quirn_view quirn_tools)
