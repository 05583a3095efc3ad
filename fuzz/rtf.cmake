# The RTF codec alone, without the window library around it.
add_library(quirn_rtf_codec STATIC ${PROJECT_SOURCE_DIR}/view/RtfReader.cpp ${PROJECT_SOURCE_DIR}/view/RtfWriter.cpp)
target_link_libraries(quirn_rtf_codec PUBLIC quirn_base)
quirn_add_fuzzer(fuzz_rtf ${CMAKE_CURRENT_SOURCE_DIR}/rtf.cpp LIBS quirn_rtf_codec)
