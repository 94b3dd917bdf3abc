# Precompiled headers: the external headers most files include, compiled once per kind in a
# small target of their own and reused by every target of that kind (REUSE_FROM). The targets
# share their compiler flags, which GCC requires for a reuse; -Winvalid-pch says when it
# refuses one. The kinds follow the links, so rules and models never see GTK through one:
#   core     the standard library
#   gtk      core with gtkmm and WebKit, for the folders that link them
#   http     core with nlohmann/json, for the local service (cpp-httplib stays in its one .cpp)
#   test     http with GoogleTest
#   guitest  gtk and test together
# quorix_use_pch(<target> <kind>) is a no-op with -DQUORIX_PCH=OFF.
option(QUORIX_PCH "Use precompiled headers" ON)

set(QUORIX_PCH_core
  <algorithm> <array> <atomic> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view>
  <thread> <utility> <variant> <vector>)
set(QUORIX_PCH_gtk ${QUORIX_PCH_core} <gtkmm.h> <webkit/webkit.h>)
set(QUORIX_PCH_http ${QUORIX_PCH_core} <nlohmann/json.hpp>)
set(QUORIX_PCH_test ${QUORIX_PCH_http} <gtest/gtest.h> <gmock/gmock.h>)
set(QUORIX_PCH_guitest ${QUORIX_PCH_gtk} <nlohmann/json.hpp> <gtest/gtest.h> <gmock/gmock.h>)
set(QUORIX_PCH_LIBS_core "")
set(QUORIX_PCH_LIBS_gtk PkgConfig::GTKMM PkgConfig::WEBKIT)
set(QUORIX_PCH_LIBS_http PkgConfig::HTTPLIB PkgConfig::NLOHMANN PkgConfig::OPENSSL)
set(QUORIX_PCH_LIBS_test ${QUORIX_PCH_LIBS_http} GTest::gtest GTest::gmock)
set(QUORIX_PCH_LIBS_guitest ${QUORIX_PCH_LIBS_gtk} ${QUORIX_PCH_LIBS_http} GTest::gtest GTest::gmock)

if(QUORIX_PCH)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  # GCC 12 reports its known false positives inside std::string's operator+ and find when the
  # standard headers come from a precompiled header (they stay quiet without one).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds>
      $<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overread>)
  endif()
endif()

function(quorix_use_pch target kind)
  if(NOT QUORIX_PCH)
    return()
  endif()
  set(donor quorix_pch_${kind})
  if(NOT TARGET ${donor})
    set(source ${CMAKE_BINARY_DIR}/pch/${kind}.cpp)
    if(NOT EXISTS ${source})
      file(WRITE ${source} "// Compiles the precompiled header of this kind.\n")
    endif()
    add_library(${donor} STATIC ${source})
    target_link_libraries(${donor} PRIVATE ${QUORIX_PCH_LIBS_${kind}})
    target_precompile_headers(${donor} PRIVATE ${QUORIX_PCH_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()
