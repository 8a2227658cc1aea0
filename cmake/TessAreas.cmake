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
# - it is linked by LLVM's linker where it is installed: a test program's
#   link took about a third of the CPU time of the system linker's.
find_program(TESS_LLD ld.lld)
function(tess_test_link target)
  if(TESS_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--as-needed -no-pie)
  endif()
  if(TESS_LLD)
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
endfunction()

# How test sources are compiled. The libraries and the program keep the
# build type's -O2; the test programs' own sources are compiled with little
# or no optimisation under the address sanitizer (TESS_TEST_OPTIMIZE, -O0 by
# default): they run a test once, mostly inside the libraries, and at -O2
# with the sanitizers' instrumentation they took three quarters of a fresh
# build. Line tables stay (-g1), so sanitizer reports keep file and line.
# Other builds (release, thread sanitizer) compile them like everything else.
set(TESS_TEST_OPTIMIZE "-O0" CACHE STRING
    "Optimisation of the test programs' own sources in the sanitizer build")

# tess_test_compile(<target>): a test program's compile settings: the
# optimisation above and the precompiled GoogleTest and standard headers
# (made once, by tess_test_pch in tests/).
function(tess_test_compile target)
  if(TESS_SANITIZE AND TESS_TEST_OPTIMIZE)
    target_compile_options(${target} PRIVATE ${TESS_TEST_OPTIMIZE})
  endif()
  # Tests of assignment assign a value to itself on purpose.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wno-self-assign-overloaded)
  endif()
  if(TARGET tess_test_pch AND NOT target STREQUAL "tess_test_pch")
    target_precompile_headers(${target} REUSE_FROM tess_test_pch)
  endif()
endfunction()

# Test sources compiled in batches: each batch is one generated file that
# includes its sources, so GoogleTest, the standard library and the area's
# headers are parsed and their inline code generated once per batch rather
# than once per file. A file joins a batch by a hash of its name, not by its
# place in the folder, so adding a test file changes one batch, not every
# batch after it. The generated files name their sources relative to
# themselves (CMake's own unity build writes absolute paths, which a clone
# elsewhere could not reuse from the compiler cache). TESS_TEST_BATCH 0 or 1
# compiles every file alone.
set(TESS_TEST_BATCH 8 CACHE STRING "Test sources per compiled batch (0 or 1: one file each)")

# A file whose file-local names clash with another's in its batch is kept
# alone by setting SKIP_UNITY_BUILD_INCLUSION on it in tests/CMakeLists.txt
# (a redefinition error in build/tests/batch/... names both files).
function(_tess_test_batches out exe)
  set(alone)
  set(batched)
  foreach(f ${ARGN})
    get_source_file_property(skip ${f} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      list(APPEND alone ${f})
    else()
      list(APPEND batched ${f})
    endif()
  endforeach()
  list(LENGTH batched batched_count)
  if(TESS_TEST_BATCH LESS_EQUAL 1 OR batched_count LESS_EQUAL 1)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  # A power of two batches, so the count (and every file's batch) changes
  # only when the program's file count doubles; files kept alone count too,
  # so keeping one alone moves no other file.
  list(LENGTH ARGN count)
  math(EXPR wanted "(${count} + ${TESS_TEST_BATCH} - 1) / ${TESS_TEST_BATCH}")
  set(buckets 1)
  while(buckets LESS wanted)
    math(EXPR buckets "${buckets} * 2")
  endwhile()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/batch/${exe})
  foreach(i RANGE 1 ${buckets})
    set(bucket_${i})
  endforeach()
  foreach(f ${batched})
    file(RELATIVE_PATH rel ${TESS_ROOT} ${f})
    string(MD5 hash "${rel}")
    string(SUBSTRING "${hash}" 0 6 hash)
    math(EXPR i "(0x${hash} % ${buckets}) + 1")
    list(APPEND bucket_${i} ${f})
  endforeach()
  set(result ${alone})
  foreach(i RANGE 1 ${buckets})
    list(LENGTH bucket_${i} size)
    if(size EQUAL 0)
      continue()
    elseif(size EQUAL 1)
      list(APPEND result ${bucket_${i}})
      continue()
    endif()
    set(content "// Generated by tess_add_tests: one batch of ${exe}'s test sources.\n")
    foreach(f ${bucket_${i}})
      file(RELATIVE_PATH rel ${dir} ${f})
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${dir}/batch${i}.cpp CONTENT "${content}")
    # A fixture in an anonymous namespace is fine in a file compiled alone;
    # included into a batch, GCC warns about every test using it.
    set_source_files_properties(${dir}/batch${i}.cpp PROPERTIES
      COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    list(APPEND result ${dir}/batch${i}.cpp)
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# tess_add_test_program(<exe> <libs> <sources>...): one GoogleTest program.
function(tess_add_test_program exe libs)
  _tess_test_batches(srcs ${exe} ${ARGN})
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE tess_test_support ${libs})
  tess_test_compile(${exe})
  tess_test_link(${exe})
endfunction()

# tess_add_suite_tests(<exe> <labels>): one CTest test per suite of the
# GoogleTest program <exe> ("Suite.*", each suite in one process), listed
# when ctest reads the tests (cmake/TessSuiteTests.cmake).
function(tess_add_suite_tests exe labels)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  file(GENERATE OUTPUT ${script} CONTENT
"set(TESS_SUITE_EXE \"$<TARGET_FILE:${exe}>\")
set(TESS_SUITE_DIR \"${CMAKE_CURRENT_BINARY_DIR}\")
set(TESS_SUITE_LABELS \"${labels}\")
set(TESS_SUITE_TIMEOUT 60)
include(\"${TESS_ROOT}/cmake/TessSuiteTests.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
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
    tess_add_test_program(${exe} "${A_LIBS}" ${${kind}})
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
    # A unit program's tests run a suite to a process: they open no window,
    # bind no port and start no program, so a process each bought nothing.
    if(kind STREQUAL "unit" OR kind STREQUAL "gl")
      tess_add_suite_tests(${exe} ${kind})
      continue()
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
      tess_add_test_program(${exe} "${A_LIBS}" ${port_${port}})
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS e2e RESOURCE_LOCK port${port} COST 30)
    endif()
    # Program tests that bind the port and drive their own display server.
    if(portinput_${port})
      set(exe ${name}_port${port}_input)
      tess_add_test_program(${exe} "${A_LIBS}" ${portinput_${port}})
      gtest_discover_tests(${exe}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS e2e RESOURCE_LOCK port${port} COST 60 ENVIRONMENT TESS_TEST_PRIVATE_DISPLAY=1)
    endif()
  endforeach()
endfunction()
