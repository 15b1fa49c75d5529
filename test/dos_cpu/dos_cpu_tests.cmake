# The DOS executables on the simulated PC's own 8088, against the native
# build on the same machine.
find_package(GTest REQUIRED)
include(GoogleTest)
add_executable(dos_cpu_tests ${CMAKE_SOURCE_DIR}/test/dos_cpu/both_builds_test.cpp)
target_include_directories(dos_cpu_tests PRIVATE ${CMAKE_SOURCE_DIR}/test)
target_compile_definitions(dos_cpu_tests PRIVATE DOS_TAVIR="${DOS_TAVIR}"
                                                 DOS_MONOCHART="${DOS_MONOCHART}")
target_link_libraries(dos_cpu_tests PRIVATE tavir_program monochart_program host_frontend
                                            GTest::gtest_main)
add_dependencies(dos_cpu_tests dos_executables)
gtest_discover_tests(dos_cpu_tests PROPERTIES LABELS "unit;dos" TIMEOUT 1200
                     FIXTURES_REQUIRED build_tree_processes DISCOVERY_TIMEOUT 60)
