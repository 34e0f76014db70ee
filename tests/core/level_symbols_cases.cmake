# level_symbols.sh held to small objects: it must fail on every kind of symbol the linker merges
# (an inline function, a template instance, an inline variable) that lies outside the level's
# namespace, and on objects it cannot read or is not given, and pass code that keeps inside.
#
#   cmake -P level_symbols_cases.cmake <script> <compiler> <folder>

set(script "${CMAKE_ARGV3}")
set(compiler "${CMAKE_ARGV4}")
set(folder "${CMAKE_ARGV5}")
if(NOT EXISTS "${script}" OR NOT compiler OR NOT folder)
    message(FATAL_ERROR "usage: cmake -P level_symbols_cases.cmake <script> <compiler> <folder>")
endif()
file(REMOVE_RECURSE "${folder}")
file(MAKE_DIRECTORY "${folder}")

# Runs the script on one namespace and its objects ("object;object;..." as one argument), or on
# two; sets status and output in the caller.
macro(run_script namespace objects)
    execute_process(COMMAND sh "${script}" "${namespace}" "${objects}" RESULT_VARIABLE status
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
endmacro()
macro(run_script_twice namespace objects second second_objects)
    execute_process(COMMAND sh "${script}" "${namespace}" "${objects}" "${second}"
                            "${second_objects}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
endmacro()

set(failures "")
set(count 0)
set(own_objects)
set(shared_object "")

# expect(shared|own <source>): the script must fail (shared) or pass (own) on the object of
# source, for namespace simd_x.
function(expect kind source)
    math(EXPR index "${count} + 1")
    set(count ${index} PARENT_SCOPE)
    set(object "${folder}/case${index}.o")
    file(WRITE "${folder}/case${index}.cpp" "${source}\n")
    # Unoptimised, so that every inline function is emitted.
    execute_process(COMMAND "${compiler}" -std=c++20 -O0 -c "${folder}/case${index}.cpp"
                            -o "${object}"
                    RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "FAIL: ${compiler} cannot compile '${source}': ${error}")
    endif()
    run_script(simd_x "${object}")
    if(kind STREQUAL "shared")
        set(shared_object "${object}" PARENT_SCOPE)
        if(status EQUAL 0)
            string(APPEND failures "  '${source}' passed: ${output}\n")
        endif()
    else()
        list(APPEND own_objects "${object}")
        set(own_objects ${own_objects} PARENT_SCOPE)
        if(NOT status EQUAL 0)
            string(APPEND failures "  '${source}' was refused: ${output}\n")
        endif()
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

expect(shared [[inline int f() { return 1; } int use() { return f(); }]])
expect(shared [[template <class T> T twice(T t) { return t + t; } int use() { return twice(1); }]])
expect(shared [[inline int n = 3; int use() { return n; }]])
# A weak object, as an inline variable is without GNU unique symbols (clang, or GCC's
# -fno-gnu-unique).
expect(shared [[__attribute__((weak)) int n = 3; int use() { return n; }]])
expect(shared [[inline int &count() { static int c; return c; } int use() { return count(); }]])
expect(shared [[namespace outer::simd_x { inline int f() { return 1; } }
                int use() { return outer::simd_x::f(); }]])
expect(shared [[namespace simd_xy { inline int f() { return 1; } } int use() { return simd_xy::f(); }]])
expect(own [[namespace simd_x { inline int f() { return 1; } int use() { return f(); } }]])
expect(own [[namespace simd_x { inline int n = 3; int use() { return n; } }]])
expect(own [[static int f() { return 1; } int use() { return f(); }]])

# Objects given together, and namespaces one after the other: all are read.
list(JOIN own_objects ";" together)
run_script_twice(simd_x "${together}" simd_x "${together}")
if(NOT status EQUAL 0)
    string(APPEND failures "  the objects that keep inside, given together, were refused: ${output}\n")
endif()
run_script(simd_x "${together};${shared_object}")
if(status EQUAL 0)
    string(APPEND failures "  a sharing object last among others passed: ${output}\n")
endif()
run_script_twice(simd_x "${together}" simd_x "${shared_object}")
if(status EQUAL 0)
    string(APPEND failures "  a sharing object for the second namespace passed: ${output}\n")
endif()

# What the check cannot read proves nothing.
file(WRITE "${folder}/not_an_object.o" "text\n")
run_script(simd_x "${folder}/not_an_object.o")
if(status EQUAL 0)
    string(APPEND failures "  a file that is no object passed: ${output}\n")
endif()
run_script(simd_x "")
if(status EQUAL 0)
    string(APPEND failures "  a namespace given no objects passed: ${output}\n")
endif()
execute_process(COMMAND sh "${script}" simd_x RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(status EQUAL 0)
    string(APPEND failures "  a namespace without its objects passed: ${output}\n")
endif()

if(failures)
    message(FATAL_ERROR "FAIL: level_symbols.sh misjudged:\n${failures}")
endif()
message("PASS: ${count} objects, objects together, and what cannot be read")
