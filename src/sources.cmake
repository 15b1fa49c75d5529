# The programs' sources, one list for both back ends: src/CMakeLists.txt
# builds them for the host, cmake/dos.cmake for DOS. Each back end adds its
# own platform layer (src/platform/simulated or src/platform/dos) and the
# generated font and pictures in the form it needs.
set(PROGRAM_SOURCE_DIR ${CMAKE_SOURCE_DIR}/src)

# The part of the platform layer both back ends share: the BIOS wrappers, the
# console key read, and the runtime's formatting and string routines.
set(PLATFORM_SHARED_SOURCES
    ${PROGRAM_SOURCE_DIR}/platform/bios.cpp
    ${PROGRAM_SOURCE_DIR}/platform/format.cpp
    ${PROGRAM_SOURCE_DIR}/platform/raw_key.cpp
    ${PROGRAM_SOURCE_DIR}/platform/strings.cpp)

# tavir: its data, adapter test screens, shell and UI toolkit.
set(TAVIR_SOURCES
    ${PROGRAM_SOURCE_DIR}/data/help_texts.cpp
    ${PROGRAM_SOURCE_DIR}/data/main_menu.cpp
    ${PROGRAM_SOURCE_DIR}/screens/extended_mode.cpp
    ${PROGRAM_SOURCE_DIR}/screens/graphics_tests.cpp
    ${PROGRAM_SOURCE_DIR}/screens/register_editor.cpp
    ${PROGRAM_SOURCE_DIR}/screens/test_160x100.cpp
    ${PROGRAM_SOURCE_DIR}/screens/text_mode_test.cpp
    ${PROGRAM_SOURCE_DIR}/shell/dispatch.cpp
    ${PROGRAM_SOURCE_DIR}/shell/main.cpp
    ${PROGRAM_SOURCE_DIR}/shell/switches.cpp
    ${PROGRAM_SOURCE_DIR}/shell/ui_screen.cpp
    ${PROGRAM_SOURCE_DIR}/ui/drawing.cpp
    ${PROGRAM_SOURCE_DIR}/ui/menu.cpp
    ${PROGRAM_SOURCE_DIR}/ui/text_viewer.cpp
    ${PROGRAM_SOURCE_DIR}/ui/title_bar.cpp)

# monochart shares only the platform layer with tavir.
set(MONOCHART_SOURCES
    ${PROGRAM_SOURCE_DIR}/monochart/monochart.cpp)
