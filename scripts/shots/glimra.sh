# Glimra: a generated colourful picture, and a BC1 texture of the real data that holds a
# picture, as loaded and turned by 45 degrees at zoom 0.5 (a right drag and five wheel
# steps, sent by a driver).
glimra_win_path() { local p=$1; echo "Z:${p//\//\\}"; }
convert -size 320x200 xc: -sparse-color bilinear '0,0 red 319,0 yellow 0,199 blue 319,199 lime' \
  -depth 8 "PNG24:$SHOT_SCRATCH/glimra-colours.png"
shot glimra-colours 6 glimra/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-colours.png")"
glimra_bc1=${ORV_REALDATA:-$root/../shared/realdata}/pyffi/test.dds
if [ -f "$glimra_bc1" ]; then
  glimra_bc1=$(realpath "$glimra_bc1")
  shot glimra-bc1 6 glimra/Glimra.exe "$(glimra_win_path "$glimra_bc1")"
  shot glimra-bc1-turned 10 glimra/GlimraShotDriver.exe "$(glimra_win_path "$root/build/win64/glimra/Glimra.exe")" \
    "$(glimra_win_path "$glimra_bc1")" 45 5
else
  echo "real data absent: no Glimra shots of pyffi/test.dds"
fi
shot glimra-colours-turned 10 glimra/GlimraShotDriver.exe "$(glimra_win_path "$root/build/win64/glimra/Glimra.exe")" \
  "$(glimra_win_path "$SHOT_SCRATCH/glimra-colours.png")" 45 5
# A texture whose four edges have their own colours: each edge is drawn where the texture has it.
convert -size 64x64 xc:white -fill red -draw 'rectangle 0,0 63,3' -fill blue -draw 'rectangle 0,60 63,63' \
  -fill lime -draw 'rectangle 0,0 3,63' -fill yellow -draw 'rectangle 60,0 63,63' -depth 8 "PNG24:$SHOT_SCRATCH/glimra-edges.png"
shot glimra-edges 6 glimra/Glimra.exe "$(glimra_win_path "$SHOT_SCRATCH/glimra-edges.png")"
glimra_pyffi=${ORV_REALDATA:-$root/../shared/realdata}/pyffi/test.dds
if [ -f "$glimra_pyffi" ]; then
  shot glimra-pyffi-test 6 glimra/Glimra.exe "$(glimra_win_path "$(realpath "$glimra_pyffi")")"
fi
