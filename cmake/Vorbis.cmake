# libogg and libvorbis (with vorbisfile), the Ogg Vorbis decoder of the music player: the
# released sources of Debian's source packages, which scripts/setup.sh unpacks into
# build/deps, compiled for each build (decoding only: no encoder, no stdio callbacks used).
# Included after the sanitizer flags so the sanitized and fuzz builds check the decoder too.
include(${CMAKE_CURRENT_LIST_DIR}/SourceDeps.cmake)

set(ORV_OGG_SOURCE "" CACHE PATH "libogg's source folder (scripts/setup.sh fetches it into build/deps)")
set(ORV_VORBIS_SOURCE "" CACHE PATH "libvorbis's source folder (scripts/setup.sh fetches it into build/deps)")
orv_find_dep(ogg_dir ORV_OGG_SOURCE "libogg-*" "src/framing.c")
orv_find_dep(vorbis_dir ORV_VORBIS_SOURCE "libvorbis-*" "lib/vorbisfile.c")

# configure's one generated header, with the fixed-width types every build here has.
set(ogg_generated "${CMAKE_BINARY_DIR}/deps-include")
file(WRITE "${ogg_generated}/ogg/config_types.h.new" [=[
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
]=])
file(COPY_FILE "${ogg_generated}/ogg/config_types.h.new" "${ogg_generated}/ogg/config_types.h" ONLY_IF_DIFFERENT)

set(vorbis_sources mdct smallft block envelope window lsp lpc analysis synthesis psy info floor1 floor0
    res0 mapping0 registry codebook sharedbook lookup bitrate vorbisfile)
list(TRANSFORM vorbis_sources PREPEND "${vorbis_dir}/lib/")
list(TRANSFORM vorbis_sources APPEND ".c")
add_library(orv_vorbis STATIC "${ogg_dir}/src/bitwise.c" "${ogg_dir}/src/framing.c" ${vorbis_sources})
target_include_directories(orv_vorbis SYSTEM PUBLIC "${ogg_generated}" "${ogg_dir}/include" "${vorbis_dir}/include")
target_include_directories(orv_vorbis PRIVATE "${vorbis_dir}/lib")
# Third-party code: its warnings are not ours to fail on. Hostile granule positions make
# libvorbis's 64-bit sample arithmetic overflow: wrapping keeps that defined (a wrong
# length the caller bounds) instead of leaving it to the optimizer.
target_compile_options(orv_vorbis PRIVATE -w -fwrapv)
set_target_properties(orv_vorbis PROPERTIES C_STANDARD 99)
if(ORV_SANITIZE OR ORV_FUZZ)
  # libogg's bit reader shifts bytes (promoted to int) into the sign bit by design; every
  # other check stays on for the decoder.
  target_compile_options(orv_vorbis PRIVATE -fno-sanitize=shift-base)
endif()
if(NOT WIN32)
  target_link_libraries(orv_vorbis PRIVATE m)
endif()
