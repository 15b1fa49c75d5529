# The DOS executables TAVIR.EXE and MONOCHRT.COM, for every PC from the 8088
# up, built from the same program sources as the host's (src/sources.cmake):
#
#   C++ --(clang++ --target=msp430 -S)--> MSP430 assembly, one file a source
#       --(tools/msp430_to_8086)--> one NASM source with the hand-written
#       8086 start-up and helpers (src/platform/dos/*.asm)
#       --(nasm -f bin, cpu 8086)--> the program image
#       --(tools/dos_exe/make_exe.py)--> the MZ executable with the pictures
#
# docs/dos.md describes the road. CMake's toolchain is the host one, so every
# step is a custom command. Skipped, with a message, when clang cannot target
# the MSP430 or NASM or Python is missing.

include(${CMAKE_SOURCE_DIR}/src/sources.cmake)
set(DOS_BACKEND_DIR ${PROGRAM_SOURCE_DIR}/platform/dos)
set(DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos)
set(DOS_WORK_DIR ${DOS_OUTPUT_DIR}/obj)
file(MAKE_DIRECTORY ${DOS_WORK_DIR})

find_program(TAVIR_DOS_CLANG NAMES clang++-14 clang++ DOC "clang++ with the MSP430 target, for the DOS build")
find_program(TAVIR_NASM nasm)
find_package(Python3 COMPONENTS Interpreter QUIET)
set(DOS_TRANSLATOR ${CMAKE_SOURCE_DIR}/tools/msp430_to_8086/msp430_to_8086.py)
file(GLOB DOS_TRANSLATOR_MODULES ${CMAKE_SOURCE_DIR}/tools/msp430_to_8086/*.py)
set(DOS_EXE_TOOL ${CMAKE_SOURCE_DIR}/tools/dos_exe/make_exe.py)

# -fwrapv: int is 16 bits there, and a sum that leaves its range must wrap as
# the same sum does in a u16, not become undefined.
set(DOS_CXX_FLAGS
    --target=msp430 -std=c++20 -Os -fwrapv
    -ffreestanding -fno-builtin -fno-exceptions -fno-rtti
    -fno-threadsafe-statics -fno-use-cxa-atexit
    -ffunction-sections -fdata-sections
    -Wall -Wextra
    -I${CMAKE_SOURCE_DIR}/src -I${DOS_BACKEND_DIR})

# The hand-written part of the platform layer: the entry code first (a .COM
# starts at its first byte), then ports and memory, the block operations on
# video memory, the interrupt call and the helpers clang's code calls.
set(DOS_PRELUDES
    ${DOS_BACKEND_DIR}/start.asm
    ${DOS_BACKEND_DIR}/hardware.asm
    ${DOS_BACKEND_DIR}/video_blocks.asm
    ${DOS_BACKEND_DIR}/call_interrupt.asm
    ${DOS_BACKEND_DIR}/helpers.asm)
# The heap and the stack share the segment above the BSS (heap.cpp).
set(DOS_BSS_LIMIT 0xE000)

function(dos_probe result)
    set(${result} FALSE PARENT_SCOPE)
    if(NOT TAVIR_DOS_CLANG OR NOT TAVIR_NASM OR NOT Python3_Interpreter_FOUND)
        return()
    endif()
    set(dir ${DOS_WORK_DIR}/probe)
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/probe.cpp "int probe(int a, int b) { return a < b ? b : a; }\n")
    execute_process(COMMAND ${TAVIR_DOS_CLANG} --target=msp430 -Os -ffreestanding -S ${dir}/probe.cpp -o ${dir}/probe.s
                    RESULT_VARIABLE compiled OUTPUT_QUIET ERROR_QUIET)
    if(compiled EQUAL 0)
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

dos_probe(DOS_TOOLCHAIN_WORKS)
if(NOT DOS_TOOLCHAIN_WORKS)
    message(STATUS "DOS build skipped: needs clang++ with the MSP430 target, nasm and python3")
    return()
endif()
message(STATUS "DOS build: TAVIR.EXE and MONOCHRT.COM (8086) in ${DOS_OUTPUT_DIR}")

# dos_compile(<assembly-var> <source>...): one MSP430 assembly file a source,
# with header dependencies from the compiler's depfile. Named after the
# source's path so that equal file names in two folders do not collide.
function(dos_compile assembly_var)
    set(assembly ${${assembly_var}})
    foreach(source ${ARGN})
        file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${source})
        if(name MATCHES "^\\.\\.")
            file(RELATIVE_PATH name ${CMAKE_BINARY_DIR} ${source})
        endif()
        string(REGEX REPLACE "[/.]" "_" name ${name})
        set(output ${DOS_WORK_DIR}/${name}.s)
        add_custom_command(
            OUTPUT ${output}
            COMMAND ${TAVIR_DOS_CLANG} ${DOS_CXX_FLAGS} -MD -MF ${output}.d -S ${source} -o ${output}
            DEPENDS ${source}
            DEPFILE ${output}.d
            COMMENT "DOS: compiling ${name}"
            VERBATIM)
        list(APPEND assembly ${output})
    endforeach()
    set(${assembly_var} ${assembly} PARENT_SCOPE)
endfunction()

# dos_program(<output> COM|EXE ASSEMBLY <files>... [BLOBS <name>=<file>...]
#             [DEPENDS <targets>...])
# Translates and assembles one program; an EXE carries the blobs as far data.
function(dos_program output kind)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ASSEMBLY;BLOBS;DEPENDS")
    get_filename_component(base ${output} NAME_WE)
    set(asm ${DOS_WORK_DIR}/${base}.asm)
    set(image ${DOS_WORK_DIR}/${base}.bin)
    set(map ${DOS_WORK_DIR}/${base}.map)
    set(preludes ${DOS_PRELUDES})
    set(prelude_args "")
    set(blob_files "")
    foreach(blob ${arg_BLOBS})
        string(REGEX REPLACE "^[^=]*=" "" file ${blob})
        list(APPEND blob_files ${file})
    endforeach()
    if(kind STREQUAL "EXE")
        set(origin 0)
        set(records ${DOS_WORK_DIR}/${base}_far_data.inc)
        add_custom_command(
            OUTPUT ${records}
            COMMAND ${Python3_EXECUTABLE} ${DOS_EXE_TOOL} records --out ${records} ${arg_BLOBS}
            DEPENDS ${DOS_EXE_TOOL} ${blob_files} ${arg_DEPENDS}
            COMMENT "DOS: far-data records of ${base}"
            VERBATIM)
        list(APPEND preludes ${records})
    else()
        set(origin 0x100)
    endif()
    foreach(prelude ${preludes})
        list(APPEND prelude_args --prelude ${prelude})
    endforeach()
    add_custom_command(
        OUTPUT ${asm} ${image} ${map}
        COMMAND ${Python3_EXECUTABLE} -B ${DOS_TRANSLATOR} --out ${asm} --org ${origin} --root dos_start
                ${prelude_args} --nasm ${TAVIR_NASM} --bin ${image} --map ${map}
                --bss-limit ${DOS_BSS_LIMIT} ${arg_ASSEMBLY}
        DEPENDS ${DOS_TRANSLATOR_MODULES} ${preludes} ${arg_ASSEMBLY}
        COMMENT "DOS: translating and assembling ${base}"
        VERBATIM)
    if(kind STREQUAL "EXE")
        add_custom_command(
            OUTPUT ${output}
            COMMAND ${Python3_EXECUTABLE} ${DOS_EXE_TOOL} exe --image ${image} --out ${output} ${arg_BLOBS}
            DEPENDS ${DOS_EXE_TOOL} ${image} ${blob_files}
            COMMENT "DOS: laying out ${output}"
            VERBATIM)
    else()
        add_custom_command(
            OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E copy ${image} ${output}
            DEPENDS ${image}
            COMMENT "DOS: ${output}"
            VERBATIM)
    endif()
endfunction()

set(DOS_BACKEND_SOURCES
    ${DOS_BACKEND_DIR}/console.cpp
    ${DOS_BACKEND_DIR}/heap.cpp
    ${DOS_BACKEND_DIR}/startup.cpp)

set(DOS_PLATFORM_ASSEMBLY "")
dos_compile(DOS_PLATFORM_ASSEMBLY ${DOS_BACKEND_SOURCES} ${PLATFORM_SHARED_SOURCES})
# One target owns the shared files, so that two programs' targets never run
# the same compile at once.
add_custom_target(dos_platform DEPENDS ${DOS_PLATFORM_ASSEMBLY})

# The font, generated by the project's font compiler into a copy of our own,
# so the DOS build depends on the tool only, not on a host library target.
set(DOS_FONT_SOURCE ${DOS_WORK_DIR}/font.cpp)
add_custom_command(
    OUTPUT ${DOS_FONT_SOURCE}
    COMMAND fontc ${CMAKE_SOURCE_DIR}/src/data/font.txt ${DOS_FONT_SOURCE}
    DEPENDS fontc ${CMAKE_SOURCE_DIR}/src/data/font.txt
    COMMENT "DOS: compiling the 8x8 font")

set(DOS_PICTURE_BLOBS "")
foreach(name ${PICTURE_NAMES})
    list(APPEND DOS_PICTURE_BLOBS ${name}=${PICTURE_DIR}/${name}.bin)
endforeach()

set(DOS_TAVIR_ASSEMBLY "")
dos_compile(DOS_TAVIR_ASSEMBLY ${TAVIR_SOURCES} ${DOS_FONT_SOURCE})
set(DOS_TAVIR ${DOS_OUTPUT_DIR}/TAVIR.EXE)
dos_program(${DOS_TAVIR} EXE ASSEMBLY ${DOS_PLATFORM_ASSEMBLY} ${DOS_TAVIR_ASSEMBLY}
            BLOBS ${DOS_PICTURE_BLOBS})

set(DOS_MONOCHART_ASSEMBLY "")
dos_compile(DOS_MONOCHART_ASSEMBLY ${MONOCHART_SOURCES})
set(DOS_MONOCHART ${DOS_OUTPUT_DIR}/MONOCHRT.COM)
dos_program(${DOS_MONOCHART} COM ASSEMBLY ${DOS_PLATFORM_ASSEMBLY} ${DOS_MONOCHART_ASSEMBLY})

set(DOS_EXECUTABLES ${DOS_TAVIR} ${DOS_MONOCHART})
add_custom_target(dos_executables ALL DEPENDS ${DOS_EXECUTABLES})
add_dependencies(dos_executables pictures dos_platform)
# Beside the DOS disks (cmake/package.cmake), the same place in the Debian
# package and for `cmake --install`.
include(GNUInstallDirs)
install(FILES ${DOS_EXECUTABLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/tavir/dos COMPONENT dos)

if(TAVIR_BUILD_TESTS)
    include(${CMAKE_SOURCE_DIR}/test/dos/dos_tests.cmake)
    include(${CMAKE_SOURCE_DIR}/test/dos8086/translator_tests.cmake)
    include(${CMAKE_SOURCE_DIR}/test/dos_cpu/dos_cpu_tests.cmake)
endif()
