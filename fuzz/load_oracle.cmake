# Lists of damages to a small sample project and a fixture, each load judged
# by the load oracle (tools/LoadOracle) and bounded by the work it counts.
quirn_add_fuzzer(fuzz_load_oracle ${CMAKE_CURRENT_SOURCE_DIR}/load_oracle.cpp LIBS quirn_tools)
target_compile_definitions(fuzz_load_oracle PRIVATE QUIRN_LANGUAGE_SOURCE="${PROJECT_SOURCE_DIR}/lang/QUIRN.lang.src")
