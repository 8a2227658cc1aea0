# Helpers shared by the engine, the application areas, their tests and
# benchmarks. Sources are gathered by folder, so adding a file to an area
# needs no edit here.

# tess_area_sources(<out-var> <dir>...): the .cpp files under the folders.
function(tess_area_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# tess_add_area(<name> DIR <dir> [DEPS <targets>...]): one static library
# from every source below app/<dir>; absent or empty folders add nothing.
function(tess_add_area name)
  cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
  set(dir ${TESS_ROOT}/app/${A_DIR})
  if(NOT EXISTS ${dir})
    return()
  endif()
  tess_area_sources(srcs ${dir})
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${TESS_ROOT})
  target_link_libraries(${name} PUBLIC tess_engine ${A_DEPS})
endfunction()

# tess_test_link(<target>): how a test program is linked, for a cheap start
# of each of its processes (every test is one) under the sanitizers:
# - it records only the shared libraries it calls. The compiler leaves that
#   out of its default whenever a sanitizer is on, so a program loaded every
#   library of every area it links (FFmpeg with its hundred codec libraries,
#   for one), paid for the loading and had the leak checker scan their
#   writable data at exit. The sanitizer runtimes stay: the compiler always
#   names them.
# - it is linked at a fixed address. A position-independent program has the
#   loader patch every pointer in its data at each start, and with the
#   sanitizers' metadata that is millions of them: half of an empty run of a
#   big test program. The objects are compiled as before (and so shared with
#   other builds through the compiler cache); only the link differs.
# Both for the address sanitizer's build (the default one, and CI's); other
# builds link as the compiler does by default.
function(tess_test_link target)
  if(TESS_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--as-needed -no-pie)
  endif()
endfunction()

# tess_add_tests(<name> DIR <dir> LIBS <targets>...): the tests of one area.
# Files ending in GLTest.cpp need a window and form <name>_gl (label gl);
# files ending in InputGLTest.cpp also inject input into the display and
# form <name>_input (label gl, each test on a display server of its own);
# files ending in E2ETest.cpp start servers and form <name>_e2e (label e2e);
# files ending in InputE2ETest.cpp also drive windows through the display
# server and form <name>_e2e_input (label e2e, a display server of its own
# too); files ending in Port<N>E2ETest.cpp bind the fixed TCP port N and form
# <name>_port<N> (label e2e), whose tests hold the CTest RESOURCE_LOCK
# "port<N>", so no two programs' tests bind that port at once (those ending
# in Port<N>InputE2ETest.cpp form <name>_port<N>_input, each test on a
# display server of its own as well); the rest form
# <name> (label unit). Each is one GoogleTest program.
function(tess_add_tests name)
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  set(dir ${TESS_ROOT}/tests/${A_DIR})
  if(NOT EXISTS ${dir})
    return()
  endif()
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(unit)
  set(gl)
  set(input)
  set(e2e)
  set(e2e_input)
  set(ports)
  foreach(f ${all})
    if(f MATCHES "Port([0-9]+)InputE2ETest\\.cpp$")
      list(APPEND portinput_${CMAKE_MATCH_1} ${f})
      list(APPEND ports ${CMAKE_MATCH_1})
    elseif(f MATCHES "Port([0-9]+)E2ETest\\.cpp$")
      list(APPEND port_${CMAKE_MATCH_1} ${f})
      list(APPEND ports ${CMAKE_MATCH_1})
    elseif(f MATCHES "InputE2ETest\\.cpp$")
      list(APPEND e2e_input ${f})
    elseif(f MATCHES "InputGLTest\\.cpp$")
      list(APPEND input ${f})
    elseif(f MATCHES "GLTest\\.cpp$")
      list(APPEND gl ${f})
    elseif(f MATCHES "E2ETest\\.cpp$")
      list(APPEND e2e ${f})
    else()
      list(APPEND unit ${f})
    endif()
  endforeach()
  foreach(kind unit gl input e2e e2e_input)
    if(NOT ${kind})
      continue()
    endif()
    if(kind STREQUAL "unit")
      set(exe ${name})
    else()
      set(exe ${name}_${kind})
    endif()
    add_executable(${exe} ${${kind}})
    target_link_libraries(${exe} PRIVATE tess_test_support ${A_LIBS})
    tess_test_link(${exe})
    if(kind STREQUAL "input" OR kind STREQUAL "e2e_input")
      # Tests that move the pointer or type into the display each get a
      # display server of their own (started by the test main), so no other
      # test's clicks or windows reach them and they need no lock.
      if(kind STREQUAL "input")
        set(label gl)
      else()
        set(label e2e)
      endif()
      set(props LABELS ${label} ENVIRONMENT TESS_TEST_PRIVATE_DISPLAY=1)
    else()
      set(props LABELS ${kind})
    endif()
    # The few long tests start first, so a parallel run does not end on one
    # of them with the other slots idle; ctest orders by COST, highest first.
    # The many short unit and window tests keep the cost ctest measures on
    # each run (none on a fresh build).
    if(kind STREQUAL "e2e_input")
      list(APPEND props COST 60)
    elseif(kind STREQUAL "e2e")
      list(APPEND props COST 30)
    elseif(kind STREQUAL "input")
      list(APPEND props COST 20)
    endif()
    # No paths on the compiler's command line (tests find their inputs from
    # their own location), so compiled objects stay reusable by ccache from
    # another checkout.
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ${props})
  endforeach()
  list(REMOVE_DUPLICATES ports)
  foreach(port ${ports})
    if(port_${port})
      set(exe ${name}_port${port})
      add_executable(${exe} ${port_${port}})
      target_link_libraries(${exe} PRIVATE tess_test_support ${A_LIBS})
      tess_test_link(${exe})
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS e2e RESOURCE_LOCK port${port} COST 30)
    endif()
    # Program tests that bind the port and drive their own display server.
    if(portinput_${port})
      set(exe ${name}_port${port}_input)
      add_executable(${exe} ${portinput_${port}})
      target_link_libraries(${exe} PRIVATE tess_test_support ${A_LIBS})
      tess_test_link(${exe})
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS e2e RESOURCE_LOCK port${port} COST 60 ENVIRONMENT TESS_TEST_PRIVATE_DISPLAY=1)
    endif()
  endforeach()
endfunction()
