# Kestrin: Simplified Chinese with a real archive listed and a generated texture archive's
# tree, then English.
kestrin_real="${ORV_REALDATA:-$root/../shared/realdata}/archives/bsa-rs/fo4_compression_test/normal.ba2"
if [ -f "$kestrin_real" ]; then
  LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 shot kestrin-zh-list-normal 5 OrvaneSuite/Kestrin.exe "Z:$kestrin_real"
fi
LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 shot kestrin-zh-tree 5 kestrin/KestrinShot.exe tree "Z:$SHOT_SCRATCH"
LANG=C.UTF-8 LC_ALL=C.UTF-8 shot kestrin-en-list 5 kestrin/KestrinShot.exe list "Z:$SHOT_SCRATCH"
LANG=C.UTF-8 LC_ALL=C.UTF-8 shot kestrin-en-tree 5 kestrin/KestrinShot.exe tree "Z:$SHOT_SCRATCH"
# The selection stays visible when the focus has left the view.
LANG=C.UTF-8 LC_ALL=C.UTF-8 shot kestrin-en-tree-blurred 5 kestrin/KestrinShot.exe tree "Z:$SHOT_SCRATCH" blur
LANG=C.UTF-8 LC_ALL=C.UTF-8 shot kestrin-en-list-blurred 5 kestrin/KestrinShot.exe list "Z:$SHOT_SCRATCH" blur
