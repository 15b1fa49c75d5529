# The simulated PC's sources, one list for the host library
# (sim/CMakeLists.txt) and the web page (web/CMakeLists.txt): every .cpp of
# sim/ and its folders, so a new card's folder joins both. SIM_ROOT is sim/.
file(GLOB_RECURSE SIM_SOURCES CONFIGURE_DEPENDS ${SIM_ROOT}/*.cpp)
