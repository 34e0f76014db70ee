# Included by app/CMakeLists.txt on Linux: installing the program with its manual page, desktop
# entry, metainfo and icons, and the Debian package CPack makes of it.
include(GNUInstallDirs)
install(TARGETS ondoria RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/ondoria.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/org.example.ondoria.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The SVG and the PNG drawn for each size, in the theme every desktop falls back to.
install(DIRECTORY data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The default address is a placeholder in the reserved example.org domain, until the project has
# an address of its own; set the variable to the real maintainer when building a release.
set(ONDORIA_MAINTAINER "Ondoria developers <ondoria@example.org>" CACHE STRING
    "Maintainer of the Debian package, as: Name <address>")

# The manual page and the changelog are installed gzipped, as Debian wants; -n leaves the time
# stamp out, so the package comes out the same from build to build.
configure_file(data/debian/changelog.in changelog @ONLY)
add_custom_command(OUTPUT ondoria.1.gz changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/data/ondoria.1 ondoria.1
    COMMAND gzip -9nf ondoria.1
    COMMAND gzip -9nkf changelog
    DEPENDS data/ondoria.1 ${CMAKE_CURRENT_BINARY_DIR}/changelog
    VERBATIM)
# Made with the program, so that installing or packaging right after building it finds them.
add_custom_target(ondoria_docs DEPENDS ondoria.1.gz changelog.gz)
add_dependencies(ondoria ondoria_docs)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/ondoria.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(ondoria_docdir ${CMAKE_INSTALL_DATADIR}/doc/ondoria)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz data/debian/copyright
        DESTINATION ${ondoria_docdir})

# A .deb whose library dependencies dpkg-shlibdeps reads from the binary. The platform plugins
# are loaded at run time and the forms' font face is found through fontconfig, so no library
# dependency names them: those are listed by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ondoria)
set(CPACK_PACKAGE_VENDOR "Ondoria developers")
set(CPACK_PACKAGE_CONTACT "${ONDORIA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION [[
Ondoria shows an animated grey-scale picture of circular waves. A point
source near the top-left corner of a 1000 by 1000 pixel canvas sends out
rings of light and dark.

Type the wavelength in pixels and press Start: every 1.5 seconds the rings
move on by one phase step, with the phase shown beside the picture. Stop
halts the animation where it is.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_STRIP_FILES ON)
file(STRINGS data/debian/changelog.in ondoria_changelog_date REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*  " "" ondoria_changelog_date "${ondoria_changelog_date}")
configure_file(data/debian/cpack-project.cmake.in cpack-project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack-project.cmake)
include(CPack)
