# The project load's item reader against the whole-element read (seeds:
# tools/FuzzSeeds).
quirn_add_fuzzer(fuzz_record_loader ${CMAKE_CURRENT_SOURCE_DIR}/record_loader.cpp LIBS quirn_core)
