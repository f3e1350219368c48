# Marlune with a generated archive: report view (kept in the registry), a folder selected
# through the entry argument. Then the real in.bsa when the real data is there.
wine "$root/build/win64/marlune/marlune_demo_archive.exe" "Z:$SHOT_SCRATCH/Demo Meshes.bsa" >/dev/null 2>&1
wine reg add 'HKCU\Software\qelvo\Marlune' /v mode /t REG_DWORD /d 1 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\qelvo\Marlune' /v x /t REG_DWORD /d 50 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\qelvo\Marlune' /v y /t REG_DWORD /d 50 /f >/dev/null 2>&1
shot marlune-generated 5 marlune/Marlune.exe "Z:$SHOT_SCRATCH/Demo Meshes.bsa" 'meshes\armor\iron\cuirass.nif'
marlune_in_bsa="${ORV_REALDATA:-$root/../shared/realdata}/archives/bsa-rs/tes4_xbox_write_test/in.bsa"
if [ -f "$marlune_in_bsa" ]; then
  wine reg add 'HKCU\Software\qelvo\Marlune' /v mode /t REG_DWORD /d 1 /f >/dev/null 2>&1
  shot marlune-in-bsa 5 marlune/Marlune.exe "Z:$(realpath "$marlune_in_bsa")" 'background\background_top.png'
fi
