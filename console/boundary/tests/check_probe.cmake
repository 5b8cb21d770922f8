# Compiles the probe PROBE of SOURCE with FLAGS as code under a boundary:
# "clean" must compile; every other probe must be refused for the poisoned
# name NAME (the probe's own name unless given).
execute_process(COMMAND ${COMPILER} ${FLAGS} -DPROBE_${PROBE} ${SOURCE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT DEFINED NAME)
  set(NAME ${PROBE})
endif()
if(PROBE STREQUAL "clean")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "clean code does not compile:\n${err}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "code reaching past its layer (${PROBE}) compiles")
elseif(NOT err MATCHES "attempt to use poisoned \"${NAME}\"")
  message(FATAL_ERROR "code reaching past its layer (${PROBE}) fails, but not for the poisoned \"${NAME}\":\n${err}")
endif()
