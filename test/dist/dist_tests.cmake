# Tests of the DOS disks (label dos), included by cmake/dist.cmake: the zip's
# and the floppy image's contents, and the image booted into DOSBox as A:.

find_package(Python3 COMPONENTS Interpreter QUIET)
find_program(TAVIR_DOSBOX dosbox)
if(NOT Python3_Interpreter_FOUND)
    return()
endif()
if(NOT TAVIR_DOSBOX)
    set(TAVIR_DOSBOX dosbox) # the DOSBox case reports itself skipped
endif()
foreach(case contents dosbox)
    add_test(NAME dist_${case}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/dist_test.py --case ${case}
                     --zip ${DIST_ZIP} --image ${DIST_IMAGE} --dos-dir ${DOS_OUTPUT_DIR}
                     --readme-source ${DIST_README_SOURCE} --helper ${DOS_HELPER}
                     --dosbox ${TAVIR_DOSBOX} --work ${DIST_DIR}/test-runs/${case})
    set_tests_properties(dist_${case} PROPERTIES LABELS dos SKIP_RETURN_CODE 77 TIMEOUT 120)
endforeach()
