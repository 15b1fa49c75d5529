# The project's version in the runners' --version, and the Debian package
# (cpack -G DEB in the build folder): the host runners in bin, a manual page
# for each, and the DOS programs with their README and floppy image under
# share/tavir/dos.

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

# Manual pages, with the version filled in and compressed as Debian keeps them.
find_program(TAVIR_GZIP gzip)
set(MAN_PAGES "")
foreach(page tavir monochart)
    set(VERSION ${PROJECT_VERSION})
    set(page_source ${CMAKE_BINARY_DIR}/man/${page}.1)
    configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1 ${page_source} @ONLY)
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

if(TARGET dist)
    install(FILES ${DOS_TAVIR} ${DOS_MONOCHART} ${DIST_README} ${DIST_OUTPUTS}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/tavir/dos COMPONENT dos)
endif()

set(CPACK_PACKAGE_NAME tavir)
set(CPACK_PACKAGE_VENDOR "The tavir developers")
set(CPACK_PACKAGE_CONTACT "The tavir developers <tavir@localhost>")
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
# One package of these components; the DOS build's own install rule (the
# programs in DIR/dos for `cmake --install`) stays out of it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL runners man dos)
set(CPACK_STRIP_FILES ON)
include(CPack)
