# cmake -DCOMMAND=program|arg|arg -DEXIT=n [-DSTDOUT=regex] [-DSTDERR=regex]
#       [-DABSENT=path] [-DOUTPUT_FILE=path | -DEXISTING_FILE=path -DHASH_FILE=path.sha256]
#       -P check_command.cmake
# Runs COMMAND (its words separated by |) and fails unless its exit status is
# EXIT and its output matches the given patterns. ABSENT is removed first
# and must not exist afterwards (the command wrote nothing there);
# OUTPUT_FILE is removed first and must then hold the bytes whose SHA-256 is
# the first word of HASH_FILE; EXISTING_FILE, left as it is, likewise.
# An empty first word is an emulator the build does not need.
string(REPLACE "|" ";" command "${COMMAND}")
list(REMOVE_ITEM command "")
foreach(path ${ABSENT} ${OUTPUT_FILE})
  file(REMOVE ${path})
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL EXIT)
  message(FATAL_ERROR "exit status ${status}, expected ${EXIT}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "stdout does not match '${STDOUT}':\n${out}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "stderr does not match '${STDERR}':\n${err}")
endif()
if(DEFINED ABSENT AND EXISTS ${ABSENT})
  message(FATAL_ERROR "${ABSENT} was written")
endif()
foreach(path ${OUTPUT_FILE} ${EXISTING_FILE})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} was not written")
  endif()
  file(SHA256 ${path} actual)
  file(READ ${HASH_FILE} line)
  string(REGEX MATCH "^[0-9a-f]+" expected "${line}")
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${path} has SHA-256 ${actual}; ${HASH_FILE} says ${expected}")
  endif()
endforeach()
