# Stops a cross build's step when the desktop program it runs is not built.
if(NOT EXISTS ${PROGRAM})
  get_filename_component(target ${PROGRAM} NAME)
  message(FATAL_ERROR "This cross build runs ${PROGRAM} on this machine, and it is not there. "
                      "Build it first: cmake --preset default && cmake --build build --target ${target} "
                      "(or configure this build with -DVORN_HOST_TOOLS=FOLDER, a desktop build folder).")
endif()
