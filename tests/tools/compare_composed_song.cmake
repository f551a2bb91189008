# RUNNER: the emulator of a cross build, or empty; OPTIONS: the composer's
# options before the output file.
execute_process(COMMAND ${RUNNER} ${COMPOSER} ${OPTIONS} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vorn-compose failed with status ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${EXPECTED} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the composer's output differs from ${EXPECTED}: run vorn-compose ${OPTIONS} ${EXPECTED}")
endif()
