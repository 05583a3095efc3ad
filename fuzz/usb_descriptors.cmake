# The USB descriptors dalvex reads when it lists camera modules.
quirn_add_fuzzer(fuzz_usb_descriptors ${CMAKE_CURRENT_SOURCE_DIR}/usb_descriptors.cpp LIBS dalvex_impl)
