# The client's texts through gettext. The Russian texts in the code are the source; each
# language in po/LINGUAS has po/<language>.po, compiled here into
# <build>/locale/<language>/LC_MESSAGES/quorix.mo (where a program of the build tree finds it)
# and installed under share/locale. bash scripts/update-po.sh brings the catalogues up to date
# with the code.
set(QUORIX_GETTEXT_PACKAGE quorix)
find_program(QUORIX_MSGFMT msgfmt REQUIRED)
find_program(QUORIX_XGETTEXT xgettext REQUIRED)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS QUORIX_LINGUAS REGEX "^[^#]")
set(_quorix_catalogues "")
foreach(_lang IN LISTS QUORIX_LINGUAS)
  set(_mo ${CMAKE_BINARY_DIR}/locale/${_lang}/LC_MESSAGES/${QUORIX_GETTEXT_PACKAGE}.mo)
  add_custom_command(OUTPUT ${_mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${_lang}/LC_MESSAGES
    COMMAND ${QUORIX_MSGFMT} --check -o ${_mo} ${CMAKE_SOURCE_DIR}/po/${_lang}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${_lang}.po
    VERBATIM)
  list(APPEND _quorix_catalogues ${_mo})
  install(FILES ${_mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${_lang}/LC_MESSAGES)
endforeach()
add_custom_target(quorix_translations ALL DEPENDS ${_quorix_catalogues})
