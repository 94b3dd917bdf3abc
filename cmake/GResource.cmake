# Compiles a GResource bundle into a target: quorix_add_gresource(TARGET XML C_NAME
# [GENERATED_DIR DIR GENERATED FILE...]); files made by the build (GENERATED, in DIR) are
# looked up there after the XML's own folder.
# The bundle is registered by hand through <C_NAME>_register_resource(), so that linking it
# from a static library never depends on a constructor the linker may leave out.
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)

function(quorix_add_gresource target xml c_name)
  cmake_parse_arguments(PARSE_ARGV 3 ARG "" "GENERATED_DIR" "GENERATED")
  get_filename_component(xml ${xml} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(source_dir ${xml} DIRECTORY)
  get_filename_component(name ${xml} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/${name}.c)
  # Ninja makes an output's folder itself; Makefiles do not.
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/generated)
  # The files the bundle holds, so that editing one rebuilds it.
  execute_process(
    COMMAND ${GLIB_COMPILE_RESOURCES} --sourcedir=${source_dir} --generate-dependencies ${xml}
    OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" files "${files}")
  # Generated files are not there yet when configuring: they are named as dependencies below.
  list(FILTER files INCLUDE REGEX "^/")
  set(sourcedirs --sourcedir=${source_dir})
  if(ARG_GENERATED_DIR)
    list(APPEND sourcedirs --sourcedir=${ARG_GENERATED_DIR})
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${xml})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${GLIB_COMPILE_RESOURCES} ${sourcedirs} --generate-source --manual-register
      --c-name ${c_name} --target=${output} ${xml}
    DEPENDS ${xml} ${files} ${ARG_GENERATED}
    COMMENT "Compiling the resource bundle ${name}"
    VERBATIM)
  # C in a library of its own: the target's C++ precompiled header is not for it.
  add_library(${target}_gresource OBJECT ${output})
  target_link_libraries(${target}_gresource PRIVATE PkgConfig::GIO)
  # Generated code: the project's warnings are not for it.
  target_compile_options(${target}_gresource PRIVATE -w)
  target_link_libraries(${target} PRIVATE ${target}_gresource)
endfunction()
