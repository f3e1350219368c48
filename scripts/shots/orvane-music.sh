# Orvane playing a generated tone with the level display in mode 0 and mode 3, and the music
# menu opened before anything was loaded (its exports disabled), the message for a file that
# cannot be played, and the message of "Export MP3" without an MP3 encoder (wine has none), in
# English and Simplified.
music_shot() {  # name lang codepage view
  local name=$1 lang=$2 cp=$3 view=$4
  LANG=$lang LC_ALL=$lang shot "$name" 7 orvane/assets/orvane_music_shot.exe \
    "$(winepath -w "$SHOT_SCRATCH/$name" 2>/dev/null)" "$cp" "$view"
}
for l in "english C.UTF-8 1252" "simplified zh_CN.UTF-8 936"; do
  set -- $l
  music_shot "orvane-$1-music-mode0" "$2" "$3" play0
  music_shot "orvane-$1-music-mode3" "$2" "$3" play3
  music_shot "orvane-$1-music-menu" "$2" "$3" menu
  music_shot "orvane-$1-music-cannot" "$2" "$3" cannot
  music_shot "orvane-$1-music-mp3" "$2" "$3" mp3
done
