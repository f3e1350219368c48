# Glimra: a generated colourful picture, and a BC1 texture of the real data (pyffi/test.dds)
# that holds a picture, as loaded and turned by 45 degrees at zoom 0.5 (a right drag and five
# wheel steps, sent by a driver); a generated BC5 normal map; the window without a file, with
# a header it cannot hold, with a DX10 texture, with three damaged DDS files (cut short,
# claiming more mipmap levels than a texture of its size has, and a volume claiming a depth
# its file cannot hold), with RGB masks no format has and with a 16-bit PNG.
glimra_win_path() { local p=$1; echo "Z:${p//\//\\}"; }
convert -size 320x200 xc: -sparse-color bilinear '0,0 red 319,0 yellow 0,199 blue 319,199 lime' \
  -depth 8 "PNG24:$SHOT_SCRATCH/glimra-colours.png"
shot glimra-colours 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-colours.png")"
glimra_bc1=${ORV_REALDATA:-$root/../shared/realdata}/pyffi/test.dds
if [ -f "$glimra_bc1" ]; then
  glimra_bc1=$(realpath "$glimra_bc1")
  shot glimra-bc1 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$glimra_bc1")"
  shot glimra-bc1-turned 10 glimra/GlimraShotDriver.exe "$(glimra_win_path "$root/build/win64/OrvaneSuite/Glimra.exe")" \
    "$(glimra_win_path "$glimra_bc1")" 45 5
else
  echo "real data absent: no Glimra shots of pyffi/test.dds"
fi
shot glimra-colours-turned 10 glimra/GlimraShotDriver.exe "$(glimra_win_path "$root/build/win64/OrvaneSuite/Glimra.exe")" \
  "$(glimra_win_path "$SHOT_SCRATCH/glimra-colours.png")" 45 5
# A texture whose four edges have their own colours: each edge is drawn where the texture has it.
convert -size 64x64 xc:white -fill red -draw 'rectangle 0,0 63,3' -fill blue -draw 'rectangle 0,60 63,63' \
  -fill lime -draw 'rectangle 0,0 3,63' -fill yellow -draw 'rectangle 60,0 63,63' -depth 8 "PNG24:$SHOT_SCRATCH/glimra-edges.png"
shot glimra-edges 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-edges.png")"
# DDS files written here: a little-endian 32-bit value, and a header with a FourCC or RGB
# masks, of one level or of the mipmap count given.
glimra_le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
glimra_dds_head() {  # width height fourcc-or-"rgb bits red green blue" [mipmap count] [depth of a volume texture]
  local mips=${4:-0} depth=${5:-0} rgb
  printf 'DDS '
  printf "$(glimra_le32 124)$(glimra_le32 $((0x81007 | (mips ? 0x20000 : 0) | (depth ? 0x800000 : 0))))"
  printf "$(glimra_le32 "$2")$(glimra_le32 "$1")$(glimra_le32 0)$(glimra_le32 "$depth")$(glimra_le32 "$mips")"
  printf "$(glimra_le32 0)%.0s" 1 2 3 4 5 6 7 8 9 10 11
  if [ "${#3}" -eq 4 ]; then
    printf "$(glimra_le32 32)$(glimra_le32 4)%s" "$3"; printf "$(glimra_le32 0)%.0s" 1 2 3 4 5
  else
    read -r _ rgb <<<"$3"; set -- $rgb
    printf "$(glimra_le32 32)$(glimra_le32 0x40)$(glimra_le32 0)"
    printf "$(glimra_le32 "$1")$(glimra_le32 "$2")$(glimra_le32 "$3")$(glimra_le32 "$4")$(glimra_le32 0)"
  fi
  printf "$(glimra_le32 $((0x1000 | (depth ? 0x8 : 0))))$(glimra_le32 $((depth ? 0x200000 : 0)))"
  printf "$(glimra_le32 0)%.0s" 1 2 3
}
# A BC5 (ATI2) normal map of 256 x 256: the first channel rises to the right, the second downwards.
glimra_blocks=
for by in $(seq 0 63); do
  for bx in $(seq 0 63); do
    printf -v glimra_block '\\x%02x\\x%02x\\0\\0\\0\\0\\0\\0\\x%02x\\x%02x\\0\\0\\0\\0\\0\\0' \
      $((bx * 4)) $((bx * 4)) $((by * 4)) $((by * 4))
    glimra_blocks+=$glimra_block
  done
done
{ glimra_dds_head 256 256 ATI2; printf "$glimra_blocks"; } >"$SHOT_SCRATCH/glimra-bc5.dds"
shot glimra-bc5 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-bc5.dds")"
# Started without a file: the window says how to open one.
shot glimra-no-file 6 OrvaneSuite/Glimra.exe
# A header claiming 65536 x 65536 pixels: the message and the window say why nothing shows.
{ glimra_dds_head 65536 65536 DXT1; printf '\0\xf8\0\0\0\0\0\0'; } >"$SHOT_SCRATCH/glimra-huge.dds"
shot glimra-too-large 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-huge.dds")"
# A BC5 texture with the DX10 header: the message and the window name its DXGI format.
{ glimra_dds_head 4 4 DX10; printf "$(glimra_le32 83)$(glimra_le32 3)$(glimra_le32 0)$(glimra_le32 1)$(glimra_le32 0)"
  printf '\0%.0s' $(seq 16); } >"$SHOT_SCRATCH/glimra-dx10-bc5.dds"
shot glimra-dx10-bc5 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-dx10-bc5.dds")"
# A 64 x 64 BC1 texture cut short after 100 bytes of its 2,048: the message says the file ends early.
{ glimra_dds_head 64 64 DXT1; printf '\0\xf8\0\0\0\0\0\0%.0s' $(seq 12); printf '\0\0\0\0'; } >"$SHOT_SCRATCH/glimra-cut.dds"
shot glimra-cut-short 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-cut.dds")"
# The same texture whole but claiming 4294967295 mipmap levels: told at once, with the most it can have.
{ glimra_dds_head 64 64 DXT1 4294967295; printf '\0\xf8\0\0\0\0\0\0%.0s' $(seq 256); } >"$SHOT_SCRATCH/glimra-levels.dds"
shot glimra-too-many-levels 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-levels.dds")"
# A volume texture of four 64 x 64 BC1 slices whose header claims a depth of 4294967295: the
# message names the depth the file cannot hold.
{ glimra_dds_head 64 64 DXT1 0 4294967295; printf '\0\xf8\0\0\0\0\0\0%.0s' $(seq 1024); } >"$SHOT_SCRATCH/glimra-deep.dds"
shot glimra-too-deep 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-deep.dds")"
# A 16 x 16 PNG of 16 bits a sample: the message names the format.
convert -size 16x16 xc:gray -depth 16 "PNG48:$SHOT_SCRATCH/glimra-16bit.png"
shot glimra-png-16bit 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-16bit.png")"
# A 64 x 64 texture of 24-bit RGB whose masks no format has: the message names its bits and masks.
{ glimra_dds_head 64 64 "rgb 24 0x0000F0 0x00FF0F 0xFF0000"; printf '\x5a%.0s' $(seq $((64 * 64 * 3))); } \
  >"$SHOT_SCRATCH/glimra-masks.dds"
shot glimra-unknown-masks 6 OrvaneSuite/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-masks.dds")"
