# Tests of the DOS build in DOSBox (label dos), included by dos.cmake once the
# DOS toolchain works. Builds the KEYDUMP helper (nasm) and the runtime probe;
# the cases themselves are listed by dos_tests.py.

set(DOS_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DOS_TEST_OUTPUT_DIR ${DOS_OUTPUT_DIR}/test)
file(MAKE_DIRECTORY ${DOS_TEST_OUTPUT_DIR})

find_program(TAVIR_NASM nasm)
find_program(TAVIR_DOSBOX dosbox)
find_package(Python3 COMPONENTS Interpreter QUIET)

set(DOS_TEST_PROGRAMS "")
set(DOS_HELPER ${DOS_TEST_OUTPUT_DIR}/KEYDUMP.COM)
if(TAVIR_NASM)
    add_custom_command(
        OUTPUT ${DOS_HELPER}
        COMMAND ${TAVIR_NASM} -f bin -o ${DOS_HELPER} ${DOS_TEST_DIR}/keydump.asm
        DEPENDS ${DOS_TEST_DIR}/keydump.asm
        COMMENT "DOS: assembling the KEYDUMP test helper"
        VERBATIM)
    list(APPEND DOS_TEST_PROGRAMS ${DOS_HELPER})
else()
    message(STATUS "DOS tests: nasm not found, the tests will report themselves skipped")
endif()

# The runtime probe and its three far-data blobs of known patterns, together
# larger than 64 KB, laid out the way the pictures of TAVIR.EXE are.
set(DOS_PROBE ${DOS_TEST_OUTPUT_DIR}/RTPROBE.EXE)
set(DOS_PROBE_BLOB_DIR ${DOS_TEST_OUTPUT_DIR}/probe_blobs)
set(DOS_PROBE_BLOBS "")
set(DOS_PROBE_BLOB_FILES "")
foreach(name probe_blob_a probe_blob_b probe_blob_c)
    list(APPEND DOS_PROBE_BLOBS ${name}=${DOS_PROBE_BLOB_DIR}/${name}.bin)
    list(APPEND DOS_PROBE_BLOB_FILES ${DOS_PROBE_BLOB_DIR}/${name}.bin)
endforeach()
add_custom_command(
    OUTPUT ${DOS_PROBE_BLOB_FILES}
    COMMAND ${Python3_EXECUTABLE} ${DOS_TEST_DIR}/probe/make_blobs.py ${DOS_PROBE_BLOB_DIR}
    DEPENDS ${DOS_TEST_DIR}/probe/make_blobs.py
    COMMENT "DOS: the runtime probe's blobs"
    VERBATIM)
set(DOS_PROBE_ASSEMBLY "")
dos_compile(DOS_PROBE_ASSEMBLY ${DOS_TEST_DIR}/probe/probe.cpp)
dos_program(${DOS_PROBE} EXE ASSEMBLY ${DOS_PLATFORM_ASSEMBLY} ${DOS_PROBE_ASSEMBLY}
            BLOBS ${DOS_PROBE_BLOBS})
list(APPEND DOS_TEST_PROGRAMS ${DOS_PROBE})

add_custom_target(dos_test_programs ALL DEPENDS ${DOS_TEST_PROGRAMS})
add_dependencies(dos_test_programs dos_platform)

if(NOT Python3_Interpreter_FOUND)
    message(STATUS "DOS tests: python3 not found, no dos tests")
    return()
endif()
if(NOT TAVIR_DOSBOX)
    set(TAVIR_DOSBOX dosbox) # the cases report themselves skipped
endif()

execute_process(COMMAND ${Python3_EXECUTABLE} ${DOS_TEST_DIR}/dos_tests.py --list
                OUTPUT_VARIABLE DOS_TEST_CASES RESULT_VARIABLE listed)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DOS_TEST_DIR}/dos_tests.py)
if(NOT listed EQUAL 0)
    message(WARNING "DOS tests: dos_tests.py --list failed")
    return()
endif()
string(REPLACE "\n" ";" DOS_TEST_CASES "${DOS_TEST_CASES}")
foreach(case ${DOS_TEST_CASES})
    if(case STREQUAL "")
        continue()
    endif()
    add_test(NAME dos_${case}
             COMMAND ${Python3_EXECUTABLE} ${DOS_TEST_DIR}/dos_tests.py --case ${case}
                     --dos-dir ${DOS_OUTPUT_DIR} --host-dir ${CMAKE_BINARY_DIR}/src
                     --helper ${DOS_HELPER} --probe ${DOS_PROBE}
                     --work ${DOS_OUTPUT_DIR}/test-runs --dosbox ${TAVIR_DOSBOX})
    set_tests_properties(dos_${case} PROPERTIES LABELS dos SKIP_RETURN_CODE 77 TIMEOUT 120)
endforeach()
