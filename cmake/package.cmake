# The Debian package, made by CPack from what `cmake --install` puts in place (scripts/package).
set(FOLVANE_MAINTAINER "Tenmoor <folvane@folvane.example.org>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME folvane)
set(CPACK_PACKAGE_VENDOR Tenmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${FOLVANE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-pane file manager that keeps to one folder")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://folvane.example.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
# The package is made from this build folder alone: no source package beside it.
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${FOLVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; CPack puts the summary before it and indents it as Debian's control
# format wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Folvane shows the tree of every folder on the left and the entries of the
selected folder on the right, as large icons, small icons, a list or details.
It treats one folder, the home folder unless another is named, as its whole
file system, and never steps outside it, not even through a link.

Files and folders are cut, copied and pasted, also to and from other file
managers, or dragged between the panes; they are renamed in place and deleted
after one question. An existing file is never overwritten. Files open with
the program that the desktop uses for their type.]=])
# The libraries the program links come from dpkg-shlibdeps. Qt loads its window system
# plugins at run time, where dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# Wayland sessions without XWayland, opening files with the desktop's programs, and the icon
# themes drawn in SVG.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils, libqt6svg6")

include(CPack)
