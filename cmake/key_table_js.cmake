# The web page's key list, made from the machine's key table
# (sim/keyboard/key_table.def): frontend::HostKey's names in their order,
# which are the numbers the module takes, and the browser's KeyboardEvent.key
# of each, and the key scripts' name and alias of each key that has them (the
# page's links keep the keys in those words). Included by
# web/CMakeLists.txt, or run with -P; reads KEY_TABLE and writes KEYS_JS.
file(STRINGS ${KEY_TABLE} key_rows REGEX "^(KEY|WINDOW_KEY)\\(")
set(host_keys "'Character'")
set(browser_keys "")
set(script_names "")
foreach(row IN LISTS key_rows)
    if(row MATCHES "^KEY\\(\"([^\"]*)\", \"([^\"]*)\", ([A-Za-z0-9]+), \"([^\"]+)\"")
        string(APPEND script_names "    ${CMAKE_MATCH_3}: ['${CMAKE_MATCH_1}', '${CMAKE_MATCH_2}'],\n")
        set(CMAKE_MATCH_1 ${CMAKE_MATCH_3})
        set(CMAKE_MATCH_2 ${CMAKE_MATCH_4})
    elseif(row MATCHES "^WINDOW_KEY\\(([A-Za-z0-9]+), \"([^\"]+)\"\\)")
    else()
        message(FATAL_ERROR "${KEY_TABLE}: a row not read: ${row}")
    endif()
    string(APPEND host_keys ", '${CMAKE_MATCH_1}'")
    string(APPEND browser_keys "    ${CMAKE_MATCH_2}: '${CMAKE_MATCH_1}',\n")
endforeach()
file(WRITE ${KEYS_JS}.new
    "// Made from sim/keyboard/key_table.def by the web build: do not edit.\n"
    "window.tavirKeys = {\n"
    "  hostKeys: [${host_keys}],\n"
    "  browserKeys: {\n${browser_keys}  },\n"
    "  scriptNames: {\n${script_names}  },\n"
    "};\n")
# Rewritten only when it changes, so that the page is not copied again.
file(COPY_FILE ${KEYS_JS}.new ${KEYS_JS} ONLY_IF_DIFFERENT)
file(REMOVE ${KEYS_JS}.new)
