# Runs calendar-dump over 2020-05-20..2020-06-25 and compares its output with the expected lines,
# then checks that bad arguments are refused. Variables: EMULATOR (may be empty), PROGRAM, EXPECTED.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} 2020-05-20 2020-06-25
  OUTPUT_VARIABLE actual RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "calendar-dump exited with ${result}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "calendar-dump printed:\n${actual}\nexpected:\n${expected}")
endif()

foreach(arguments "2020-05-20;2020-05-19" "2020-02-30;2020-03-01" "2020-5-20;2020-05-21" "2020-05-20" "1900-12-31;1901-01-01")
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(result EQUAL 0 OR NOT output STREQUAL "" OR NOT errors MATCHES "usage: calendar-dump")
    message(FATAL_ERROR "calendar-dump ${arguments}: exit ${result}, output '${output}', errors '${errors}'")
  endif()
endforeach()
