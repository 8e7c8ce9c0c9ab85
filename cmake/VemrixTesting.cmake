find_package(GTest REQUIRED)
include(GoogleTest)

# vemrix_add_test(NAME SOURCES file... [LIBS target...] [LABELS label...] [TIMEOUT seconds])
# Builds one GoogleTest program that starts under the program's own x87 control word and
# registers each of its tests with CTest.
function(vemrix_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vemrix_test_main ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  # The slow end-to-end runs start first, so that on a small machine they overlap with the
  # many short tests instead of running alone at the end.
  set(cost 1)
  if("slow" IN_LIST labels)
    set(cost ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${labels}" TIMEOUT ${ARG_TIMEOUT} COST ${cost})
endfunction()
