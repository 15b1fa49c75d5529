# Installs puppeteer-core from package-lock.json into NODE_DIR with npm ci,
# unless the same lock file is installed there already. It drives the
# installed Chromium; PUPPETEER_SKIP_DOWNLOAD keeps it from fetching one.
#   cmake -DSOURCE_DIR=web/test -DNODE_DIR=build/web/node -DNPM=npm -P npm_ci.cmake
set(ENV{PUPPETEER_SKIP_DOWNLOAD} 1)
file(MAKE_DIRECTORY ${NODE_DIR})
set(installed ${NODE_DIR}/installed-package-lock.json)
if(EXISTS ${installed} AND EXISTS ${NODE_DIR}/node_modules/puppeteer-core/package.json)
    file(SHA256 ${installed} have)
    file(SHA256 ${SOURCE_DIR}/package-lock.json want)
    if(have STREQUAL want)
        message(STATUS "npm packages up to date in ${NODE_DIR}")
        return()
    endif()
endif()
foreach(name package.json package-lock.json .npmrc)
    configure_file(${SOURCE_DIR}/${name} ${NODE_DIR}/${name} COPYONLY)
endforeach()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${NODE_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${NODE_DIR}")
endif()
configure_file(${SOURCE_DIR}/package-lock.json ${installed} COPYONLY)
