# Files compiled into a target as byte arrays, regenerated when a file changes.
#
#   quorix_embed_files(<target> <name> NAMESPACE <ns> FILES <file>...)
#
# gives <name>.h and <name>.cpp in the build tree, the header on the target's include path:
# one `std::string_view <symbol>()` per file, the symbol being the file name with every
# character that cannot be in a name turned into "_" ("cabinet.js" -> cabinet_js). The
# bytes are the file's exactly, with a NUL after them that the view does not count.
#
# The same file run with `cmake -P` writes the sources; the build calls it that way.

if(CMAKE_SCRIPT_MODE_FILE)
  # -DOUT_DIR= -DNAME= -DNAMESPACE= -DFILES=a;b;c
  set(header "#pragma once\n// Generated from the files embedded in the build; do not edit.\n")
  string(APPEND header "#include <string_view>\n\nnamespace ${NAMESPACE} {\n\n")
  set(source "// Generated from the files embedded in the build; do not edit.\n")
  string(APPEND source "#include \"${NAME}.h\"\n\nnamespace ${NAMESPACE} {\n\nnamespace {\n\n")
  set(accessors "")
  foreach(file IN LISTS FILES)
    get_filename_component(base "${file}" NAME)
    string(MAKE_C_IDENTIFIER "${base}" symbol)
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # Sixteen bytes a line (CMake's expressions have no counted repeat).
    string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
    string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
    string(APPEND source "// ${base}\nconst unsigned char k_${symbol}[] = {\n    ${bytes}0x00};\n\n")
    string(APPEND header "std::string_view ${symbol}();  // ${base}, ${size} bytes\n")
    string(APPEND accessors "std::string_view ${symbol}() {\n"
      "  return {reinterpret_cast<const char*>(k_${symbol}), ${size}};\n}\n\n")
  endforeach()
  string(APPEND header "\n}  // namespace ${NAMESPACE}\n")
  string(APPEND source "}  // namespace\n\n${accessors}}  // namespace ${NAMESPACE}\n")
  # Replaced only when different, so an unchanged file does not rebuild what includes it.
  foreach(kind h cpp)
    if(kind STREQUAL "h")
      set(text "${header}")
    else()
      set(text "${source}")
    endif()
    file(WRITE "${OUT_DIR}/${NAME}.${kind}.new" "${text}")
    file(COPY_FILE "${OUT_DIR}/${NAME}.${kind}.new" "${OUT_DIR}/${NAME}.${kind}" ONLY_IF_DIFFERENT)
    file(REMOVE "${OUT_DIR}/${NAME}.${kind}.new")
  endforeach()
  return()
endif()

set(QUORIX_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(quorix_embed_files target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAMESPACE" "FILES")
  if(NOT arg_NAMESPACE OR NOT arg_FILES)
    message(FATAL_ERROR "quorix_embed_files: NAMESPACE and FILES are required")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}")
  set(files "")
  foreach(file IN LISTS arg_FILES)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND files "${file}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}/${name}.h" "${out}/${name}.cpp"
    COMMAND "${CMAKE_COMMAND}" "-DOUT_DIR=${out}" "-DNAME=${name}"
      "-DNAMESPACE=${arg_NAMESPACE}" "-DFILES=${files}" -P "${QUORIX_EMBED_SCRIPT}"
    DEPENDS ${files} "${QUORIX_EMBED_SCRIPT}"
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}/${name}.cpp" "${out}/${name}.h")
  target_include_directories(${target} PRIVATE "${out}")
endfunction()
