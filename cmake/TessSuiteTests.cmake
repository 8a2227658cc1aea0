# Runs when ctest reads the tests of a build (included through the folder's
# TEST_INCLUDE_FILES): lists the suites of one GoogleTest program and adds
# one test per suite, run in one process ("Suite.*"). A program's pure unit
# tests need no process each: what a process costs to start and end (the
# sanitizers' set-up and the leak scan at exit) was most of their time.
#
# Set by tess_add_suite_tests in the generated file that includes this one:
# TESS_SUITE_EXE, TESS_SUITE_DIR (working folder), TESS_SUITE_LABELS,
# TESS_SUITE_TIMEOUT (listing, seconds), and optionally TESS_SUITE_COST (for
# ctest's order), TESS_SUITE_ENVIRONMENT (the tests' environment) and
# TESS_SUITE_ALONE (suites that run a test to a process).
include("${CMAKE_CURRENT_LIST_DIR}/TessTestWeights.cmake")

# One CTest test running the GoogleTest filter <filter> of the program.
function(_tess_add_suite_test name filter)
  add_test("${name}" "${TESS_SUITE_EXE}" "--gtest_filter=${filter}")
  set_tests_properties("${name}" PROPERTIES
    WORKING_DIRECTORY "${TESS_SUITE_DIR}"
    LABELS "${TESS_SUITE_LABELS}")
  if(TESS_SUITE_COST)
    set_tests_properties("${name}" PROPERTIES COST "${TESS_SUITE_COST}")
  endif()
  tess_test_weight("${name}")
  if(TESS_SUITE_ENVIRONMENT)
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${TESS_SUITE_ENVIRONMENT}")
  endif()
endfunction()

# A function, so that nothing listed for one program is left for the next
# (ctest reads every program's file in one scope).
function(_tess_add_suite_tests)
  if(NOT EXISTS "${TESS_SUITE_EXE}")
    get_filename_component(_missing "${TESS_SUITE_EXE}" NAME)
    add_test("${_missing}_NOT_BUILT" "${_missing}_NOT_BUILT")
    return()
  endif()

  execute_process(
    COMMAND "${TESS_SUITE_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${TESS_SUITE_DIR}"
    TIMEOUT ${TESS_SUITE_TIMEOUT}
    OUTPUT_VARIABLE _listing
    ERROR_VARIABLE _errors
    RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    get_filename_component(_failed "${TESS_SUITE_EXE}" NAME)
    message(WARNING "${_failed} --gtest_list_tests failed (${_result}): ${_errors}")
    add_test("${_failed}_NOT_LISTED" "${TESS_SUITE_EXE}" --gtest_list_tests)
    return()
  endif()

  # A suite line starts at the margin and ends with a point (a comment may
  # follow: "Suite/0.  # TypeParam = int"); the tests below it are indented.
  string(REPLACE ";" "\\;" _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")
  get_filename_component(_program "${TESS_SUITE_EXE}" NAME)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(_suite "${CMAKE_MATCH_1}")
      # Suites whose every test is disabled run nothing: leave them out.
      set(_current "${_suite}")
      set(_enabled_${_suite} FALSE)
      list(APPEND _suites "${_suite}")
    elseif(_line MATCHES "^  ([^ ]+)" AND DEFINED _current)
      set(_test "${CMAKE_MATCH_1}")
      if(NOT _test MATCHES "^DISABLED_")
        set(_enabled_${_current} TRUE)
        list(APPEND _tests_${_current} "${_test}")
      endif()
    endif()
  endforeach()

  # Test names are the suites' ("Suite.*"); a suite of the same name in
  # another program gets the program's name after it.
  get_property(_taken GLOBAL PROPERTY TESS_SUITE_NAMES)
  foreach(_suite IN LISTS _suites)
    if(NOT _enabled_${_suite} OR _suite MATCHES "^DISABLED_")
      continue()
    endif()
    # A suite whose tests leave process-wide state behind them for the rest
    # of the process runs a test to a process.
    list(FIND TESS_SUITE_ALONE "${_suite}" _alone)
    if(NOT _alone EQUAL -1)
      foreach(_test IN LISTS _tests_${_suite})
        _tess_add_suite_test("${_suite}.${_test}" "${_suite}.${_test}")
      endforeach()
      continue()
    endif()
    set(_name "${_suite}.*")
    list(FIND _taken "${_name}" _at)
    if(NOT _at EQUAL -1)
      set(_name "${_suite}.*@${_program}")
    endif()
    list(APPEND _taken "${_name}")
    # A test that skips itself inside a suite is shown in the suite's output;
    # the suite passes or fails by its exit status alone.
    _tess_add_suite_test("${_name}" "${_suite}.*")
  endforeach()
  set_property(GLOBAL PROPERTY TESS_SUITE_NAMES "${_taken}")
endfunction()
_tess_add_suite_tests()
