# Orvane's smaller windows over its main window, under the 1252, GBK and Big5 code pages:
# options, loaded archives (no row selected, and two rows selected), find, number entry,
# sponsors and the update notice, over a scratch Skyrim of generated archives.
for l in "1252 C.UTF-8" "936 zh_CN.UTF-8" "950 zh_TW.UTF-8"; do
  set -- $l
  for w in settings archives archives-selected find number sponsors update; do
    LANG=$2 LC_ALL=$2 shot "orvane-window-$w-$1" 6 orvane/shell/orvane_aux_shot.exe \
      "$(winepath -w "$SHOT_SCRATCH/orvane-window-$w-$1" 2>/dev/null)" "$1" "$w"
  done
done
