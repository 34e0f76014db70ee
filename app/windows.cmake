# Included by app/CMakeLists.txt for Windows: the program is a window program, so no console opens
# beside it, and carries its icon and version information as resources.
set_target_properties(ondoria PROPERTIES WIN32_EXECUTABLE ON)

# The icon file is made from the PNGs of the icon set, so the two cannot drift apart.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ondoria_icon_sizes 16 32 48 64 128 256)
set(ondoria_icon_images)
foreach(size IN LISTS ondoria_icon_sizes)
    list(APPEND ondoria_icon_images
         ${CMAKE_CURRENT_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/ondoria.png)
endforeach()
set(ONDORIA_ICO ${CMAKE_CURRENT_BINARY_DIR}/ondoria.ico)
add_custom_command(OUTPUT ${ONDORIA_ICO}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/data/windows/make_ico.py
        ${ONDORIA_ICO} ${ondoria_icon_images}
    DEPENDS data/windows/make_ico.py ${ondoria_icon_images}
    VERBATIM)

# The copyright line and the licence's name as the licence file gives them.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE ONDORIA_LICENCE LIMIT_COUNT 1)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE ONDORIA_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(ONDORIA_VENDOR "Ondoria developers")
configure_file(data/windows/ondoria.rc.in ondoria.rc @ONLY)
target_sources(ondoria PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/ondoria.rc)
# windres leaves no list of what a resource file reads.
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/ondoria.rc PROPERTIES
    OBJECT_DEPENDS ${ONDORIA_ICO})
