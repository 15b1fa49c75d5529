# The hardening Debian builds its packages with, as dpkg-buildflags gives it
# (with every feature on: bind-now too): stack protection, format checks,
# read-only relocations resolved at start, and the fortified C library calls
# where the build optimises (they need it). Only the flags of hardening are
# taken: the build type keeps choosing optimisation and debug information.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND NOT EMSCRIPTEN)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${DPKG_BUILDFLAGS} --get ${kind}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        set(HARDENING_${kind} ${flags})
    endforeach()
    list(FILTER HARDENING_CXXFLAGS INCLUDE REGEX "^-(fstack-|fcf-|Wformat|Werror=format)")
    list(FILTER HARDENING_CPPFLAGS INCLUDE REGEX "^-D_FORTIFY_SOURCE")
    list(FILTER HARDENING_LDFLAGS INCLUDE REGEX "^-Wl,-z,")
    add_compile_options(${HARDENING_CXXFLAGS})
    # Fortified calls need optimisation; the sanitizers check those calls themselves.
    if(NOT TAVIR_SANITIZE)
        add_compile_options($<$<NOT:$<CONFIG:Debug>>:${HARDENING_CPPFLAGS}>)
    endif()
    add_link_options(${HARDENING_LDFLAGS})
endif()
