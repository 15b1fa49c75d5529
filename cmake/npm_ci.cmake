# Installs the npm packages of a package-lock.json into NODE_DIR with npm ci,
# unless the same lock file is installed there already (PACKAGE, one of them,
# is there to tell). The tests run it as their first test, so that the build
# itself never needs the network.
#   cmake -DSOURCE_DIR=test/dosx -DNODE_DIR=build/dosx/node -DPACKAGE=emulators -DNPM=npm
#         [-DNO_BROWSER_DOWNLOAD=1] -P cmake/npm_ci.cmake
# NO_BROWSER_DOWNLOAD keeps puppeteer from fetching a browser of its own: it
# drives the installed Chromium.
if(NO_BROWSER_DOWNLOAD)
    set(ENV{PUPPETEER_SKIP_DOWNLOAD} 1)
endif()
file(MAKE_DIRECTORY ${NODE_DIR})
set(installed ${NODE_DIR}/installed-package-lock.json)
if(EXISTS ${installed} AND EXISTS ${NODE_DIR}/node_modules/${PACKAGE}/package.json)
    file(SHA256 ${installed} have)
    file(SHA256 ${SOURCE_DIR}/package-lock.json want)
    if(have STREQUAL want)
        message(STATUS "npm packages up to date in ${NODE_DIR}")
        return()
    endif()
endif()
foreach(name package.json package-lock.json .npmrc)
    if(EXISTS ${SOURCE_DIR}/${name})
        configure_file(${SOURCE_DIR}/${name} ${NODE_DIR}/${name} COPYONLY)
    endif()
endforeach()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${NODE_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${NODE_DIR}")
endif()
configure_file(${SOURCE_DIR}/package-lock.json ${installed} COPYONLY)
