find_package(GTest REQUIRED)
include(GoogleTest)

# vemrix_add_test(NAME SOURCES file... [LIBS target...] [LABELS label...] [TIMEOUT seconds]
#                 [ENVIRONMENT VAR=value...])
# Builds one GoogleTest program that starts under the program's own x87 control word and
# registers each of its tests with CTest.
function(vemrix_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vemrix_test_main vemrix_warnings ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  # The cost makes a parallel ctest start the long runs first, so that they do not queue up
  # at the end while the other processors are idle.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT} ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
