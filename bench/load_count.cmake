# One quiet load of a project file, for counting instructions with callgrind.
add_executable(bench_load_count ${CMAKE_CURRENT_SOURCE_DIR}/LoadCount.cpp)
target_link_libraries(bench_load_count PRIVATE benchmark::benchmark quirn_core quirn_tools)
