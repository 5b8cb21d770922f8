# Compiles the probe PROBE of SOURCE with FLAGS as program code: "clean"
# must compile; every other probe must be refused for a poisoned name.
execute_process(COMMAND ${COMPILER} ${FLAGS} -DPROBE_${PROBE} ${SOURCE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(PROBE STREQUAL "clean")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "clean program code does not compile:\n${err}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "program code reaching past the console (${PROBE}) compiles")
elseif(NOT err MATCHES "poisoned")
  message(FATAL_ERROR "program code (${PROBE}) fails, but not at the boundary:\n${err}")
endif()
