# vorn_embed(TARGET SYMBOL FILE): adds a generated source to TARGET that defines
#   extern const unsigned char SYMBOL[];  extern const unsigned SYMBOL_size;
# holding the bytes of FILE, regenerated whenever FILE changes.
function(vorn_embed target symbol file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # Bytes have nothing to optimise across files; outside the link-time
  # optimiser they keep an object of their own, which the size report names.
  set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS -fno-lto)
endfunction()
