# libdeflate, the whole-buffer inflater behind InflateExact (zlib stays for streaming).
# Host builds link Debian's libdeflate-dev; the two mingw-w64 builds compile the same
# release's lib/ sources for their target (release 1.14 has a Makefile, not CMake), from
# the source package that scripts/setup.sh unpacks into build/deps.
include(${CMAKE_CURRENT_LIST_DIR}/SourceDeps.cmake)

if(WIN32)
  set(ORV_LIBDEFLATE_SOURCE "" CACHE PATH "libdeflate's released source (scripts/setup.sh fetches it into build/deps)")
  orv_find_dep(libdeflate_dir ORV_LIBDEFLATE_SOURCE "libdeflate-*" "libdeflate.h")
  file(GLOB libdeflate_sources "${libdeflate_dir}/lib/*.c" "${libdeflate_dir}/lib/*/*.c")
  add_library(orv_libdeflate STATIC ${libdeflate_sources})
  target_include_directories(orv_libdeflate SYSTEM PUBLIC "${libdeflate_dir}")
  # The release's own flags for its static library; its warnings are not ours to fail on.
  target_compile_options(orv_libdeflate PRIVATE -w -fomit-frame-pointer -fvisibility=hidden)
  target_compile_definitions(orv_libdeflate PRIVATE _ANSI_SOURCE)
  set_target_properties(orv_libdeflate PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF)
  add_library(Libdeflate::Libdeflate ALIAS orv_libdeflate)
else()
  find_path(LIBDEFLATE_INCLUDE_DIR libdeflate.h)
  find_library(LIBDEFLATE_LIBRARY NAMES deflate)
  if(NOT LIBDEFLATE_INCLUDE_DIR OR NOT LIBDEFLATE_LIBRARY)
    message(FATAL_ERROR "libdeflate is missing: run scripts/setup.sh (Debian package libdeflate-dev)")
  endif()
  add_library(Libdeflate::Libdeflate UNKNOWN IMPORTED)
  set_target_properties(Libdeflate::Libdeflate PROPERTIES IMPORTED_LOCATION "${LIBDEFLATE_LIBRARY}"
                        INTERFACE_INCLUDE_DIRECTORIES "${LIBDEFLATE_INCLUDE_DIR}")
endif()
