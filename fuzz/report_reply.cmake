# The report program's reply reader alone, with Qt Core for its JSON.
find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(quirn_report_reply STATIC ${PROJECT_SOURCE_DIR}/output/report/LibreOfficeReply.cpp)
target_include_directories(quirn_report_reply PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quirn_report_reply PUBLIC Qt6::Core)
quirn_add_fuzzer(fuzz_report_reply ${CMAKE_CURRENT_SOURCE_DIR}/report_reply.cpp LIBS quirn_report_reply)
