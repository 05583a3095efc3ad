# Image merge: composition and rendering of the merge view beside a memory
# copy of the float workspace.
quirn_add_bench(bench_merge ${CMAKE_CURRENT_SOURCE_DIR}/Merge.cpp LIBS quirn_analysis)
