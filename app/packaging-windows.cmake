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
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)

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
