# Marlune with a generated archive: report view (kept in the registry), a folder selected
# through the entry argument. Then the real in.bsa when the real data is there.
wine "$root/build/win64/marlune/marlune_demo_archive.exe" "Z:$SHOT_SCRATCH/Demo Meshes.bsa" >/dev/null 2>&1
wine reg add 'HKCU\Software\qelvo\Marlune' /v mode /t REG_DWORD /d 1 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\qelvo\Marlune' /v x /t REG_DWORD /d 50 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\qelvo\Marlune' /v y /t REG_DWORD /d 50 /f >/dev/null 2>&1
shot marlune-generated 5 OrvaneSuite/Marlune.exe "Z:$SHOT_SCRATCH/Demo Meshes.bsa" 'meshes\armor\iron\cuirass.nif'
marlune_in_bsa="${ORV_REALDATA:-$root/../shared/realdata}/archives/bsa-rs/tes4_xbox_write_test/in.bsa"
if [ -f "$marlune_in_bsa" ]; then
  wine reg add 'HKCU\Software\qelvo\Marlune' /v mode /t REG_DWORD /d 1 /f >/dev/null 2>&1
  shot marlune-in-bsa 5 OrvaneSuite/Marlune.exe "Z:$(realpath "$marlune_in_bsa")" 'background\background_top.png'
fi
# Files stored in a folder named "" or "." listed at the root item, which is selected at open (real
# archives); a folder selected in the tree with the focus moved into the list by a click on its row.
for marlune_root in testing-plugins/Skyrim/Data/Blank.bsa archives/bsa-rs/tes4_compression_test/test_104.bsa; do
  marlune_root_path="${ORV_REALDATA:-$root/../shared/realdata}/$marlune_root"
  if [ -f "$marlune_root_path" ]; then
    wine reg add 'HKCU\Software\qelvo\Marlune' /v mode /t REG_DWORD /d 1 /f >/dev/null 2>&1
    shot "marlune-root-$(basename "$(dirname "$marlune_root_path")")" 5 OrvaneSuite/Marlune.exe "Z:$(realpath "$marlune_root_path")"
  fi
done
wine reg add 'HKCU\Software\qelvo\Marlune' /v mode /t REG_DWORD /d 0 /f >/dev/null 2>&1
SHOT_THEN="xdotool mousemove 611 104 click 1 >/dev/null 2>&1" shot marlune-focus-in-list 5 OrvaneSuite/Marlune.exe "Z:$SHOT_SCRATCH/Demo Meshes.bsa" 'meshes\armor\iron\cuirass.nif'
