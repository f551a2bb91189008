# RUNNER: the emulator of a cross build, or empty.
execute_process(COMMAND ${RUNNER} ${COMPOSER} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vorn-compose failed with status ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${EXPECTED} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the composer's output differs from ${EXPECTED}: run vorn-compose ${EXPECTED}")
endif()
