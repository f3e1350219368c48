# Orvane's plug-in lists under the 1252, GBK and Big5 system code pages: a fixture Skyrim
# with non-ASCII plug-in names, a missing master ("Must"), an .esp master listed after its
# dependant (it loads after it, and the log says so in the UI language), Skyrim.esm not in
# Data (logged as missing, in the UI language) and the coloured loader log.
lo_real=${ORV_REALDATA:-$root/../shared/realdata}/testing-plugins/Skyrim/Data
if [ -d "$lo_real" ]; then
  lo_win() { local p=$1; echo "Z:${p//\//\\}"; }
  for lo in "1252 C.UTF-8 Caf\xe9 Café" "936 zh_CN.UTF-8 \xd6\xd0\xce\xc4 中文" "950 zh_TW.UTF-8 \xa4\xa4\xa4\xe5 中文"; do
    set -- $lo
    lo_dir=$SHOT_SCRATCH/orvane-lo-$1
    mkdir -p "$lo_dir/run" "$lo_dir/game/Data" "$lo_dir/profile"
    cp "$root/build/win64/OrvaneSuite/Orvane.exe" "$lo_dir/run/"
    cp "$lo_real/Blank.esm" "$lo_real/Blank.esp" "$lo_real/Blank - Plugin Dependent.esp" \
       "$lo_real/Blank - Different Master Dependent.esp" "$lo_dir/game/Data/"
    cp "$lo_real/Blank.esp" "$lo_dir/game/Data/$4.esp"
    cp "$lo_real/Blank.esp" "$lo_dir/game/Data/Other.esp"
    printf 'Skyrim.esm\r\nBlank.esm\r\nBlank - Plugin Dependent.esp\r\nBlank.esp\r\n%b.esp\r\nBlank - Different Master Dependent.esp\r\n' \
      "$3" > "$lo_dir/profile/plugins.txt"
    printf '[Options]\r\nEasyMode=0\r\nGames=1\r\n[PathSkyrim]\r\n1=%s\\\r\n2=%s\\\r\n[ModRemarkSkyrim]\r\nBlank.esm=%s\r\n' \
      "$(lo_win "$lo_dir/game")" "$(lo_win "$lo_dir/profile")" "$4 cp$1" > "$lo_dir/run/Orvane.ini"
    LANG=$2 LC_ALL=$2 shot "orvane-loadorder-$1" 8 "$(realpath --relative-to="$root/build/win64" "$lo_dir/run/Orvane.exe")"
  done
  # The 1252 fixture again after real clicks: Blank.esp picked, then its up arrow clicked (the
  # arrows stand beside the moved row; the edit's notices under the plug-in summary).
  SHOT_THEN="poke ORV 10302 hover 40 59; xdotool click 1 >/dev/null 2>&1; sleep 1
             poke ORV 11027 hover 6 6; xdotool click 1 >/dev/null 2>&1; sleep 1" \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 shot "orvane-loadorder-1252-edited" 8 \
    "$(realpath --relative-to="$root/build/win64" "$SHOT_SCRATCH/orvane-lo-1252/run/Orvane.exe")"
  # The 936 fixture with its bottom row picked (a click on a row, then End): Skyrim.esm is not
  # in Data, and the summary says so, naming it, in the UI language.
  SHOT_THEN="poke ORV 10302 hover 40 59; xdotool click 1 >/dev/null 2>&1; sleep 1
             xdotool key End >/dev/null 2>&1; sleep 1" \
    LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 shot "orvane-loadorder-936-game-master" 8 \
    "$(realpath --relative-to="$root/build/win64" "$SHOT_SCRATCH/orvane-lo-936/run/Orvane.exe")"
  # A list longer than its view (sixty plug-ins): a row picked, then PageDown selects the last
  # whole row in view. The down arrow has no room below that row: it stands on the row, left
  # of the take-out arrow, whole inside the list; the list switch stands left of the scroll bar.
  lo_dir=$SHOT_SCRATCH/orvane-lo-long
  mkdir -p "$lo_dir/run" "$lo_dir/game/Data" "$lo_dir/profile"
  cp "$root/build/win64/OrvaneSuite/Orvane.exe" "$lo_dir/run/"
  : > "$lo_dir/profile/plugins.txt"
  for i in $(seq -w 0 59); do
    cp "$lo_real/Blank.esp" "$lo_dir/game/Data/P$i.esp"
    printf 'P%s.esp\r\n' "$i" >> "$lo_dir/profile/plugins.txt"
  done
  printf '[Options]\r\nEasyMode=0\r\nGames=1\r\n[PathSkyrim]\r\n1=%s\\\r\n2=%s\\\r\n' \
    "$(lo_win "$lo_dir/game")" "$(lo_win "$lo_dir/profile")" > "$lo_dir/run/Orvane.ini"
  SHOT_THEN="poke ORV 10302 hover 40 59; xdotool click 1 >/dev/null 2>&1; sleep 1; xdotool key Next >/dev/null 2>&1; sleep 1" \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 shot "orvane-loadorder-long" 8 \
    "$(realpath --relative-to="$root/build/win64" "$lo_dir/run/Orvane.exe")"
  # The same list after Ctrl+clicks: a row picked, a lower one added with Ctrl, then the first
  # taken away with Ctrl. The arrows stand beside the one row left selected, and the summary
  # names it.
  SHOT_THEN="poke ORV 10302 hover 40 59; xdotool click 1 >/dev/null 2>&1; sleep 1
             poke ORV 10302 hover 40 99; xdotool keydown ctrl click 1 keyup ctrl >/dev/null 2>&1; sleep 1
             poke ORV 10302 hover 40 59; xdotool keydown ctrl click 1 keyup ctrl >/dev/null 2>&1; sleep 1" \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 shot "orvane-loadorder-long-ctrl" 8 \
    "$(realpath --relative-to="$root/build/win64" "$lo_dir/run/Orvane.exe")"
  # Skyrim SE on the 1024x768 screen: saved near its right edge in the advanced view (it must
  # open inside the screen), the official masters in Data but not in plugins.txt, a light plug-in.
  lo_dir=$SHOT_SCRATCH/orvane-lo-se
  mkdir -p "$lo_dir/run" "$lo_dir/game/Data" "$lo_dir/profile"
  : > "$lo_dir/game/SkyrimSE.exe"
  cp "$root/build/win64/OrvaneSuite/Orvane.exe" "$lo_dir/run/"
  lo_se=${ORV_REALDATA:-$root/../shared/realdata}/testing-plugins/SkyrimSE/Data
  for m in Update Dawnguard HearthFires Dragonborn; do cp "$lo_se/Blank.esm" "$lo_dir/game/Data/$m.esm"; done
  cp "$lo_se/Blank.esm" "$lo_se/Blank.esp" "$lo_se/Blank.esl" "$lo_dir/game/Data/"
  printf '*Blank.esp\r\n*Blank.esl\r\n*Blank.esm\r\n' > "$lo_dir/profile/plugins.txt"
  printf '[Window]\r\nSite=600,60,650,600\r\n[Options]\r\nEasyMode=0\r\nGames=1\r\n[PathSkyrim]\r\n1=%s\\\r\n2=%s\\\r\n' \
    "$(lo_win "$lo_dir/game")" "$(lo_win "$lo_dir/profile")" > "$lo_dir/run/Orvane.ini"
  LANG=C.UTF-8 LC_ALL=C.UTF-8 shot "orvane-loadorder-se" 8 "$(realpath --relative-to="$root/build/win64" "$lo_dir/run/Orvane.exe")"
else
  echo "real data absent: no Orvane load-order shots"
fi

# The custom-drawn lists and trees, each with a selected row or node: the record list (two
# rows with a red FormID), the code file lists and the resource list; the texture tree; the
# node-info tree.
for view in lists resource-tree node-tree; do
  lo_dir=$SHOT_SCRATCH/orvane-drawn-$view
  mkdir -p "$lo_dir"
  LANG=C.UTF-8 LC_ALL=C.UTF-8 shot "orvane-drawn-$view" 6 orvane/browser/orvane_drawing_shot.exe "$(winepath -w "$lo_dir" 2>/dev/null)" "$view"
done
