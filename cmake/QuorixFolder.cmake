# One static library per source folder, called from src/<folder>/CMakeLists.txt:
#
#   quorix_folder([LINKS <folder>...] [LIBS <target>...]
#                 [MODEL_LINKS <folder>...] [MODEL_LIBS <target>...] [PCH <kind>])
#
# The library is quorix_<folder> with "/" as "_" (src/cabinet/rules gives quorix_cabinet_rules).
# It builds the folder's *.cpp except main.cpp, which is the folder's program, if any.
# LINKS are the other source folders whose headers the folder includes, LIBS everything else.
# The *Model.cpp files, which must compile without GTK or WebKit, go into quorix_<folder>_models
# with only MODEL_LINKS and MODEL_LIBS; the folder's library links that one. PCH picks the
# precompiled header (cmake/QuorixPch.cmake): by default gtk when the links reach GTK, else core.
#
# Keeping the folder graph honest:
# - Headers are included as "folder/File.h", but src/ is not on any include path. Each folder
#   gets an include root of its own in the build tree with symlinks to its own headers only
#   (a subfolder such as cabinet/rules is a folder of its own), and a target sees only its own
#   root and those of the folders it links, so including a folder that is not linked fails to
#   compile.
# - A folder can only link folders added before it (the order in src/CMakeLists.txt), so the
#   graph has no cycles.
# - When CMake runs, every quoted include of the folder's files is checked against LINKS (and
#   the models' against MODEL_LINKS), and every folder in LINKS must be included, so the list
#   says exactly what the folder uses, not only what it reaches through the folders it links.

set(QUORIX_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)
set(QUORIX_SOURCE_ROOT ${CMAKE_SOURCE_DIR}/src)
define_property(TARGET PROPERTY QUORIX_GTK BRIEF_DOCS "Links GTK or WebKit" FULL_DOCS "Set by quorix_folder")

function(quorix_folder_target folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} quorix_${name} PARENT_SCOPE)
endfunction()

# The folders of the quoted "folder/File.h" includes of `files`.
function(_quorix_included_folders out)
  set(folders "")
  foreach(file ${ARGN})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" header "${line}")
      get_filename_component(dir "${header}" DIRECTORY)
      if(NOT dir STREQUAL "")
        list(APPEND folders "${dir}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

function(_quorix_check_includes folder allowed what)
  _quorix_included_folders(used ${ARGN})
  foreach(dir IN LISTS used)
    if(NOT dir STREQUAL folder AND NOT dir IN_LIST allowed)
      message(FATAL_ERROR "src/${folder}: ${what} include \"${dir}/...\"; add ${dir} to its "
        "links in src/${folder}/CMakeLists.txt (only folders added before it) or move the code")
    endif()
  endforeach()
endfunction()

function(_quorix_link_folders target scope)
  foreach(dep ${ARGN})
    quorix_folder_target("${dep}" dep_target)
    if(NOT TARGET ${dep_target})
      message(FATAL_ERROR "${target} links ${dep}, which is not added before it in src/CMakeLists.txt")
    endif()
    target_link_libraries(${target} ${scope} ${dep_target})
  endforeach()
endfunction()

# Whether the links reach GTK or WebKit: a library listed directly or a folder that does.
function(_quorix_uses_gtk out links libs)
  set(gtk OFF)
  foreach(lib IN LISTS libs)
    if(lib IN_LIST QUORIX_GTK_LIBS)
      set(gtk ON)
    endif()
  endforeach()
  foreach(dep IN LISTS links)
    quorix_folder_target("${dep}" dep_target)
    get_target_property(dep_gtk ${dep_target} QUORIX_GTK)
    if(dep_gtk)
      set(gtk ON)
    endif()
  endforeach()
  set(${out} ${gtk} PARENT_SCOPE)
endfunction()

# Rules and models are plain C++, tested without a display.
function(_quorix_forbid_gtk target links libs)
  _quorix_uses_gtk(gtk "${links}" "${libs}")
  if(gtk)
    message(FATAL_ERROR "${target} holds rules or models and must not link GTK or WebKit")
  endif()
endfunction()

function(quorix_folder)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "PCH" "LINKS;LIBS;MODEL_LINKS;MODEL_LIBS")
  file(RELATIVE_PATH folder "${QUORIX_SOURCE_ROOT}" "${CMAKE_CURRENT_SOURCE_DIR}")
  quorix_folder_target("${folder}" target)

  # The include root: symlinks to this folder's headers, made again on every configure so a
  # removed header disappears too.
  set(root ${QUORIX_INCLUDE_ROOTS}/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    file(CREATE_LINK "${header}" "${root}/${folder}/${name}" SYMBOLIC)
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(programs ${sources})
  list(FILTER programs INCLUDE REGEX "/main\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(models ${sources})
  list(FILTER models INCLUDE REGEX "Model\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "Model\\.cpp$")
  set(model_headers ${headers})
  list(FILTER model_headers INCLUDE REGEX "Model\\.h$")
  set(other_headers ${headers})
  list(FILTER other_headers EXCLUDE REGEX "Model\\.h$")

  set(all_links ${ARG_LINKS} ${ARG_MODEL_LINKS})
  list(REMOVE_DUPLICATES all_links)
  _quorix_check_includes("${folder}" "${ARG_MODEL_LINKS}" "a model must not" ${models} ${model_headers})
  _quorix_check_includes("${folder}" "${all_links}" "must not" ${sources} ${programs} ${other_headers})
  _quorix_included_folders(used ${sources} ${programs} ${models} ${headers})
  foreach(dep IN LISTS all_links)
    if(NOT dep IN_LIST used)
      message(FATAL_ERROR "src/${folder} links ${dep} but includes none of its headers")
    endif()
  endforeach()

  if(models)
    add_library(${target}_models STATIC ${models})
    target_include_directories(${target}_models PUBLIC ${root})
    _quorix_link_folders(${target}_models PUBLIC ${ARG_MODEL_LINKS})
    target_link_libraries(${target}_models PUBLIC ${ARG_MODEL_LIBS})
    _quorix_forbid_gtk(${target}_models "${ARG_MODEL_LINKS}" "${ARG_MODEL_LIBS}")
    quorix_use_pch(${target}_models core)
  endif()

  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${root})
  if(models)
    target_link_libraries(${target} ${scope} ${target}_models)
  endif()
  _quorix_link_folders(${target} ${scope} ${ARG_LINKS})
  target_link_libraries(${target} ${scope} ${ARG_LIBS})
  _quorix_uses_gtk(gtk "${ARG_LINKS}" "${ARG_LIBS}")
  set_target_properties(${target} PROPERTIES QUORIX_GTK ${gtk})
  if(folder MATCHES "(^|/)rules$")
    _quorix_forbid_gtk(${target} "${ARG_LINKS}" "${ARG_LIBS}")
  endif()
  if(NOT ARG_PCH)
    if(gtk)
      set(ARG_PCH gtk)
    else()
      set(ARG_PCH core)
    endif()
  endif()
  if(sources)
    quorix_use_pch(${target} ${ARG_PCH})
  endif()
endfunction()

# A program of the folder, built at the top of the build tree where the scripts and the tests
# look for it.
function(quorix_program name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
