# The package is built for the release it is built on (its dependencies are that release's
# package names): the Debian revision says which, e.g. 0.1.0-1~deb13, and sorts a newer
# release's build above an older one's.
set(QUORIX_DEB_RELEASE "" CACHE STRING "The release part of the package's version; empty: from /etc/os-release")
if(QUORIX_DEB_RELEASE STREQUAL "" AND EXISTS /etc/os-release)
  file(STRINGS /etc/os-release os_id REGEX "^ID=")
  file(STRINGS /etc/os-release os_version REGEX "^VERSION_ID=")
  string(REGEX REPLACE "^ID=\"?([^\"]*)\"?$" "\\1" os_id "${os_id}")
  string(REGEX REPLACE "^VERSION_ID=\"?([^\"]*)\"?$" "\\1" os_version "${os_version}")
  if(os_id STREQUAL "debian" AND os_version MATCHES "^[0-9]+$")
    set(QUORIX_DEB_RELEASE "1~deb${os_version}")
  elseif(os_id MATCHES "^[a-z]+$" AND os_version MATCHES "^[0-9.]+$")
    set(QUORIX_DEB_RELEASE "1~${os_id}${os_version}")
  endif()
endif()
