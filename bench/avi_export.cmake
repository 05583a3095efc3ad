# The AVI export of a 640 x 480 sequence (uncompressed and Motion-JPEG) on a
# real dialog, per frame, beside ffmpeg encoding the same finished frames.
quirn_add_bench(bench_avi_export ${CMAKE_CURRENT_SOURCE_DIR}/AviExport.cpp WINDOWS LIBS quirn_output quirn_view quirn_tools)
