# stb_vorbis, the Ogg Vorbis decoder of the music player: one C file from Debian's libstb
# source package, which scripts/setup.sh unpacks into build/deps; compiled for each build.
set(ORV_STB_SOURCE "" CACHE PATH "libstb's source folder (scripts/setup.sh fetches it into build/deps)")
set(stb_dir "${ORV_STB_SOURCE}")
if(NOT stb_dir)
  file(GLOB stb_found LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/build/deps/libstb-*")
  list(FILTER stb_found EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
  if(stb_found)
    list(SORT stb_found)
    list(GET stb_found -1 stb_dir)
  endif()
endif()
if(NOT EXISTS "${stb_dir}/stb_vorbis.c")
  message(FATAL_ERROR "stb_vorbis.c is missing: run scripts/setup.sh (or set ORV_STB_SOURCE)")
endif()
add_library(orv_stbvorbis STATIC "${stb_dir}/stb_vorbis.c")
target_include_directories(orv_stbvorbis SYSTEM PUBLIC "${stb_dir}")
# Decoding from memory only; users include stb_vorbis.c with STB_VORBIS_HEADER_ONLY.
target_compile_definitions(orv_stbvorbis PUBLIC STB_VORBIS_NO_STDIO STB_VORBIS_NO_PUSHDATA_API)
# Third-party code: its warnings are not ours to fail on.
target_compile_options(orv_stbvorbis PRIVATE -w)
set_target_properties(orv_stbvorbis PROPERTIES C_STANDARD 99)
