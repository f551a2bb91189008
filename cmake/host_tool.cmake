# Programs a build runs on the build machine while it builds (the song's
# check, vorn-xm-check). A desktop build runs its own. A cross build (Windows,
# web) cannot run its programs and runs those of a desktop build folder.
if(CMAKE_CROSSCOMPILING)
  set(VORN_HOST_TOOLS ${PROJECT_SOURCE_DIR}/build CACHE PATH
      "The desktop build folder whose programs this cross build runs while it builds")
endif()

# vorn_host_tool(VAR TARGET FOLDER): VAR becomes the command that runs the
# program TARGET (defined in FOLDER, relative to the top folder), for
# add_custom_command(... COMMAND ${VAR} args); VAR_DEPENDS what that custom
# command depends on. A cross build finds the program in VORN_HOST_TOOLS when
# the step runs, so that it can be configured before the desktop build exists
# and says what to build when the program is missing.
function(vorn_host_tool var target folder)
  if(NOT CMAKE_CROSSCOMPILING)
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    set(${var}_DEPENDS ${target} PARENT_SCOPE)
    return()
  endif()
  set(program ${VORN_HOST_TOOLS}/${folder}/${target})
  set(${var} ${CMAKE_COMMAND} -DPROGRAM=${program} -P ${PROJECT_SOURCE_DIR}/cmake/require_host_tool.cmake
      COMMAND ${program} PARENT_SCOPE)
  set(${var}_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/require_host_tool.cmake PARENT_SCOPE)
endfunction()
