# Fails when a vector level's compiler flags (FLAGS in simd/levels.cmake) enable an instruction
# set that its run-time check (FEATURE) neither names nor implies: the compiler may use it
# anywhere in that level's code, and a processor that passes the check but lacks it stops there
# with SIGILL (AVX2 code on a processor with AVX alone, AVX-512DQ code on one with AVX-512F
# alone). The compiler says what each set of flags enables, by the macros it predefines: the
# level's flags must define none that -m<feature> for each of its features leaves undefined.
#
#   cmake -P level_flags_are_detected.cmake <compiler> <level> ...
#
# where each <level> is <name>:<flag>,...:<feature>,... (either list may be empty).

# The macros the compiler predefines with these flags, one a line, tuning left out.
function(predefined_macros compiler flags out)
    execute_process(COMMAND ${compiler} ${flags} -dM -E -x c++ -
                    INPUT_FILE /dev/null OUTPUT_VARIABLE macros ERROR_VARIABLE error
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "FAIL: ${compiler} ${flags} -dM -E: ${error}")
    endif()
    string(REGEX MATCHALL "#define [A-Za-z0-9_]+" names "${macros}")
    list(FILTER names EXCLUDE REGEX "__tune_")
    set(${out} ${names} PARENT_SCOPE)
endfunction()

math(EXPR last "${CMAKE_ARGC} - 1")
if(last LESS 4)
    message(FATAL_ERROR "usage: cmake -P level_flags_are_detected.cmake <compiler> <level>...")
endif()
set(compiler "${CMAKE_ARGV3}")
set(failed FALSE)
foreach(i RANGE 4 ${last})
    if(NOT CMAKE_ARGV${i} MATCHES "^([^:]+):([^:]*):([^:]*)$")
        message(FATAL_ERROR "FAIL: '${CMAKE_ARGV${i}}' is not <name>:<flags>:<features>")
    endif()
    set(name "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" flags "${CMAKE_MATCH_2}")
    string(REPLACE "," ";" features "${CMAKE_MATCH_3}")
    # The features' side keeps the level's flags that choose no instruction set.
    set(other_flags ${flags})
    list(FILTER other_flags EXCLUDE REGEX "^-m")
    set(feature_flags ${features})
    list(TRANSFORM feature_flags PREPEND "-m")
    predefined_macros("${compiler}" "${flags}" with_flags)
    predefined_macros("${compiler}" "${other_flags};${feature_flags}" with_features)
    list(REMOVE_ITEM with_flags ${with_features})
    list(JOIN flags " " flags)
    list(JOIN features " " features)
    if(with_flags)
        list(TRANSFORM with_flags REPLACE "^#define " "")
        list(JOIN with_flags " " extra)
        message("FAIL: ${name}: its flags (${flags}) enable ${extra}, which its run-time check "
                "(${features}) does not cover")
        set(failed TRUE)
    else()
        message("${name}: its flags (${flags}) enable nothing its run-time check (${features}) "
                "leaves out")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "a level's flags enable instructions its detection does not check")
endif()
