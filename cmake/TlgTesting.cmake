include(GoogleTest)
find_package(GTest REQUIRED)

# tlg_add_test(NAME SOURCES ... LIBS ... [PROPERTIES ...])
# One GoogleTest executable; every TEST in it becomes its own ctest case, named after the
# program ("update_run_test.UpdateRunTest.Name"). A program's name starts with its folder
# under tests/ ("update_..."), so that `ctest -R '^update_'` runs a folder's tests.
function(tlg_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}."
                       PROPERTIES ${ARG_PROPERTIES})
endfunction()
