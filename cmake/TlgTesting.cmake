include(GoogleTest)
find_package(GTest REQUIRED)

# tlg_add_test(NAME SOURCES ... LIBS ...)
# One GoogleTest executable; every TEST in it becomes its own ctest case.
function(tlg_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ${ARG_PROPERTIES})
endfunction()
