# The Debian package, made by CPack from the install rules: `cpack --config CPackConfig.cmake`
# in the build folder (scripts/package.sh) gives quorix_VERSION-RELEASE_ARCH.deb. The local service is
# not in it: it is a stand-in for development with unauthenticated controls, no operator's tool.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
if(QUORIX_VERSION STREQUAL "")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(CPACK_PACKAGE_VERSION ${QUORIX_VERSION})
endif()
set(CPACK_PACKAGE_CONTACT "${QUORIX_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "Quorix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for live-chat operators")
set(CPACK_PACKAGE_DESCRIPTION
  "Quorix is the desktop client for the operators of a website live-chat service.
The operator signs in with a code sent by e-mail, protects the sign-in with a
four-digit PIN and works in the service's web cabinet shown in the main window.
While the window is not in front the client alerts the operator: a launcher
badge, system notifications, a floating popup with a quick reply and a chime.
The user interface is in Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(NOT QUORIX_DEB_RELEASE STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_RELEASE "${QUORIX_DEB_RELEASE}")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quorix_VERSION-RELEASE_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUORIX_BASE_URL}")
# The libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened by the program at its first request rather than linked, so not found by the above:
# the package that holds libcurl.so.4 here (libcurl4 on Debian 12, libcurl4t64 on 13).
set(QUORIX_CURL_PACKAGE "libcurl4")
find_program(DPKG_QUERY dpkg-query)
find_library(QUORIX_CURL_RUNTIME NAMES libcurl.so.4 PATHS ${CURL_LIBRARY_DIRS})
if(DPKG_QUERY AND QUORIX_CURL_RUNTIME)
  file(REAL_PATH ${QUORIX_CURL_RUNTIME} curl_file)
  execute_process(COMMAND ${DPKG_QUERY} -S ${curl_file} OUTPUT_VARIABLE curl_owner ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(curl_owner MATCHES "^([a-z0-9.+-]+)(:[a-z0-9]+)?: ")
    set(QUORIX_CURL_PACKAGE "${CMAKE_MATCH_1}")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${QUORIX_CURL_PACKAGE} (>= 7.88)")
# What is loaded at run time rather than linked: the media backend that plays the chime (a
# beep without it) and its WAV reader.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgtk-4-media-gstreamer, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
