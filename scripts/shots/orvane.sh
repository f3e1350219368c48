# Orvane's main window in the easy and the advanced view and with its game support menu
# open, under each UI language, on a first start that finds no game, as the status line says
# (LANG and the program's code page agree; wine maps no Traditional toolbar texts, so those
# show Simplified at 950 while the menus are Big5).
orvane_shot() {  # name lang codepage easy poke (0 none, 1 the game support menu, tip: a game tab's tool tip)
  local name=$1 lang=$2 cp=$3 easy=$4 poke=$5
  local dir="$SHOT_SCRATCH/$name"
  mkdir -p "$dir"
  cp "$root/build/win64/OrvaneSuite/Orvane.exe" "$dir/"
  printf '[System]\r\nCodePage=%s\r\n[Options]\r\nEasyMode=%s\r\n[Window]\r\nSite=10,10,%s,600\r\n' \
    "$cp" "$easy" "$([ "$easy" = 1 ] && echo 640 || echo 1010)" > "$dir/Orvane.ini"
  local rel then=""
  rel=$(realpath --relative-to="$root/build/win64" "$dir/Orvane.exe")
  if [ "$poke" = 1 ]; then
    then="poke ORV 11001 right 40 12"
  elif [ "$poke" = tip ]; then
    then="poke ORV 11001 hover 290 12; sleep 1"
  fi
  SHOT_THEN=$then LANG=$lang LC_ALL=$lang shot "$name" 6 "$rel"
}
for l in "english C.UTF-8 1252" "simplified zh_CN.UTF-8 936" "traditional zh_TW.UTF-8 950"; do
  set -- $l
  orvane_shot "orvane-$1-easy" "$2" "$3" 1 0
  orvane_shot "orvane-$1-advanced" "$2" "$3" 0 0
  orvane_shot "orvane-$1-game-menu" "$2" "$3" 1 1
done
orvane_shot "orvane-english-game-tab-tip" C.UTF-8 1252 0 tip

# After a scan of the Oblivion pair of the real test plug-ins: the record list and the Books
# tab in English and Simplified, the tab's code view and the record pop-up menu in Simplified.
scan_shot() {  # name lang codepage view poke [window width]
  local name=$1 lang=$2 cp=$3 view=$4 poke=$5
  local data="${ORV_REALDATA:-$root/../shared/realdata}/testing-plugins/Oblivion/Data"
  [ -d "$data" ] || return 0
  local dir then=""
  dir=$(winepath -w "$SHOT_SCRATCH/$name" 2>/dev/null)
  if [ "$poke" = 1 ]; then
    then="poke ORV 11005 right 60 30"
  elif [ "$poke" = tip ]; then
    then="poke ORV 11002 hover 22 10; sleep 1"
  elif [ "$poke" = bulk ] || [ "$poke" = insert ]; then
    # A right click in the batch editor, then the pointer rests on "Bulk edit" (or on
    # "Insert command", the first item) to open it.
    then="poke ORV 11012 right 150 60; sleep 1.5
          xdotool mousemove_relative 40 $([ "$poke" = bulk ] && echo 30 || echo 10) >/dev/null 2>&1; sleep 1"
  fi
  SHOT_THEN=$then LANG=$lang LC_ALL=$lang shot "$name" 8 orvane/codegen/orvane_scan_shot.exe "$dir" "$(winepath -w "$data")" "$cp" "$view" \
    "${6:-1010}"
}
for l in "english C.UTF-8 1252" "simplified zh_CN.UTF-8 936"; do
  set -- $l
  scan_shot "orvane-$1-scan-all" "$2" "$3" all 0
  scan_shot "orvane-$1-scan-books" "$2" "$3" type 0
done
scan_shot "orvane-simplified-scan-code" zh_CN.UTF-8 936 code 0
scan_shot "orvane-simplified-record-menu" zh_CN.UTF-8 936 type 1
# The "ALL" tab's tool tip (bold orange word, the row count); a scan that met a plug-in cut in
# half (red lines naming what the walk skipped).
scan_shot "orvane-english-scan-all-tip" C.UTF-8 1252 all tip
scan_shot "orvane-english-scan-damaged" C.UTF-8 1252 damaged 0
# The batch code page with coloured codes: headers green, codes orange, raised amounts pink;
# the save toolbar beside the scan summary, also at the screen's full width (1024).
scan_shot "orvane-english-batch-codes" C.UTF-8 1252 batch 0
scan_shot "orvane-english-batch-codes-1024" C.UTF-8 1252 batch 0 1024
# Batch code files under each UI language: both code file lists (titles from the settings,
# one file named in Chinese) with that file open in the second code box, its caption and the
# save toolbar; the batch editor's menu with "Bulk edit" open.
for l in "english C.UTF-8 1252" "simplified zh_CN.UTF-8 936" "traditional zh_TW.UTF-8 950"; do
  set -- $l
  scan_shot "orvane-$1-code-files" "$2" "$3" codefiles 0
  scan_shot "orvane-$1-bulk-edit-menu" "$2" "$3" bulkmenu bulk
  scan_shot "orvane-$1-insert-command-menu" "$2" "$3" bulkmenu insert
done
# A game folder that holds another game's program: only the default file's row, the status
# line saying why, and the question "Save to orv.txt" asks before it replaces typed text.
scan_shot "orvane-english-held-text" C.UTF-8 1252 heldtext 0
scan_shot "orvane-simplified-held-text" zh_CN.UTF-8 936 heldtext 0
# The record list and the Books tab at the screen's full width (1024), FormIDs whole, and the
# summary of a scan where one checked plug-in is missing, laid out within its area.
scan_shot "orvane-english-scan-all-1024" C.UTF-8 1252 failed 0 1024
scan_shot "orvane-english-scan-books-1024" C.UTF-8 1252 type 0 1024
