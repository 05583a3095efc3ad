# Pictures behind file links, loaded for the link page's preview.
quirn_add_fuzzer(fuzz_file_link_icon ${CMAKE_CURRENT_SOURCE_DIR}/file_link_icon.cpp LIBS quirn_gfx)
