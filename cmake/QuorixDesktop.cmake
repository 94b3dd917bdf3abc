# Desktop integration and documentation, for `cmake --install` and the Debian package alike:
# the launcher entry, the icons (the SVG and PNG sizes rendered from it at build time), the
# AppStream metainfo with the release notes, the man pages, the changelog and the copyright
# file with the font's licence.

set(QUORIX_SCREENSHOTS_URL "https://quorix.ru/linux/screens" CACHE STRING
  "Where the published screenshots (docs/screens/*.png) are, for the AppStream metainfo")
set(QUORIX_MAINTAINER "Quorix <support@quorix.ru>" CACHE STRING "The package's maintainer")
set(QUORIX_COPYRIGHT "2026 Quorix" CACHE STRING "The copyright line of the program")

set(_data ${CMAKE_BINARY_DIR}/data)
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})

function(_quorix_xml_escaped out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# "Sun, 20 Dec 2026 00:00:00 +0000" for a YYYY-MM-DD date (the changelog's form).
function(_quorix_rfc2822 out date)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" ok "${date}")
  if(NOT ok)
    message(FATAL_ERROR "data/releases.txt: \"${date}\" is not a YYYY-MM-DD date")
  endif()
  math(EXPR y "${CMAKE_MATCH_1}")
  math(EXPR m "1${CMAKE_MATCH_2} - 100")
  math(EXPR d "1${CMAKE_MATCH_3} - 100")
  # Sakamoto's rule for the day of the week, 0 = Sunday.
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR i "${m} - 1")
  list(GET offsets ${i} t)
  set(yy ${y})
  if(m LESS 3)
    math(EXPR yy "${y} - 1")
  endif()
  math(EXPR w "(${yy} + ${yy} / 4 - ${yy} / 100 + ${yy} / 400 + ${t} + ${d}) % 7")
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET days ${w} day)
  list(GET months ${i} month)
  set(${out} "${day}, ${CMAKE_MATCH_3} ${month} ${y} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# ---- The release notes: data/releases.txt ----
file(STRINGS ${CMAKE_SOURCE_DIR}/data/releases.txt _lines ENCODING UTF-8)
set(_versions "")
set(_current "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^#" OR _line STREQUAL "")
    continue()
  elseif(_line MATCHES "^([^ -][^ ]*) ([0-9-]+)$")
    set(_current "${CMAKE_MATCH_1}")
    list(APPEND _versions "${_current}")
    set(_date_${_current} "${CMAKE_MATCH_2}")
    set(_items_${_current} "")
    set(_debian_${_current} "")
  elseif(_current AND _line MATCHES "^- (.*)$")
    list(APPEND _items_${_current} "${CMAKE_MATCH_1}")
    string(APPEND _debian_${_current} "  * ${CMAKE_MATCH_1}\n")
  elseif(_current AND _line MATCHES "^  +(.*)$")
    list(POP_BACK _items_${_current} _last)
    list(APPEND _items_${_current} "${_last} ${CMAKE_MATCH_1}")
    string(APPEND _debian_${_current} "    ${CMAKE_MATCH_1}\n")
  else()
    message(FATAL_ERROR "data/releases.txt: cannot read the line \"${_line}\"")
  endif()
endforeach()
if(NOT QUORIX_VERSION STREQUAL "" AND NOT QUORIX_VERSION IN_LIST _versions)
  # A version without notes of its own (a local build) is dated by the build.
  string(TIMESTAMP _today "%Y-%m-%d" UTC)
  list(INSERT _versions 0 "${QUORIX_VERSION}")
  set(_date_${QUORIX_VERSION} "${_today}")
  set(_items_${QUORIX_VERSION} "Сборка ${QUORIX_VERSION}.")
  set(_debian_${QUORIX_VERSION} "  * Сборка ${QUORIX_VERSION}.\n")
endif()

set(QUORIX_METAINFO_RELEASES "")
set(QUORIX_CHANGELOG "")
# A package built for a release carries its revision in the changelog too, which is then the
# changelog of a non-native package (changelog.Debian.gz).
set(_revision "")
set(_changelog changelog)
if(NOT QUORIX_DEB_RELEASE STREQUAL "")
  set(_revision "-${QUORIX_DEB_RELEASE}")
  set(_changelog changelog.Debian)
endif()
set(QUORIX_RELEASE_DATE "")
if(_versions)
  string(APPEND QUORIX_METAINFO_RELEASES "  <releases>\n")
  foreach(_version IN LISTS _versions)
    if(QUORIX_RELEASE_DATE STREQUAL "" OR _version STREQUAL QUORIX_VERSION)
      set(QUORIX_RELEASE_DATE "${_date_${_version}}")
    endif()
    string(APPEND QUORIX_METAINFO_RELEASES
      "    <release version=\"${_version}\" date=\"${_date_${_version}}\">\n"
      "      <description>\n        <ul>\n")
    foreach(_item IN LISTS _items_${_version})
      _quorix_xml_escaped(_item "${_item}")
      string(APPEND QUORIX_METAINFO_RELEASES "          <li>${_item}</li>\n")
    endforeach()
    string(APPEND QUORIX_METAINFO_RELEASES "        </ul>\n      </description>\n    </release>\n")
    _quorix_rfc2822(_stamp "${_date_${_version}}")
    string(APPEND QUORIX_CHANGELOG "${PROJECT_NAME} (${_version}${_revision}) stable; urgency=medium\n\n"
      "${_debian_${_version}}\n -- ${QUORIX_MAINTAINER}  ${_stamp}\n\n")
  endforeach()
  string(APPEND QUORIX_METAINFO_RELEASES "  </releases>\n")
  string(STRIP "${QUORIX_CHANGELOG}" QUORIX_CHANGELOG)
  string(APPEND QUORIX_CHANGELOG "\n")
endif()

# ---- The launcher entry and the metainfo ----
configure_file(data/app.desktop.in ${_data}/${QUORIX_BUNDLE_ID}.desktop @ONLY)
configure_file(data/app.metainfo.xml.in ${_data}/${QUORIX_BUNDLE_ID}.metainfo.xml @ONLY)
install(FILES ${_data}/${QUORIX_BUNDLE_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_data}/${QUORIX_BUNDLE_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# ---- The icons ----
# The application's, and the status icon's while visitors wait (ID-attention), which panels
# that draw themed icons look up by name.
install(FILES resources/logo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${QUORIX_BUNDLE_ID}.svg)
install(FILES resources/logo-attention.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${QUORIX_BUNDLE_ID}-attention.svg)
find_program(QUORIX_RSVG_CONVERT rsvg-convert)
set(_generated "")
if(QUORIX_RSVG_CONVERT)
  foreach(_icon "16 22 24 32 48 64 128 256 512;" "16 22 24 32 48;-attention")
    list(GET _icon 0 _sizes)
    list(GET _icon 1 _look)
    separate_arguments(_sizes)
    foreach(_size ${_sizes})
      set(_png ${_data}/icons/${_size}x${_size}/${QUORIX_BUNDLE_ID}${_look}.png)
      add_custom_command(OUTPUT ${_png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_data}/icons/${_size}x${_size}
        COMMAND ${QUORIX_RSVG_CONVERT} --width ${_size} --height ${_size} --output ${_png}
          ${CMAKE_SOURCE_DIR}/resources/logo${_look}.svg
        DEPENDS ${CMAKE_SOURCE_DIR}/resources/logo${_look}.svg
        COMMENT "The ${_size}x${_size} icon${_look}" VERBATIM)
      list(APPEND _generated ${_png})
      install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
    endforeach()
  endforeach()
else()
  message(WARNING "rsvg-convert (librsvg2-bin) not found: only the SVG icon is installed")
endif()

# ---- The man pages and the changelog, compressed as Debian's policy wants ----
find_program(QUORIX_GZIP gzip REQUIRED)
function(_quorix_gzipped source target)
  add_custom_command(OUTPUT ${target}
    COMMAND ${QUORIX_GZIP} -9 -n -c ${source} > ${target}
    DEPENDS ${source} VERBATIM)
endfunction()
foreach(_page quorix quorix-defaults)
  configure_file(data/man/${_page}.1.in ${_data}/man/${_page}.1 @ONLY)
  _quorix_gzipped(${_data}/man/${_page}.1 ${_data}/man/${_page}.1.gz)
  list(APPEND _generated ${_data}/man/${_page}.1.gz)
  install(FILES ${_data}/man/${_page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
file(WRITE ${_data}/changelog.in "${QUORIX_CHANGELOG}")
configure_file(${_data}/changelog.in ${_data}/${_changelog} COPYONLY)
_quorix_gzipped(${_data}/${_changelog} ${_data}/${_changelog}.gz)
list(APPEND _generated ${_data}/${_changelog}.gz)
install(FILES ${_data}/${_changelog}.gz DESTINATION ${_docdir})

# ---- The copyright file, with the font's licence as its OFL-1.1 text ----
file(READ ${CMAKE_SOURCE_DIR}/resources/OFL-Onest.txt _rest)
string(REPLACE "\r" "" _rest "${_rest}")
string(STRIP "${_rest}" _rest)
string(APPEND _rest "\n")
set(QUORIX_OFL_TEXT "")
# Line by line without a list, which would split at ";" and keep "[...]" together.
while(NOT _rest STREQUAL "")
  string(FIND "${_rest}" "\n" _at)
  string(SUBSTRING "${_rest}" 0 ${_at} _line)
  math(EXPR _at "${_at} + 1")
  string(SUBSTRING "${_rest}" ${_at} -1 _rest)
  if(_line STREQUAL "")
    string(APPEND QUORIX_OFL_TEXT " .\n")
  else()
    string(APPEND QUORIX_OFL_TEXT " ${_line}\n")
  endif()
endwhile()
string(REGEX REPLACE "\n$" "" QUORIX_OFL_TEXT "${QUORIX_OFL_TEXT}")
configure_file(data/copyright.in ${_data}/copyright @ONLY)
install(FILES ${_data}/copyright DESTINATION ${_docdir})

add_custom_target(quorix_data ALL DEPENDS ${_generated})
