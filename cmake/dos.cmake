# The DOS executables TAVIR.EXE and MONOCHRT.COM, built from the same program
# sources as the host's (src/sources.cmake) with the host g++ in 16-bit mode
# (386 real-mode code) and ld with our own linker scripts. CMake's toolchain is
# the host one, so every step is a custom command. Skipped, with a message,
# when the compiler cannot do it.

include(${CMAKE_SOURCE_DIR}/src/sources.cmake)
set(DOS_BACKEND_DIR ${PROGRAM_SOURCE_DIR}/platform/dos)
set(DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos)
set(DOS_WORK_DIR ${DOS_OUTPUT_DIR}/obj)
file(MAKE_DIRECTORY ${DOS_WORK_DIR})

set(TAVIR_DOS_CXX ${CMAKE_CXX_COMPILER} CACHE FILEPATH "C++ compiler used with -m16 for the DOS build")
find_program(TAVIR_DOS_LD NAMES ld ld.bfd DOC "GNU ld used for the DOS build")

set(DOS_CXX_FLAGS
    -m16 -march=i386 -std=c++20 -Os
    -ffreestanding -nostdlib -fno-builtin
    -fno-exceptions -fno-rtti -fno-pie -fno-pic
    -fno-stack-protector -fcf-protection=none
    -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-threadsafe-statics -fno-use-cxa-atexit
    -ffunction-sections -fdata-sections
    -Wall -Wextra
    -I${CMAKE_SOURCE_DIR}/src -I${DOS_BACKEND_DIR})
set(DOS_ASM_FLAGS -m16 -march=i386)

# Probe: compile and link a 16-bit function; skip the DOS build if either fails.
function(dos_probe result)
    set(dir ${DOS_WORK_DIR}/probe)
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/probe.cpp "extern \"C\" int probe(int a, int b) { return a < b ? b : a; }\n")
    file(WRITE ${dir}/probe.ld "OUTPUT_FORMAT(binary) SECTIONS { .text 0x100 : { *(.text*) } /DISCARD/ : { *(*) } }\n")
    set(${result} FALSE PARENT_SCOPE)
    if(NOT TAVIR_DOS_LD)
        return()
    endif()
    execute_process(COMMAND ${TAVIR_DOS_CXX} ${DOS_CXX_FLAGS} -c ${dir}/probe.cpp -o ${dir}/probe.o
                    RESULT_VARIABLE compiled OUTPUT_QUIET ERROR_QUIET)
    if(NOT compiled EQUAL 0)
        return()
    endif()
    execute_process(COMMAND ${TAVIR_DOS_LD} -m elf_i386 -nostdlib -T ${dir}/probe.ld -o ${dir}/probe.bin ${dir}/probe.o
                    RESULT_VARIABLE linked OUTPUT_QUIET ERROR_QUIET)
    if(linked EQUAL 0)
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

dos_probe(DOS_TOOLCHAIN_WORKS)
if(NOT DOS_TOOLCHAIN_WORKS)
    message(STATUS "DOS build skipped: '${TAVIR_DOS_CXX} -m16 -march=i386' and 'ld -m elf_i386' cannot build real-mode code here")
    return()
endif()
message(STATUS "DOS build: TAVIR.EXE and MONOCHRT.COM in ${DOS_OUTPUT_DIR}")

# The ELF copy with symbols (for objdump -d -M i8086) would warn about its
# RWX segment on newer linkers; the warning means nothing for a DOS program.
execute_process(COMMAND ${TAVIR_DOS_LD} --help OUTPUT_VARIABLE DOS_LD_HELP ERROR_QUIET)
set(DOS_ELF_LINK_FLAGS "")
if(DOS_LD_HELP MATCHES "no-warn-rwx-segments")
    set(DOS_ELF_LINK_FLAGS --no-warn-rwx-segments)
endif()

# dos_compile(<objects-var> <source>...): one custom command per source, with
# header dependencies from the compiler's depfile. Objects are named after the
# source's path so that equal file names in two folders do not collide.
function(dos_compile objects_var)
    set(objects ${${objects_var}})
    foreach(source ${ARGN})
        file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${source})
        if(name MATCHES "^\\.\\.")
            file(RELATIVE_PATH name ${CMAKE_BINARY_DIR} ${source})
        endif()
        string(REGEX REPLACE "[/.]" "_" name ${name})
        set(object ${DOS_WORK_DIR}/${name}.o)
        if(source MATCHES "\\.S$")
            set(flags ${DOS_ASM_FLAGS})
        else()
            set(flags ${DOS_CXX_FLAGS})
        endif()
        add_custom_command(
            OUTPUT ${object}
            COMMAND ${TAVIR_DOS_CXX} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
            DEPENDS ${source}
            DEPFILE ${object}.d
            COMMENT "DOS: compiling ${name}"
            VERBATIM)
        list(APPEND objects ${object})
    endforeach()
    set(${objects_var} ${objects} PARENT_SCOPE)
endfunction()

