# Reads a GoogleTest program's list of tests when ctest starts and adds one ctest test per
# test, as gtest_discover_tests does, with two differences that matter under wine on a busy
# machine:
# - a listing that fails or does not end in time fails that program alone, as a test named
#   "<label>.listing" that says why; every other program's tests still run (a fatal error
#   here would end the whole ctest run before any test);
# - the listing writes into a file, not a pipe, and reads nothing: a background process that
#   wine starts during the listing (its services, its desktop) and that keeps the handles it
#   was given cannot hold the listing open.
#
# Each test fails when its output holds gtest's failure line, whatever its exit code.
# scripts/checks/listing.sh checks all this with stand-in programs.
#
# Included from the file orv_test writes per program (cmake/Orv.cmake) and by Orv.cmake itself
# (for ORV_GTEST_FAILED_LINE), or run with -P as the failing test of a listing that could not
# be read (LISTING_LOG, LISTING_WHAT).

set(ORV_TEST_LIST_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")
# gtest's line for a failed test ("[  FAILED  ] Suite.Name (5 ms)", and its summary's), or
# wine's for a program that crashed ("wine: Unhandled page fault ..., starting debugger..."):
# a program that ends itself with 0, or whose exit code wine loses, cannot pass a failed test
# or a crash. Test names and text that merely says FAILED never hold it.
set(ORV_GTEST_FAILED_LINE [==[\[  FAILED  \]|wine: Unhandled ]==])

# PROPERTIES_OF names a variable holding the tests' properties (they have keywords of their own).
function(orv_list_tests)
  cmake_parse_arguments(L "" "EXECUTABLE;LABEL;WORKING_DIR;FILTER;TIMEOUT;TESTS_FILE;FAILED_FILE;CMAKE;PROPERTIES_OF"
                        "EXECUTOR" ${ARGN})
  set(L_PROPERTIES "${${L_PROPERTIES_OF}}")
  set(log "${L_TESTS_FILE}.listing.txt")
  set(filter)
  if(L_FILTER)
    set(filter "--gtest_filter=${L_FILTER}")
  endif()
  # A second try: a start that wine lost under load is not the program's fault.
  foreach(try 1 2)
    file(REMOVE "${log}")
    execute_process(
      COMMAND ${L_EXECUTOR} "${L_EXECUTABLE}" --gtest_list_tests ${filter}
      WORKING_DIRECTORY "${L_WORKING_DIR}"
      TIMEOUT ${L_TIMEOUT}
      INPUT_FILE /dev/null
      OUTPUT_FILE "${log}"
      ERROR_FILE "${log}"
      RESULT_VARIABLE result)
    if(result STREQUAL "0")
      break()
    endif()
  endforeach()

  if(NOT result STREQUAL "0")
    file(REMOVE "${L_TESTS_FILE}")
    if(result MATCHES "^[0-9]+$")
      set(result "it ended with exit code ${result}")
    endif()
    set(what "the test list of ${L_EXECUTABLE} could not be read, tried twice with ${L_TIMEOUT} s each: ${result}")
    message("${L_LABEL}: ${what}; its tests do not run")
    file(WRITE "${L_FAILED_FILE}"
         "add_test([==[${L_LABEL}.listing]==] [==[${L_CMAKE}]==] [==[-DLISTING_WHAT=${what}]==]"
         " [==[-DLISTING_LOG=${log}]==] -P [==[${ORV_TEST_LIST_SCRIPT}]==])\n")
    return()
  endif()
  file(REMOVE "${L_FAILED_FILE}")

  file(STRINGS "${log}" lines)
  set(script "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)( +# GetParam\\(\\) = (.*))?$")
      set(test "${CMAKE_MATCH_1}")
      set(value "${CMAKE_MATCH_3}")
      set(name "${suite}.${test}")
      # A parameterised test is named by its value, as gtest_discover_tests names it.
      if(NOT value STREQUAL "" AND test MATCHES "^(.*)/[0-9]+$")
        set(name "${suite}.${CMAKE_MATCH_1}/${value}")
      endif()
      set(args "")
      foreach(arg IN LISTS L_EXECUTOR ITEMS "${L_EXECUTABLE}" "--gtest_filter=${suite}.${test}"
                      "--gtest_also_run_disabled_tests")
        string(APPEND args " [==[${arg}]==]")
      endforeach()
      set(props "")
      foreach(p IN LISTS L_PROPERTIES)
        string(APPEND props " [==[${p}]==]")
      endforeach()
      string(APPEND script
             "add_test([==[${name}]==]${args})\n"
             "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${L_WORKING_DIR}]==]"
             " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]"
             " FAIL_REGULAR_EXPRESSION [==[${ORV_GTEST_FAILED_LINE}]==]${props})\n")
    endif()
  endforeach()
  file(WRITE "${L_TESTS_FILE}" "${script}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED LISTING_WHAT)
  set(output "")
  if(EXISTS "${LISTING_LOG}")
    file(READ "${LISTING_LOG}" output)
  endif()
  if(output STREQUAL "")
    set(output "(nothing)")
  endif()
  message(FATAL_ERROR "${LISTING_WHAT}\nwhat it printed:\n${output}")
endif()
