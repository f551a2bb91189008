# The intro built for size (VORN_SIZE=ON, the `size` preset): every library in
# such a build is part of the intro, so the flags apply to the whole build
# folder; the tools, tests and benchmarks keep their normal build elsewhere.
# The linker writes a map beside the executable (app/vorn-intro.map) for
# bench/size_report; the program is then stripped and packed into
# packed/vorn-intro by our packer (tools/pack): its coder behind a decoder
# stub for the system. A Windows build with VORN_SIZE=ON gets the same flags
# and report, and packed/vorn-intro.exe.
if(NOT CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  # Other build types add their own -O level after ours (texgen and music ask
  # for -O3 in Release builds).
  message(FATAL_ERROR "VORN_SIZE=ON needs CMAKE_BUILD_TYPE=MinSizeRel (got '${CMAKE_BUILD_TYPE}')")
endif()

include(CheckIPOSupported)
check_ipo_supported(RESULT vorn_lto OUTPUT vorn_lto_error LANGUAGES CXX)
if(NOT vorn_lto)
  message(FATAL_ERROR "VORN_SIZE=ON needs link-time optimisation: ${vorn_lto_error}")
endif()
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)

# Nothing in the intro throws, catches or asks for a type at run time, no
# unwinder ever walks its frames, and nothing reads errno after a maths
# function (so sqrt is one instruction, with the same result); equal constants
# are merged. -Oz is -Os that also gives up speed for bytes (constants by
# push/pop, no padding of loop starts); neither changes a floating-point
# result. Code is generated at link time, so the link sees the
# same options.
set(vorn_size_options
  -fno-math-errno -fmerge-all-constants
  -ffunction-sections
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-stack-protector
  -fno-ident
  -Oz)
set(vorn_size_cxx_options -fno-exceptions -fno-rtti)
if(NOT WIN32)
  # On Windows a zero-filled variable in a section of its own (.bss$name) is
  # laid out in .data, with its zeros in the file.
  list(APPEND vorn_size_options -fdata-sections)
endif()
add_compile_options(
  ${vorn_size_options}
  "$<$<COMPILE_LANGUAGE:CXX>:${vorn_size_cxx_options}>"
  # Real code beside the optimiser's input in every library: it costs the
  # program nothing and lets bench/size_report find each symbol's library.
  -ffat-lto-objects)
add_link_options(
  ${vorn_size_options}
  ${vorn_size_cxx_options}
  -Wl,--gc-sections)
if(NOT WIN32)
  # A fixed load address needs no relocations; one segment needs no padding
  # to the next page; an intro is not looked up by build id.
  add_compile_options(-fno-pie)
  add_link_options(-fno-pie -no-pie -Wl,-z,noseparate-code -Wl,--as-needed -Wl,--build-id=none -Wl,-O1)
endif()

