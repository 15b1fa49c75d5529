# The project's version in the runners' --version, the install rules and the
# Debian package (cpack -G DEB in the build folder): the host runners in bin,
# a manual page for each, a desktop entry and icons for each, the copyright
# file and changelog, and the DOS programs with their README and floppy image
# under share/tavir/dos. `cmake --install` and the package install the same
# files.

target_compile_definitions(host_frontend PRIVATE TAVIR_VERSION="${PROJECT_VERSION}")

include(GNUInstallDirs)
install(TARGETS tavir monochart RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runners)
# The runners' simulated character ROMs are made from the Terminus Font: its
# copyright notice and licence (SIL Open Font License 1.1) go with them (the
# misc-fixed fonts they also use are public domain and ask for no notice).
find_file(TERMINUS_COPYRIGHT copyright PATHS /usr/share/doc/xfonts-terminus-dos NO_DEFAULT_PATH)
if(TERMINUS_COPYRIGHT)
    install(FILES ${TERMINUS_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavir
            RENAME terminus-font-copyright COMPONENT runners)
endif()

# Manual pages, their option sections made from the runners' option table
# and their version filled in, compressed as Debian keeps them.
find_program(TAVIR_GZIP gzip)
set(MAN_PAGES "")
foreach(entry tavir:cga monochart:mda)
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 page)
    list(GET entry 1 default_machine)
    set(page_source ${CMAKE_BINARY_DIR}/man/${page}.1)
    add_custom_command(
        OUTPUT ${page_source}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND man_page ${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${page_source} ${page}
                ${default_machine} ${PROJECT_VERSION}
        DEPENDS man_page ${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in
        COMMENT "Making the manual page ${page}.1"
        VERBATIM)
    if(TAVIR_GZIP)
        add_custom_command(
            OUTPUT ${page_source}.gz
            COMMAND ${TAVIR_GZIP} -9 -n -f -k ${page_source}
            DEPENDS ${page_source}
            COMMENT "Compressing the manual page ${page}.1"
            VERBATIM)
        list(APPEND MAN_PAGES ${page_source}.gz)
    else()
        list(APPEND MAN_PAGES ${page_source})
    endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${MAN_PAGES})
install(FILES ${MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT man)

# The executables themselves are installed by cmake/dos.cmake, beside these.
if(TARGET dist)
    install(FILES ${DIST_README} ${DIST_OUTPUTS} DESTINATION ${CMAKE_INSTALL_DATADIR}/tavir/dos
            COMPONENT dos)
endif()

# The copyright file in Debian's machine-readable format, and the changelog
# compressed as Debian keeps it.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavir
        COMPONENT runners)
set(CHANGELOG_SOURCE ${CMAKE_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${CHANGELOG_SOURCE} CHANGELOG_TOP LIMIT_COUNT 1)
string(REPLACE "." "\\." VERSION_PATTERN ${PROJECT_VERSION})
if(NOT CHANGELOG_TOP MATCHES "^tavir \\(${VERSION_PATTERN}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with '${CHANGELOG_TOP}', not an entry for "
                        "version ${PROJECT_VERSION}: add one")
endif()
set(CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog)
if(TAVIR_GZIP)
    add_custom_command(
        OUTPUT ${CHANGELOG}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CHANGELOG_SOURCE} ${CHANGELOG}
        COMMAND ${TAVIR_GZIP} -9 -n -f ${CHANGELOG}
        DEPENDS ${CHANGELOG_SOURCE}
        COMMENT "Compressing the changelog"
        VERBATIM)
    add_custom_target(changelog ALL DEPENDS ${CHANGELOG}.gz)
    install(FILES ${CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavir COMPONENT runners)
else()
    install(FILES ${CHANGELOG_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tavir
            COMPONENT runners)
endif()

# A desktop entry for each runner, with an icon made from the program's own
# screen: tavir's test card in mode 4, monochart's character chart.
add_executable(make_icon ${CMAKE_SOURCE_DIR}/packaging/make_icon.cpp)
target_link_libraries(make_icon PRIVATE PNG::PNG)
set(ICON_DIR ${CMAKE_BINARY_DIR}/packaging/icons)
set(ICON_SIZES 48 128)
# Menu entries: Help, Mode 0..6, 160x100, Exit; the keys leave the program.
set(ICON_KEYS_tavir "Down*5 Enter shot:${ICON_DIR}/tavir-screen.png Esc Up*5 Up Enter")
set(ICON_KEYS_monochart "shot:${ICON_DIR}/monochart-screen.png Space Space")
set(ICONS "")
foreach(program IN ITEMS tavir monochart)
    set(screen ${ICON_DIR}/${program}-screen.png)
    add_custom_command(
        OUTPUT ${screen}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}
        COMMAND $<TARGET_FILE:${program}> --headless --keys ${ICON_KEYS_${program}}
        DEPENDS ${program}
        COMMENT "Taking ${program}'s screen for its icon"
        VERBATIM)
    foreach(size IN LISTS ICON_SIZES)
        set(icon ${ICON_DIR}/${size}x${size}/${program}.png)
        add_custom_command(
            OUTPUT ${icon}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}/${size}x${size}
            COMMAND make_icon ${screen} ${size} ${icon}
            DEPENDS make_icon ${screen}
            COMMENT "Making the ${size}x${size} icon of ${program}"
            VERBATIM)
        list(APPEND ICONS ${icon})
        install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                COMPONENT desktop)
    endforeach()
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/${program}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${ICONS})

set(CPACK_PACKAGE_NAME tavir)
set(CPACK_PACKAGE_VENDOR "The tavir developers")
set(CPACK_PACKAGE_CONTACT "The tavir developers <developers@tavir.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CGA and MDA test programs for DOS, and a simulated PC to run them")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "tavir tests the IBM Color Graphics Adapter and compatibles: every BIOS mode, a\n"
    "160x100 16-colour mode and the bits of its two registers. monochart shows the\n"
    "character set and attributes of the Monochrome Display Adapter. The commands\n"
    "tavir and monochart run them on a simulated PC, in a window or with key\n"
    "scripts. The DOS programs themselves, with a floppy image, are in\n"
    "/usr/share/tavir/dos.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window opens SDL2 when it is asked for, so dpkg-shlibdeps cannot see it
# among the runners' libraries; 2.0.18 brought SDL_GetTicks64.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.18)")
# One package of every component: the package test checks that it holds what
# `cmake --install` installs.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL runners man desktop dos)
set(CPACK_STRIP_FILES ON)
include(CPack)
