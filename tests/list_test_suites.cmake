# Writes the names of TEST_EXECUTABLE's test suites, one a line, into OUTPUT; run after each link of
# the unit tests (tests/CMakeLists.txt registers one test per suite from it).
execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
endif()
# A suite's line is its name and a dot, then perhaps a comment ("  # TypeParam = ..."); its cases
# follow indented. Names hold letters, digits, '_' and, for instantiated suites, '/'.
string(REGEX MATCHALL "\n[A-Za-z_][A-Za-z0-9_/]*\\.(  #[^\n]*)?\n" lines "\n${listing}")
set(suites "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n([^.]*)\\..*" "\\1" suite "${line}")
  if(NOT suite MATCHES "^DISABLED_")
    string(APPEND suites "${suite}\n")
  endif()
endforeach()
if(suites STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests named no test suite:\n${listing}")
endif()
file(WRITE ${OUTPUT} "${suites}")
