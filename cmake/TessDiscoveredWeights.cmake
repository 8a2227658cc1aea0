# The last of the test folder's TEST_INCLUDE_FILES: every test that
# GoogleTest's discovery added (each program's <program>_TESTS list, set by
# the files included before this one) gets its share of the processor.
include("${CMAKE_CURRENT_LIST_DIR}/TessTestWeights.cmake")
function(_tess_weigh_discovered_tests)
  get_cmake_property(_variables VARIABLES)
  foreach(_variable IN LISTS _variables)
    if(_variable MATCHES "_TESTS$")
      foreach(_test IN LISTS ${_variable})
        tess_test_weight("${_test}")
      endforeach()
    endif()
  endforeach()
endfunction()
_tess_weigh_discovered_tests()