if(NOT WIN32)
  # The shared libraries' functions through a table of our own
  # (platform/linux_size_imports.c), for a symbol, version and relocation
  # less each: for each function of cmake/size_imports.txt a jump through its
  # slot, and the names to look up. Hidden, so that no library loaded takes
  # them for its own calls. Defined here, the functions are no longer the
  # libraries' to the linker, which keeps only the start-up's and the loading's
  # few of the C library.
  enable_language(ASM)
  set(import_list ${PROJECT_SOURCE_DIR}/cmake/size_imports.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${import_list})
  file(STRINGS ${import_list} import_lines REGEX "^[^#]")
  set(import_jumps "")
  set(import_names "")
  set(import_count 0)
  foreach(line IN LISTS import_lines)
    if(line MATCHES "\\.so\\.")
      # The empty name that ends the previous library's.
      if(import_names)
        string(APPEND import_names "  .byte 0\n")
      endif()
    else()
      math(EXPR slot_offset "${import_count} * 8")
      math(EXPR import_count "${import_count} + 1")
      string(APPEND import_jumps
        "  .section .text.${line}, \"ax\", %progbits\n"
        "  .globl ${line}\n  .hidden ${line}\n  .type ${line}, %function\n"
        "${line}: jmp *vorn_import_slots+${slot_offset}(%rip)\n")
    endif()
    string(APPEND import_names "  .string \"${line}\"\n")
  endforeach()
  set(import_source ${CMAKE_BINARY_DIR}/size_imports.S)
  file(CONFIGURE OUTPUT ${import_source} CONTENT "\
${import_jumps}
  .section .rodata.vorn_import_names, \"a\"
  .globl vorn_import_names
vorn_import_names:
${import_names}  .byte 0, 0
  .bss
  .balign 8
  .globl vorn_import_slots
vorn_import_slots: .zero ${import_count} * 8
  .section .note.GNU-stack, \"\", %progbits
")
  add_library(vorn_size_imports OBJECT ${import_source} ${PROJECT_SOURCE_DIR}/platform/linux_size_imports.c)
  # Compiled apart, so that bench/size_report counts the loading with the
  # dynamic linking.
  set_target_properties(vorn_size_imports PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
endif()

# The executable's post-link steps: the map for the report, then strip and
# pack. Deferred to the end of the top folder, when vorn-intro exists.
function(vorn_size_finish)
  set(map ${CMAKE_BINARY_DIR}/app/vorn-intro.map)
  target_link_options(vorn-intro PRIVATE -Wl,-Map=${map})
  set_property(TARGET vorn-intro APPEND PROPERTY ADDITIONAL_CLEAN_FILES ${map})
  if(NOT WIN32)
    target_link_libraries(vorn-intro PRIVATE $<TARGET_OBJECTS:vorn_size_imports>)
  endif()

  set(packed_dir ${CMAKE_BINARY_DIR}/packed)
  set(stripped ${packed_dir}/vorn-intro-stripped${CMAKE_EXECUTABLE_SUFFIX})
  set(removed_sections -R .comment)
  if(NOT WIN32)
    # The start-up objects' notes (ABI version, processor features): the
    # loader runs the program as well without them.
    list(APPEND removed_sections -R .note.ABI-tag -R .note.gnu.property)
  endif()
  set(strip_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${packed_dir})
  if(NOT WIN32)
    # A function the table lacks is linked the usual way: the build stops.
    list(APPEND strip_commands
      COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/check_size_imports.sh $<TARGET_FILE:vorn-intro>
        ${PROJECT_SOURCE_DIR}/cmake/size_imports.txt)
  endif()
  list(APPEND strip_commands
    COMMAND ${CMAKE_STRIP} --strip-all ${removed_sections} -o ${stripped} $<TARGET_FILE:vorn-intro>)
  # Our packer and the decoder stub of this system (tools/pack).
  vorn_host_tool(pack vorn-pack tools/pack)
  if(WIN32)
    add_custom_command(
      OUTPUT ${packed_dir}/vorn-intro.exe ${stripped}
      ${strip_commands}
      COMMAND ${pack} windows ${VORN_PACK_STUB} ${stripped} ${packed_dir}/vorn-intro.exe ${VORN_PACK_SOURCES}
      DEPENDS vorn-intro vorn-pack-stub ${VORN_PACK_STUB} ${pack_DEPENDS}
      COMMENT "Stripping and packing vorn-intro into ${packed_dir}"
      VERBATIM)
    add_custom_target(vorn-intro-packed ALL DEPENDS ${packed_dir}/vorn-intro.exe)
  else()
    find_program(VORN_XZ xz REQUIRED)
    add_custom_command(
      OUTPUT ${packed_dir}/vorn-intro ${stripped}
      ${strip_commands}
      COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/pack_intro.sh ${stripped} ${packed_dir}/vorn-intro ${pack} ${VORN_PACK_STUB} ${VORN_PACK_SOURCES}
      DEPENDS vorn-intro vorn-pack-stub ${VORN_PACK_STUB} ${pack_DEPENDS} ${PROJECT_SOURCE_DIR}/cmake/pack_intro.sh
        ${PROJECT_SOURCE_DIR}/cmake/check_size_imports.sh
      COMMENT "Stripping and packing vorn-intro into ${packed_dir}"
      VERBATIM)
    add_custom_target(vorn-intro-packed ALL DEPENDS ${packed_dir}/vorn-intro)
  endif()

  # Only the intro is built here.
  if(EXISTS ${PROJECT_SOURCE_DIR}/tools/CMakeLists.txt)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR}/tools PROPERTY EXCLUDE_FROM_ALL ON)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vorn_size_finish)
