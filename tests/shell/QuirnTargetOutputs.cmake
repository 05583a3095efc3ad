# Fails unless building the quirn target alone writes the files the program
# reads beside itself. Asks the build graph for every command the target
# needs from scratch, so nothing is built.
# usage: cmake -DNINJA=<ninja> -DBUILD_DIR=<build folder> -P QuirnTargetOutputs.cmake
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t commands quirn
  OUTPUT_VARIABLE commands ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja -t commands quirn failed: ${errors}")
endif()
foreach(needed bin/quirn_report.py bin/lang/QUIRN.lang.src)
  string(FIND "${commands}" "${BUILD_DIR}/${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "building quirn does not write ${needed}")
  endif()
endforeach()
