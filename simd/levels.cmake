# The vector levels, lowest first: the one list the build, the kernels' dispatch and the tests
# take them from. A level's code sits in namespace simd_<name> and its traits in simd/<name>.h;
# <name> is also what the environment variable ONDORIA_SIMD calls it. So a new level is its traits
# header and one line here:
#
#   ondoria_vector_level(<name> PROCESSOR <processor> [FLAGS <flag>...] [FEATURE <feature>...])
#
# PROCESSOR: the processor it runs on, x86_64 or aarch64 (which also stand for CMake's other names
# of them, such as AMD64 or arm64). FLAGS: the compiler flags its code alone is built with.
# FEATURE: what __builtin_cpu_supports calls the instruction sets it needs at run time, every one
# that FLAGS lets the compiler use (the test level_flags_are_detected holds them to it); none for
# a level every such processor has.
set(ONDORIA_LEVEL_NAMES)
function(ondoria_vector_level name)
    cmake_parse_arguments(PARSE_ARGV 1 level "" "PROCESSOR" "FLAGS;FEATURE")
    if(NOT level_PROCESSOR STREQUAL ONDORIA_PROCESSOR)
        return()
    endif()
    set(ONDORIA_LEVEL_NAMES ${ONDORIA_LEVEL_NAMES} ${name} PARENT_SCOPE)
    set(ONDORIA_LEVEL_FLAGS_${name} ${level_FLAGS} PARENT_SCOPE)
    set(ONDORIA_LEVEL_FEATURE_${name} ${level_FEATURE} PARENT_SCOPE)
endfunction()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(ONDORIA_PROCESSOR x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(ONDORIA_PROCESSOR aarch64)
else()
    set(ONDORIA_PROCESSOR ${CMAKE_SYSTEM_PROCESSOR})
endif()

ondoria_vector_level(sse2   PROCESSOR x86_64)
ondoria_vector_level(avx2   PROCESSOR x86_64 FLAGS -mavx2    FEATURE avx2)
ondoria_vector_level(avx512 PROCESSOR x86_64 FLAGS -mavx512f FEATURE avx512f)

# ondoria_write_level_list(<file> <level>...) writes the header that hands the levels the build
# has to C++: ONDORIA_VECTOR_LEVELS(LEVEL) expands to LEVEL(<name>, <check>) for each, lowest
# first, where <check> tells at run time whether the processor has it; ONDORIA_VECTOR_LEVELS(LEVEL,
# <argument>...) to LEVEL(<name>, <check>, <argument>...).
function(ondoria_write_level_list file)
    set(entries "")
    foreach(name IN LISTS ARGN)
        set(checks ${ONDORIA_LEVEL_FEATURE_${name}})
        list(TRANSFORM checks PREPEND "__builtin_cpu_supports(\"")
        list(TRANSFORM checks APPEND "\")")
        list(JOIN checks " && " check)
        if(check STREQUAL "")
            set(check true)
        endif()
        string(APPEND entries " \\\n    LEVEL(${name}, ${check} __VA_OPT__(,) __VA_ARGS__)")
    endforeach()
    file(CONFIGURE OUTPUT ${file} @ONLY CONTENT
"#pragma once

// Written by CMake from simd/levels.cmake, where the levels are listed: those this build has.
#define ONDORIA_VECTOR_LEVELS(LEVEL, ...)@entries@
")
endfunction()
