# Run by ctest (each test executable's include file sets the suite_* variables, then includes
# this): one ctest test per GoogleTest suite of the executable, `<executable>:<Suite>`, which
# runs the suite's cases in one process with --gtest_filter=<Suite>.*. A process costs a
# sanitized, Qt-linked executable a few tenths of a second to start and to check for leaks at
# its end; one per suite instead of one per case saves most of that.
#
# The suites are listed with --gtest_list_tests once after each link and kept in
# `suite_list_file`; the properties (labels, environment, locks, time-out) are applied at every
# ctest run, so that a change to them in the build files needs no relink.
#
# Variables: suite_exe, suite_target, suite_list_file, suite_workdir, suite_labels,
# suite_environment, suite_locks (<Suite>=<lock> pairs).

if(NOT EXISTS "${suite_exe}")
  # ctest says "Could not find executable" for it, as for any test whose program is missing.
  add_test("${suite_target}_NOT_BUILT" "${suite_target}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${suite_list_file}" OR "${suite_exe}" IS_NEWER_THAN "${suite_list_file}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${suite_list_file}")
  execute_process(COMMAND "${suite_exe}" --gtest_list_tests
    WORKING_DIRECTORY "${suite_workdir}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE listing_result)
  if(NOT listing_result EQUAL 0)
    # A test that fails with the executable's own words, instead of a run without its tests.
    file(REMOVE "${suite_list_file}")
    add_test("${suite_target}_CANNOT_LIST_TESTS" "${suite_exe}" --gtest_list_tests)
    set_tests_properties("${suite_target}_CANNOT_LIST_TESTS" PROPERTIES
      WORKING_DIRECTORY "${suite_workdir}" ENVIRONMENT "${suite_environment}")
    return()
  endif()
  # A suite line is its name and a dot, maybe followed by "  # TypeParam = ..."; its cases
  # follow, indented.
  set(suites)
  set(counts)
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      list(APPEND suites "${CMAKE_MATCH_1}")
      list(APPEND counts 0)
    elseif(line MATCHES "^  [^ ]" AND suites)
      list(POP_BACK counts n)
      math(EXPR n "${n} + 1")
      list(APPEND counts ${n})
    endif()
  endforeach()
  file(WRITE "${suite_list_file}"
    "set(suite_suites \"${suites}\")\nset(suite_counts \"${counts}\")\n")
endif()

include("${suite_list_file}")
set(suite_tests)
foreach(suite n IN ZIP_LISTS suite_suites suite_counts)
  set(test "${suite_target}:${suite}")
  list(APPEND suite_tests "${test}")
  add_test("${test}" "${suite_exe}" "--gtest_filter=${suite}.*")
  # Five minutes for the first case and one for each further one: a hang still ends the run.
  math(EXPR timeout "300 + 60 * (${n} - 1)")
  set_tests_properties("${test}" PROPERTIES
    WORKING_DIRECTORY "${suite_workdir}"
    LABELS "${suite_labels}"
    ENVIRONMENT "${suite_environment}"
    TIMEOUT ${timeout})
endforeach()

foreach(pair IN LISTS suite_locks)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 suite)
  list(GET pair 1 lock)
  list(FIND suite_tests "${suite_target}:${suite}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${suite_target} has no test suite ${suite} to lock with ${lock}")
  endif()
  set_tests_properties("${suite_target}:${suite}" PROPERTIES RESOURCE_LOCK "${lock}")
endforeach()
