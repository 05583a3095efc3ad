quirn_add_fuzzer(fuzz_dalvex_framing ${CMAKE_CURRENT_SOURCE_DIR}/dalvex_framing.cpp LIBS dalvex_impl)
