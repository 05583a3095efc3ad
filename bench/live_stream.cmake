# The camera window on the simulator's 60 frames a second (TCP, and UDP with
# the QM2 model): frames sent, received, shown and dropped, and the parts of
# one frame's work beside a memory copy of the frame.
quirn_add_bench(bench_live_stream ${CMAKE_CURRENT_SOURCE_DIR}/LiveStream.cpp WINDOWS LIBS quirn_camera quirn_camsim dalvex_static)
