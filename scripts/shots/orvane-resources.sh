# A scanned record's detail panel over a generated Skyrim folder: the resource list with the
# first mesh's texture tree, the Node Info page, the resource list's menu, and a record whose
# mesh is found nowhere with the menu over its icon row, in English and Simplified.
resources_shot() {  # name lang codepage view
  local name=$1 lang=$2 cp=$3 view=$4
  LANG=$lang LC_ALL=$lang shot "$name" 8 orvane/assets/orvane_resources_shot.exe \
    "$(winepath -w "$SHOT_SCRATCH/$name" 2>/dev/null)" "$cp" "$view"
}
for l in "english C.UTF-8 1252" "simplified zh_CN.UTF-8 936"; do
  set -- $l
  resources_shot "orvane-$1-resources" "$2" "$3" resources
  resources_shot "orvane-$1-node-info" "$2" "$3" nodeinfo
  resources_shot "orvane-$1-resource-menu" "$2" "$3" menu
  resources_shot "orvane-$1-resource-missing" "$2" "$3" missing
done
