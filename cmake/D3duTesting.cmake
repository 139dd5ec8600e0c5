# GoogleTest for every build: the system package natively, and for the
# Windows cross builds the sources that Debian's googletest package ships,
# compiled with the cross compiler.
if(CMAKE_CROSSCOMPILING)
  set(D3DU_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${D3DU_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest 1.11 and later name their targets GTest:: themselves.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# The Windows test programs of both architectures run under Wine, through a
# wrapper that gives them a Wine prefix shared by this build tree's test
# runs (wine64 hands the i686 ones to the 32-bit loader in that prefix).
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|i686)$"
   AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/tests/wine/run_under_wine.sh ${CMAKE_BINARY_DIR}/wine-tests)
endif()

# One Wine session lasts from before the first Windows test to after the
# last: a session that ended by itself between two tests would kill the
# next one as it started. CTest runs the two around any selection of tests.
set(D3DU_TEST_FIXTURES "")
if(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME WineSession.Begin COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --begin-session)
  add_test(NAME WineSession.End COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --end-session)
  set_tests_properties(WineSession.Begin PROPERTIES FIXTURES_SETUP wine_session TIMEOUT 300)
  set_tests_properties(WineSession.End PROPERTIES FIXTURES_CLEANUP wine_session TIMEOUT 60)
  set(D3DU_TEST_FIXTURES FIXTURES_REQUIRED wine_session)
endif()

# d3du_add_test(NAME SOURCES src... LIBS lib... [TIMEOUT seconds])
# One test program; each of its tests is registered with CTest under its own
# name and a timeout, so a hang fails instead of stalling the run.
function(d3du_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main d3du_warnings)
  if(NOT CMAKE_CROSSCOMPILING)
    gtest_discover_tests(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} DISCOVERY_TIMEOUT 60)
  elseif(CMAKE_CROSSCOMPILING_EMULATOR)
    # Listing the tests needs the emulator, so it waits for the test run:
    # building never needs Wine.
    gtest_discover_tests(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${D3DU_TEST_FIXTURES}
                         DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
