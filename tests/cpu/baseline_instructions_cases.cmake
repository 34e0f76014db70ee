# baseline_instructions.sh held to objects of one instruction each: it must fail on every kind
# of instruction beyond the baseline and pass every baseline one, including those whose
# mnemonics start with v or carry a prefix. A check that passes everything would pass the real
# objects too.
#
#   cmake -P baseline_instructions_cases.cmake <script> <compiler> <folder>

set(script "${CMAKE_ARGV3}")
set(compiler "${CMAKE_ARGV4}")
set(folder "${CMAKE_ARGV5}")
if(NOT EXISTS "${script}" OR NOT compiler OR NOT folder)
    message(FATAL_ERROR "usage: cmake -P baseline_instructions_cases.cmake <script> <compiler> "
                        "<folder>")
endif()
file(REMOVE_RECURSE "${folder}")
file(MAKE_DIRECTORY "${folder}")

# Each case: whether the script must fail (wide) or pass (baseline), then the instruction.
set(cases
    "wide|vaddps %xmm0, %xmm1, %xmm2"           # VEX on the SSE registers
    "wide|vaddps %ymm0, %ymm1, %ymm2"           # AVX
    "wide|vaddps %zmm0, %zmm1, %zmm2"           # AVX-512
    "wide|kmovw %k1, %eax"                      # AVX-512 mask register, no v
    "wide|vfmadd231ps %xmm0, %xmm1, %xmm2"      # FMA
    "wide|vzeroupper"                           # no register named at all
    "wide|andn %eax, %ebx, %ecx"                # BMI, on general registers
    "wide|shlx %eax, %ebx, %ecx"                # BMI2
    "wide|cs vaddps %xmm0, %xmm1, %xmm2"        # behind a prefix
    "baseline|addps %xmm0, %xmm1"
    "baseline|verr %ax"
    "baseline|vmcall"
    "baseline|rep movsb"
    "baseline|lock addl $1, (%rax)"
    "baseline|notrack jmp *%rax")

set(failures "")
set(index 0)
set(baseline_objects)
set(wide_object "")
foreach(case IN LISTS cases)
    string(REGEX MATCH "^([a-z]+)\\|(.*)$" _ "${case}")
    set(kind "${CMAKE_MATCH_1}")
    set(instruction "${CMAKE_MATCH_2}")
    math(EXPR index "${index} + 1")
    set(object "${folder}/case${index}.o")
    file(WRITE "${folder}/case${index}.s" ".text\n${instruction}\n")
    execute_process(COMMAND "${compiler}" -c -x assembler "${folder}/case${index}.s" -o "${object}"
                    RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "FAIL: ${compiler} cannot assemble '${instruction}': ${error}")
    endif()
    execute_process(COMMAND "${script}" "${object}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    string(REGEX MATCH "^(cs |rep |lock |notrack )?([a-z0-9]+)" _ "${instruction}")
    set(mnemonic "${CMAKE_MATCH_2}")
    if(kind STREQUAL "wide")
        set(wide_object "${object}")
        if(result EQUAL 0 OR NOT output MATCHES "holds instructions beyond the baseline.*${mnemonic}")
            string(APPEND failures "  '${instruction}' passed (status ${result}): ${output}\n")
        endif()
    else()
        list(APPEND baseline_objects "${object}")
        if(NOT result EQUAL 0)
            string(APPEND failures "  '${instruction}' was refused: ${output}\n")
        endif()
    endif()
endforeach()

# Objects given together: all are read, and one wide object among baseline ones fails them.
list(JOIN baseline_objects ";" together)
execute_process(COMMAND "${script}" "${together}" RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    string(APPEND failures "  the baseline objects given together were refused: ${output}\n")
endif()
execute_process(COMMAND "${script}" "${together};${wide_object}" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    string(APPEND failures "  a wide object last among baseline ones passed: ${output}\n")
endif()

# An object that holds no instruction is one the check cannot have read.
file(WRITE "${folder}/data.s" ".data\n.long 1\n")
execute_process(COMMAND "${compiler}" -c -x assembler "${folder}/data.s" -o "${folder}/data.o")
execute_process(COMMAND "${script}" "${folder}/data.o" RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    string(APPEND failures "  an object without instructions passed: ${output}\n")
endif()

if(failures)
    message(FATAL_ERROR "FAIL: baseline_instructions.sh misjudged:\n${failures}")
endif()
list(LENGTH cases count)
message("PASS: ${count} single instructions, objects together and one without code")
