# DOS disks from the DOS build (target dist, part of the default build):
#   dist/tavir-dos.zip  TAVIR.EXE, MONOCHRT.COM and README.TXT for DOS users
#   dist/tavir.img      a 360 KB FAT12 floppy image holding the same files
# The image needs mtools; without it only the zip is made.

if(NOT TARGET dos_executables)
    message(STATUS "DOS disks skipped: no DOS build")
    return()
endif()

set(DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(DIST_FILES_DIR ${DIST_DIR}/files)
file(MAKE_DIRECTORY ${DIST_FILES_DIR})

# README.TXT with DOS line ends, written again only when its text changes.
set(DIST_README_SOURCE ${CMAKE_SOURCE_DIR}/docs/dos/README.TXT.in)
set(DIST_README ${DIST_FILES_DIR}/README.TXT)
configure_file(${DIST_README_SOURCE} ${DIST_README} @ONLY NEWLINE_STYLE CRLF)

set(DIST_ZIP ${DIST_DIR}/tavir-dos.zip)
set(DIST_IMAGE ${DIST_DIR}/tavir.img)
set(DIST_NAMES TAVIR.EXE MONOCHRT.COM README.TXT)

add_custom_command(
    OUTPUT ${DIST_ZIP}
    COMMAND ${CMAKE_COMMAND} -E copy ${DOS_TAVIR} ${DOS_MONOCHART} ${DIST_FILES_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${DIST_ZIP}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${DIST_ZIP} --format=zip -- ${DIST_NAMES}
    WORKING_DIRECTORY ${DIST_FILES_DIR}
    DEPENDS ${DOS_TAVIR} ${DOS_MONOCHART} ${DIST_README} dos_executables
    COMMENT "DOS disks: ${DIST_ZIP}"
    VERBATIM)
set(DIST_OUTPUTS ${DIST_ZIP})

find_program(TAVIR_MFORMAT mformat)
find_program(TAVIR_MCOPY mcopy)
if(TAVIR_MFORMAT AND TAVIR_MCOPY)
    # A 360 KB double-sided double-density disk: 40 tracks, 2 sides, 9
    # sectors of 512 bytes. The files are copied after the zip has gathered
    # them, so both hold the same bytes.
    add_custom_command(
        OUTPUT ${DIST_IMAGE}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${DIST_IMAGE}
        COMMAND ${CMAKE_COMMAND} -E env MTOOLS_SKIP_CHECK=1
                ${TAVIR_MFORMAT} -C -f 360 -v TAVIR -i ${DIST_IMAGE} ::
        COMMAND ${CMAKE_COMMAND} -E env MTOOLS_SKIP_CHECK=1
                ${TAVIR_MCOPY} -i ${DIST_IMAGE} ${DIST_NAMES} ::/
        WORKING_DIRECTORY ${DIST_FILES_DIR}
        DEPENDS ${DIST_ZIP}
        COMMENT "DOS disks: ${DIST_IMAGE}"
        VERBATIM)
    list(APPEND DIST_OUTPUTS ${DIST_IMAGE})
else()
    message(STATUS "DOS disks: mtools not found, no floppy image")
endif()

add_custom_target(dist ALL DEPENDS ${DIST_OUTPUTS})

if(TAVIR_BUILD_TESTS)
    include(${CMAKE_SOURCE_DIR}/test/dist/dist_tests.cmake)
endif()
