quirn_add_fuzzer(fuzz_dalvex_protocol ${CMAKE_CURRENT_SOURCE_DIR}/dalvex_protocol.cpp LIBS dalvex_impl)
