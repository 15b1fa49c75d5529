# Tests of the web page (label web): the page built with emscripten, opened
# in Debian's Chromium, headless, through puppeteer-core, and compared with
# the host runner. Included from test/CMakeLists.txt. The page is built by
# the first test, not by the build, so the host build never waits for the
# WebAssembly; without emscripten, Chromium or Node one test says what is
# missing and skips.

set(WEB_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
set(WEB_OUTPUT_DIR ${CMAKE_BINARY_DIR}/web)
set(WEB_SITE_DIR ${WEB_OUTPUT_DIR}/site)
set(WEB_NODE_DIR ${WEB_OUTPUT_DIR}/node)

find_program(TAVIR_WEB_EMCMAKE emcmake)
find_program(TAVIR_WEB_CHROMIUM NAMES chromium chromium-browser)
find_program(TAVIR_WEB_NODE NAMES node nodejs)
find_program(TAVIR_WEB_NPM npm)
set(web_missing "")
foreach(tool EMCMAKE CHROMIUM NODE NPM)
    if(NOT TAVIR_WEB_${tool})
        string(TOLOWER ${tool} name)
        list(APPEND web_missing ${name})
    endif()
endforeach()
if(web_missing)
    list(JOIN web_missing ", " web_missing)
    message(STATUS "Web tests: ${web_missing} not found, the web tests skip")
    add_test(NAME web_page_skipped
             COMMAND sh -c "echo 'web tests: SKIP: ${web_missing} not installed (scripts/install-deps.sh)'; exit 77")
    set_tests_properties(web_page_skipped PROPERTIES LABELS web SKIP_RETURN_CODE 77)
    return()
endif()

add_test(NAME web_npm_ci
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WEB_TEST_DIR} -DNODE_DIR=${WEB_NODE_DIR} -DNPM=${TAVIR_WEB_NPM}
                 -DPACKAGE=puppeteer-core -DNO_BROWSER_DOWNLOAD=1 -P ${CMAKE_SOURCE_DIR}/cmake/npm_ci.cmake)
set_tests_properties(web_npm_ci PROPERTIES LABELS web FIXTURES_SETUP web_node TIMEOUT 300)

# The page from this build's generated font and pictures, with its DOS zip
# and floppy image.
add_test(NAME web_build_page COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-web.sh ${WEB_SITE_DIR})
set_tests_properties(web_build_page PROPERTIES LABELS web FIXTURES_SETUP web_site TIMEOUT 900
    ENVIRONMENT "TAVIR_HOST_BUILD=${CMAKE_BINARY_DIR};TAVIR_WEB_BUILD=${WEB_OUTPUT_DIR}/wasm;TAVIR_WEB_SKIP_HOST_BUILD=1;TAVIR_WEB_JOBS=4")

# One test for each case of web_tests.js.
execute_process(COMMAND ${TAVIR_WEB_NODE} ${WEB_TEST_DIR}/web_tests.js --list
                OUTPUT_VARIABLE web_cases RESULT_VARIABLE listed)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WEB_TEST_DIR}/web_tests.js)
if(NOT listed EQUAL 0)
    message(WARNING "Web tests: web_tests.js --list failed")
    return()
endif()
string(REPLACE "\n" ";" web_cases "${web_cases}")
foreach(case ${web_cases})
    if(case STREQUAL "")
        continue()
    endif()
    add_test(NAME web_${case}
             COMMAND ${TAVIR_WEB_NODE} ${WEB_TEST_DIR}/web_tests.js --case ${case} --site ${WEB_SITE_DIR}
                     --modules ${WEB_NODE_DIR} --chromium ${TAVIR_WEB_CHROMIUM}
                     --tavir $<TARGET_FILE:tavir> --monochart $<TARGET_FILE:monochart>
                     --work ${WEB_OUTPUT_DIR}/runs)
    set_tests_properties(web_${case} PROPERTIES LABELS web SKIP_RETURN_CODE 77 TIMEOUT 180
                         FIXTURES_REQUIRED "web_node;web_site")
endforeach()
