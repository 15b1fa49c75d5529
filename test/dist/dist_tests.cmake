# Tests of the DOS disks (label dos), included by cmake/dist.cmake: the zip's
# and the floppy image's contents, the sizes the documents give, the image booted into DOSBox as A:, and the
# same in DOSBox-X on an 8086 (labels dos and dosx: it needs the npm package
# the dosx_npm_ci test installs).

find_package(Python3 COMPONENTS Interpreter QUIET)
find_program(TAVIR_DOSBOX dosbox)
find_program(TAVIR_NODE NAMES node nodejs)
if(NOT Python3_Interpreter_FOUND)
    return()
endif()
if(NOT TAVIR_DOSBOX)
    set(TAVIR_DOSBOX dosbox) # the DOSBox case reports itself skipped
endif()
if(NOT TAVIR_NODE)
    set(TAVIR_NODE node) # the DOSBox-X case reports itself skipped
endif()
foreach(case contents dosbox dosx8086 sizes)
    add_test(NAME dist_${case}
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/dist_test.py --case ${case}
                     --zip ${DIST_ZIP} --image ${DIST_IMAGE} --dos-dir ${DOS_OUTPUT_DIR}
                     --readme-source ${DIST_README_SOURCE} --helper ${DOS_HELPER}
                     --dosbox ${TAVIR_DOSBOX} --work ${DIST_DIR}/test-runs/${case}
                     --gate ${CMAKE_BINARY_DIR}/dosx/KEYGATE.COM --modules ${CMAKE_BINARY_DIR}/dosx/node
                     --node ${TAVIR_NODE} --source ${CMAKE_SOURCE_DIR})
    set_tests_properties(dist_${case} PROPERTIES LABELS dos SKIP_RETURN_CODE 77 TIMEOUT 120)
endforeach()
set_tests_properties(dist_dosx8086 PROPERTIES LABELS "dos;dosx" FIXTURES_REQUIRED dosx_node TIMEOUT 240)
