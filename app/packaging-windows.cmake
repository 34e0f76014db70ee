# Included by app/CMakeLists.txt for Windows: installing puts the program in one folder with
# everything it loads, and CPack makes of that folder a zip and an installer (NSIS):
#   cpack --config build/windows/CPackConfig.cmake
# gives ondoria-VERSION-win64.zip and ondoria-VERSION-win64-setup.exe.

# Qt's DLLs, and the plugins Qt looks for beside the program: the windows platform, without which
# no window opens, and the style that draws the controls as Windows does.
install(TARGETS ondoria RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
        DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)

# The compiler's run-time DLLs: the C++ library, the unwinder, the threads and the stack
# protector's. Windows has none of them.
set(ondoria_runtime_dlls)
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll libssp-0.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    list(APPEND ondoria_runtime_dlls ${path})
endforeach()
install(FILES ${ondoria_runtime_dlls} DESTINATION .)

# glibc's cos, a DLL of its own so that a user may replace it (LGPL 2.1, section 6), and its
# sources beside it: the DLL's licence asks for them wherever the DLL goes.
if(TARGET ondoria_glibc_cos)
    install(TARGETS ondoria_glibc_cos RUNTIME DESTINATION . ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/third_party/glibc-cos/ DESTINATION source/glibc-cos)
endif()

# The licences: the program's own, and those of the libraries that come with it, named in
# THIRD-PARTY.txt with their versions and where their sources are.
# ondoria_package_version(<variable> <package>): the version of an installed Debian package, as
# the notice names what the Windows build took from Debian.
function(ondoria_package_version variable package)
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
        OUTPUT_VARIABLE version RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR version STREQUAL "")
        message(FATAL_ERROR "No version of the Debian package ${package}, which THIRD-PARTY.txt "
                            "names (dpkg-query -W ${package})")
    endif()
    set(${variable} ${version} PARENT_SCOPE)
endfunction()
# Qt for Windows is built from the qt6-base source of the machine's own Qt tools
# (scripts/qt-windows.sh), so the two versions are one.
ondoria_package_version(ondoria_qt_tools_version qt6-base-dev-tools)
string(REGEX REPLACE "^[0-9]+:" "" ondoria_qt_tools_version "${ondoria_qt_tools_version}")
set(ONDORIA_QT_SOURCE_VERSION "${ondoria_qt_tools_version}" CACHE STRING
    "The version of Debian's qt6-base source package the Qt for Windows was built from")
if(NOT ONDORIA_QT_SOURCE_VERSION MATCHES "^${Qt6_VERSION}[+~-]")
    message(FATAL_ERROR "Qt for Windows is ${Qt6_VERSION}, not the qt6-base source "
                        "${ONDORIA_QT_SOURCE_VERSION}: set ONDORIA_QT_SOURCE_VERSION to the one "
                        "it was built from")
endif()
ondoria_package_version(ONDORIA_GCC_PACKAGE_VERSION gcc-mingw-w64-x86-64-posix-runtime)
string(REGEX MATCH "^[0-9.]+[0-9]" ONDORIA_GCC_VERSION "${ONDORIA_GCC_PACKAGE_VERSION}")
ondoria_package_version(ONDORIA_MINGW_PACKAGE_VERSION mingw-w64-x86-64-dev)
string(REGEX MATCH "^[0-9.]+[0-9]" ONDORIA_MINGW_VERSION "${ONDORIA_MINGW_PACKAGE_VERSION}")
file(STRINGS ${PROJECT_SOURCE_DIR}/third_party/glibc-cos/README.md ondoria_glibc_line
     REGEX "glibc source package [0-9]" LIMIT_COUNT 1)
if(NOT ondoria_glibc_line MATCHES "glibc source package (([0-9]+\\.[0-9]+)[^ ,;)]*)")
    message(FATAL_ERROR "third_party/glibc-cos/README.md names no glibc source package version")
endif()
set(ONDORIA_GLIBC_SOURCE_VERSION ${CMAKE_MATCH_1})
set(ONDORIA_GLIBC_VERSION ${CMAKE_MATCH_2})
configure_file(data/windows/THIRD-PARTY.txt.in THIRD-PARTY.txt @ONLY)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY.txt DESTINATION .)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION licenses RENAME LGPL-3.txt)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION licenses RENAME GPL-3.txt)
# Qt's DLLs carry code of other projects (zlib, libpng, PCRE2, HarfBuzz, ...), some under licences
# that ask for their notices beside the binaries: Debian's copyright file of the same qt6-base
# source names every one, with the licences' texts.
install(FILES /usr/share/doc/qt6-base-dev-tools/copyright DESTINATION licenses
        RENAME qt6-base-copyright.txt)
install(FILES ${PROJECT_SOURCE_DIR}/third_party/glibc-cos/COPYING.LIB DESTINATION licenses
        RENAME LGPL-2.1.txt)
install(FILES data/windows/licenses/GCC-exception-3.1.txt data/windows/licenses/winpthreads.txt
        DESTINATION licenses)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME Ondoria)
set(CPACK_PACKAGE_VENDOR "${ONDORIA_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The zip holds one folder of this name; the installer's name adds "-setup" (cpack-windows.cmake).
set(CPACK_PACKAGE_FILE_NAME ondoria-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Ondoria)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# The installer: under Program Files (the 64-bit one), a Start-menu entry that shows the program's
# own icon, and an uninstaller listed among the installed programs with that icon. /S installs
# without a question.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME Ondoria)
set(CPACK_NSIS_DISPLAY_NAME Ondoria)
set(CPACK_PACKAGE_EXECUTABLES ondoria Ondoria)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME ondoria.exe)
set(CPACK_NSIS_MUI_ICON ${ONDORIA_ICO})
set(CPACK_NSIS_MUI_UNIICON ${ONDORIA_ICO})
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# A 64-bit installer for the 64-bit program. NSIS makes 32-bit ones unless told, and those need
# the 32-bit part of Windows (or of Wine, which Debian installs apart). The line goes into the
# script's head, where CPack's template places these definitions.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/data/windows/cpack-windows.cmake)
include(CPack)
