# The record-type filter window (type signatures; Chinese names at 936; English names; the
# free-text mode)
# and the batch-edit window at 1252 and 936, each over the main window.
for t in "type-filter C.UTF-8 1252 filter" "type-filter-names zh_CN.UTF-8 936 filter-names" \
         "type-filter-english C.UTF-8 1252 filter-english" \
         "type-filter-custom C.UTF-8 1252 filter-custom" "batch-edit C.UTF-8 1252 batch" \
         "batch-edit-936 zh_CN.UTF-8 936 batch"; do
  set -- $t
  lo_dir=$SHOT_SCRATCH/orvane-$1
  mkdir -p "$lo_dir"
  LANG=$2 LC_ALL=$2 shot "orvane-$1" 15 orvane/browser/orvane_record_tools_shot.exe "$(winepath -w "$lo_dir" 2>/dev/null)" "$3" "$4"
done
