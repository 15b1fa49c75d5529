# The project's version in the runners' --version, and the Debian package
# (cpack -G DEB): the host runners, the DOS programs under share/tavir/dos and
# a manual page for each runner.

target_compile_definitions(host_frontend PRIVATE TAVIR_VERSION="${PROJECT_VERSION}")
