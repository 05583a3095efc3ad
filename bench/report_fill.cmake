# The report of twenty records prepared, filled and saved by a real
# LibreOffice, beside its goal and a memory copy of the report file; the
# template and the report program come from the source tree.
quirn_add_bench(bench_report_fill ${CMAKE_CURRENT_SOURCE_DIR}/ReportFill.cpp WINDOWS LIBS quirn_output quirn_view quirn_tools)
target_compile_definitions(bench_report_fill PRIVATE QUIRN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
