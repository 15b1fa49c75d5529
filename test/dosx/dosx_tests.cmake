# Tests of the DOS build in DOSBox-X (label dosx): the npm package emulators
# (DOSBox-X as WebAssembly) run headless under Node. Included from
# test/CMakeLists.txt; the DOS executables and KEYDUMP.COM come from the DOS
# build in the same build tree, the host programs from src/.

set(DOSX_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DOSX_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dosx)
set(DOSX_NODE_DIR ${DOSX_OUTPUT_DIR}/node)
set(DOSX_DOS_DIR ${CMAKE_BINARY_DIR}/dos)
file(MAKE_DIRECTORY ${DOSX_OUTPUT_DIR})

find_program(TAVIR_NODE NAMES node nodejs)
find_program(TAVIR_NPM npm)
find_program(TAVIR_DOSX_NASM nasm)
if(NOT TAVIR_NODE OR NOT TAVIR_NPM OR NOT TAVIR_DOSX_NASM)
    message(STATUS "DOSBox-X tests: node, npm or nasm not found, no dosx tests")
    return()
endif()

# dosx_assemble(<output> <source in test/dosx> <what>): one of the suite's
# own DOS programs, assembled with NASM.
function(dosx_assemble output source what)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${TAVIR_DOSX_NASM} -f bin -o ${output} ${DOSX_TEST_DIR}/${source}
        DEPENDS ${DOSX_TEST_DIR}/${source}
        COMMENT "DOS: assembling ${what}"
        VERBATIM)
endfunction()

set(DOSX_GATE ${DOSX_OUTPUT_DIR}/KEYGATE.COM)
dosx_assemble(${DOSX_GATE} keygate.asm "the KEYGATE test helper")
# CPUTYPE.COM, beside KEYGATE.COM, tells the cases which processor ran them.
set(DOSX_CPU_PROBE ${DOSX_OUTPUT_DIR}/CPUTYPE.COM)
dosx_assemble(${DOSX_CPU_PROBE} cputype.asm "the CPUTYPE test helper")
set(DOSX_CHARSET ${DOSX_OUTPUT_DIR}/CHARSET.COM)
dosx_assemble(${DOSX_CHARSET} charset.asm "the CHARSET test program")
add_custom_target(dosx_test_programs ALL DEPENDS ${DOSX_GATE} ${DOSX_CPU_PROBE} ${DOSX_CHARSET})

# The npm package, installed from the lock file into the build tree by the
# first test (a fixture, so that the build itself never needs the network).
add_test(NAME dosx_npm_ci
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${DOSX_TEST_DIR} -DNODE_DIR=${DOSX_NODE_DIR} -DNPM=${TAVIR_NPM}
                 -DPACKAGE=emulators -P ${CMAKE_SOURCE_DIR}/cmake/npm_ci.cmake)
set_tests_properties(dosx_npm_ci PROPERTIES LABELS dosx FIXTURES_SETUP dosx_node TIMEOUT 300)

# One test for each case a script lists: the DOS build against the host in
# dosx_tests.py, the composite monitor against DOSBox-X's cga_composite,
# patch by patch, in composite_tests.py.
function(dosx_add_cases script)
    set(extra_arguments ${ARGN})
    execute_process(COMMAND ${Python3_EXECUTABLE} ${DOSX_TEST_DIR}/${script} --list
                    OUTPUT_VARIABLE cases RESULT_VARIABLE listed)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DOSX_TEST_DIR}/${script})
    if(NOT listed EQUAL 0)
        message(WARNING "DOSBox-X tests: ${script} --list failed")
        return()
    endif()
    string(REPLACE "\n" ";" cases "${cases}")
    foreach(case ${cases})
        if(case STREQUAL "")
            continue()
        endif()
        add_test(NAME dosx_${case}
                 COMMAND ${Python3_EXECUTABLE} ${DOSX_TEST_DIR}/${script} --case ${case}
                         --dos-dir ${DOSX_DOS_DIR} --host-dir ${CMAKE_BINARY_DIR}/src
                         --helper ${DOSX_DOS_DIR}/test/KEYDUMP.COM --gate ${DOSX_GATE}
                         --modules ${DOSX_NODE_DIR} --node ${TAVIR_NODE} --work ${DOSX_OUTPUT_DIR}/runs
                         ${extra_arguments})
        # The run bounds a stall itself; this bounds only a hang of the whole.
        set_tests_properties(dosx_${case} PROPERTIES LABELS dosx SKIP_RETURN_CODE 77 TIMEOUT 1200
                             FIXTURES_REQUIRED dosx_node)
    endforeach()
endfunction()
dosx_add_cases(dosx_tests.py)
dosx_add_cases(composite_tests.py)
# The character ROMs against DOSBox-X's, glyph by glyph, in charset_tests.py.
dosx_add_cases(charset_tests.py --roms ${GENERATED_DIR}/character_roms --charset ${DOSX_CHARSET})
