# Helpers shared by every folder's CMakeLists.
#
# orv_test(<name> SOURCES ... LIBS ... [LOCK resource] [ALONE gtest-filter])
#   A GoogleTest executable. Built in every build; run by ctest on the host (sanitized),
#   on the 64-bit Windows build (under wine, one test per process) and on the 32-bit one
#   (under 32-bit wine, the whole program in one process). Skipped in the fuzz build. LOCK names a
#   resource its tests share with other processes (the clipboard): ctest runs no two
#   tests holding the same lock at once. ALONE picks the tests that type real keys or click
#   with the real mouse (named *Keyboard* or *RealMouse.*): keys go to whatever window is in
#   front, and a test program beside them takes the front whenever it shows a window, so
#   ctest runs them with no other test beside them (in the 32-bit build as a second, filtered
#   run of the program). Every run fails when its output holds
#   gtest's failure line, whatever the program's exit code.
# orv_beside_other_program(<test program>)
#   Its tests start core/testing's other_program, another program's window beside the window
#   they drive (who gets the front and the keys): ORV_OTHER_PROGRAM_EXE names it.
# orv_code_page_runs(<name> <test program> <gtest filter> <LANG=code page>...)
#   Runs the filtered tests of a test program once more under each system code page that
#   LANG gives wine (scripts/setup.sh builds the zh_CN.UTF-8 locale wine's file names need);
#   the tests see the code page expected in ORV_EXPECT_ACP. Windows builds only.
# orv_fuzzer(<name> SOURCES ... LIBS ... [SEEDS dir])
#   A libFuzzer target, built only in the clang fuzz build (ORV_FUZZ).

set(ORV_REALDATA_DIR "${CMAKE_SOURCE_DIR}/../shared/realdata" CACHE PATH "Real game data for tests (optional)")
include(${CMAKE_CURRENT_LIST_DIR}/OrvTestList.cmake)
# Seconds a test program has to list its tests, each of the two tries.
if(NOT DEFINED ORV_LISTING_TIMEOUT)
  set(ORV_LISTING_TIMEOUT 120)
endif()

function(orv_test name)
  if(ORV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "LOCK;ALONE" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport gmock gtest_main)
  if(ORV_RUN_TESTS)
    set(lock)
    if(T_LOCK)
      set(lock RESOURCE_LOCK ${T_LOCK})
    endif()
    if(ORV_WHOLE_PROGRAM_TESTS AND T_ALONE)
      orv_whole_program_test(${name} ${name} -${T_ALONE} TIMEOUT 1200 ${lock})
      orv_whole_program_test(${name}.alone ${name} ${T_ALONE} TIMEOUT 1200 RUN_SERIAL TRUE ${lock})
    elseif(ORV_WHOLE_PROGRAM_TESTS)
      orv_whole_program_test(${name} ${name} "" TIMEOUT 1200 ${lock})
    elseif(T_ALONE)
      orv_discover_tests(${name} ${name} -${T_ALONE} TIMEOUT 300 ${lock})
      orv_discover_tests(${name} ${name}.alone ${T_ALONE} TIMEOUT 300 RUN_SERIAL TRUE ${lock})
    else()
      orv_discover_tests(${name} ${name} "" TIMEOUT 300 ${lock})
    endif()
  endif()
endfunction()

function(orv_beside_other_program target)
  if(TARGET ${target} AND TARGET other_program)
    add_dependencies(${target} other_program)
    target_compile_definitions(${target} PRIVATE ORV_OTHER_PROGRAM_EXE="$<TARGET_FILE:other_program>")
  endif()
endfunction()

# orv_discover_tests(<target> <label> <gtest filter or ""> <test properties>...)
#   One ctest test per GoogleTest test, listed when ctest starts (cmake/OrvTestList.cmake): a
#   program whose list cannot be read fails as "<label>.listing" and the others still run.
function(orv_discover_tests target label filter)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${label}")
  set(tests_file "${base}_tests.cmake")
  set(failed_file "${base}_listing_failed.cmake")
  get_property(executor TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  string(CONCAT content
    "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
    "  if(NOT EXISTS [==[${tests_file}]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${ORV_TEST_LIST_SCRIPT}]==])\n"
    "    include([==[${ORV_TEST_LIST_SCRIPT}]==])\n"
    "    set(orv_properties [==[${ARGN}]==])\n"
    "    orv_list_tests(EXECUTABLE [==[$<TARGET_FILE:${target}>]==] LABEL [==[${label}]==]\n"
    "      EXECUTOR [==[${executor}]==] WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      FILTER [==[${filter}]==] TIMEOUT ${ORV_LISTING_TIMEOUT} TESTS_FILE [==[${tests_file}]==]\n"
    "      FAILED_FILE [==[${failed_file}]==] CMAKE [==[${CMAKE_COMMAND}]==] PROPERTIES_OF orv_properties)\n"
    "  endif()\n"
    "  if(EXISTS [==[${tests_file}]==])\n"
    "    include([==[${tests_file}]==])\n"
    "  elseif(EXISTS [==[${failed_file}]==])\n"
    "    include([==[${failed_file}]==])\n"
    "  endif()\n"
    "else()\n"
    "  add_test([==[${label}_NOT_BUILT]==] [==[${label}_NOT_BUILT]==])\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# orv_whole_program_test(<test name> <target> <gtest filter or ""> <test properties>...)
#   One ctest test that runs a GoogleTest program (filtered) in one process, failed when its
#   output holds gtest's failure line whatever its exit code, as the listed tests are.
function(orv_whole_program_test name target filter)
  set(args)
  if(NOT filter STREQUAL "")
    set(args --gtest_filter=${filter})
  endif()
  add_test(NAME ${name} COMMAND ${target} ${args})
  set_tests_properties(${name} PROPERTIES FAIL_REGULAR_EXPRESSION "${ORV_GTEST_FAILED_LINE}" ${ARGN})
endfunction()

function(orv_code_page_runs name program filter)
  if(NOT WIN32 OR NOT ORV_RUN_TESTS OR NOT TARGET ${program})
    return()
  endif()
  foreach(locale IN LISTS ARGN)
    string(REPLACE "=" ";" parts ${locale})
    list(GET parts 0 lang)
    list(GET parts 1 acp)
    orv_whole_program_test(${name}.${lang} ${program} "${filter}" TIMEOUT 1200)
    set_tests_properties(${name}.${lang} PROPERTIES ENVIRONMENT "LANG=${lang};LC_ALL=${lang};ORV_EXPECT_ACP=${acp}")
  endforeach()
endfunction()

# orv_fuzzer_seeds(<fuzzer name> SOURCES ... LIBS ...)
#   A program "<fuzzer>-seeds <dir>" that writes seed inputs (the project's own fixtures)
#   into the fuzzer's corpus folder before the fuzzer runs.
function(orv_fuzzer name)
  if(NOT ORV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_property(GLOBAL APPEND PROPERTY ORV_FUZZERS ${name})
endfunction()

function(orv_fuzzer_seeds name)
  if(NOT ORV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}-seeds ${F_SOURCES})
  target_link_libraries(${name}-seeds PRIVATE ${F_LIBS})
  set_target_properties(${name}-seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