# dos_link(<output file> <linker script> <objects>...): the executable, plus
# an ELF copy with symbols and a map next to the objects.
function(dos_link output script)
    get_filename_component(base ${output} NAME_WE)
    set(elf ${DOS_WORK_DIR}/${base}.elf)
    set(common -m elf_i386 -nostdlib --gc-sections -T ${script})
    add_custom_command(
        OUTPUT ${output} ${elf}
        COMMAND ${TAVIR_DOS_LD} ${common} -Map ${DOS_WORK_DIR}/${base}.map -o ${output} ${ARGN}
        COMMAND ${TAVIR_DOS_LD} ${common} ${DOS_ELF_LINK_FLAGS} --oformat elf32-i386 -o ${elf} ${ARGN}
        DEPENDS ${script} ${ARGN}
        COMMENT "DOS: linking ${output}"
        VERBATIM)
endfunction()

set(DOS_BACKEND_SOURCES
    ${DOS_BACKEND_DIR}/call_interrupt.S
    ${DOS_BACKEND_DIR}/console.cpp
    ${DOS_BACKEND_DIR}/crt0.S
    ${DOS_BACKEND_DIR}/far_data.cpp
    ${DOS_BACKEND_DIR}/hardware.cpp
    ${DOS_BACKEND_DIR}/heap.cpp
    ${DOS_BACKEND_DIR}/memory.cpp
    ${DOS_BACKEND_DIR}/startup.cpp)

set(DOS_PLATFORM_OBJECTS "")
dos_compile(DOS_PLATFORM_OBJECTS ${DOS_BACKEND_SOURCES} ${PLATFORM_SHARED_SOURCES})
# One target owns the shared objects, so that two executables' targets never
# run the same compile at once.
add_custom_target(dos_platform DEPENDS ${DOS_PLATFORM_OBJECTS})

# The pictures as paragraph-aligned blobs, and their FarData records
# (paragraph from the start of the blobs, which the .EXE loads first; length).
set(DOS_PICTURES_SOURCE ${DOS_WORK_DIR}/pictures_dos.S)
set(pictures_text "// Generated by dos.cmake: the stored pictures as far data.\n    .code16\n    .section .blobs, \"a\"\nblobs_start:\n")
set(records_text "    .section .rodata.far_data, \"a\"\n    .balign 2\n")
foreach(name ${PICTURE_NAMES})
    string(APPEND pictures_text "    .balign 16\n${name}_bytes:\n    .incbin \"${PICTURE_DIR}/${name}.bin\"\n${name}_end:\n")
    string(APPEND records_text "    .globl ${name}\n${name}:\n    .word (${name}_bytes - blobs_start) / 16\n    .word ${name}_end - ${name}_bytes\n")
endforeach()
file(CONFIGURE OUTPUT ${DOS_PICTURES_SOURCE}
     CONTENT "${pictures_text}    .balign 16\n${records_text}    .section .note.GNU-stack, \"\", @progbits\n")
dos_compile(DOS_PICTURE_OBJECTS ${DOS_PICTURES_SOURCE})
add_custom_command(OUTPUT ${DOS_PICTURE_OBJECTS} DEPENDS ${PICTURE_FILES} APPEND)

# The font, generated by the project's font compiler into a copy of our own,
# so the DOS build depends on the tool only, not on a host library target.
set(DOS_FONT_SOURCE ${DOS_WORK_DIR}/font.cpp)
add_custom_command(
    OUTPUT ${DOS_FONT_SOURCE}
    COMMAND fontc ${CMAKE_SOURCE_DIR}/src/data/font.txt ${DOS_FONT_SOURCE}
    DEPENDS fontc ${CMAKE_SOURCE_DIR}/src/data/font.txt
    COMMENT "DOS: compiling the 8x8 font")

set(DOS_TAVIR_OBJECTS "")
dos_compile(DOS_TAVIR_OBJECTS ${TAVIR_SOURCES} ${DOS_FONT_SOURCE})
set(DOS_TAVIR ${DOS_OUTPUT_DIR}/TAVIR.EXE)
dos_link(${DOS_TAVIR} ${DOS_BACKEND_DIR}/exe.ld
         ${DOS_PLATFORM_OBJECTS} ${DOS_TAVIR_OBJECTS} ${DOS_PICTURE_OBJECTS})

set(DOS_MONOCHART_OBJECTS "")
dos_compile(DOS_MONOCHART_OBJECTS ${MONOCHART_SOURCES})
set(DOS_MONOCHART ${DOS_OUTPUT_DIR}/MONOCHRT.COM)
dos_link(${DOS_MONOCHART} ${DOS_BACKEND_DIR}/com.ld ${DOS_PLATFORM_OBJECTS} ${DOS_MONOCHART_OBJECTS})

set(DOS_EXECUTABLES ${DOS_TAVIR} ${DOS_MONOCHART})
add_custom_target(dos_executables ALL DEPENDS ${DOS_EXECUTABLES})
add_dependencies(dos_executables pictures dos_platform)
install(FILES ${DOS_EXECUTABLES} DESTINATION dos)

if(TAVIR_BUILD_TESTS)
    include(${CMAKE_SOURCE_DIR}/test/dos/dos_tests.cmake)
endif()
