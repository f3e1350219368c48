# Where a compiled dependency's released source lies: the cache variable when set, else the
# newest unpacked folder of build/deps matching the pattern (scripts/setup.sh fetches them);
# the folder must hold the probe file.
function(orv_find_dep out cache_var pattern probe)
  set(dir "${${cache_var}}")
  if(NOT dir)
    file(GLOB found LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/build/deps/${pattern}")
    list(FILTER found EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
    if(found)
      list(SORT found)
      list(GET found -1 dir)
    endif()
  endif()
  if(NOT EXISTS "${dir}/${probe}")
    message(FATAL_ERROR "${pattern} is missing: run scripts/setup.sh (or set ${cache_var})")
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()
