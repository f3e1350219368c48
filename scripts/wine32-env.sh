# Sourced by scripts/test.sh (after scripts/wine-env.sh): the 32-bit build's tests under
# 32-bit wine. Where the machine runs 32-bit code, Debian's wine32 runs them; where it does
# not, the wine of a Debian chroot made once in the build folder (scripts/wine32-chroot.sh),
# under qemu-i386 (the build folder's wine-run does that). Usage: wine32_tests <build dir>

# True when this machine runs a 32-bit x86 program itself (exit(42) in 96 bytes of ELF),
# with no emulator registered for such programs.
runs_32bit_code() {
  local f rc
  if grep -qs '^magic 7f454c4601010100000000000000000002000300' /proc/sys/fs/binfmt_misc/*; then
    return 1
  fi
  f=$(mktemp) || return 1
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' >"$f"
  chmod +x "$f"
  # In a subshell of its own, so that a crash of the probe (an expected answer) is not
  # reported on the terminal.
  ( "$f"; exit $? ) 2>/dev/null; rc=$?
  rm -f "$f"
  [ "$rc" -eq 42 ]
}

ORV_WINE32_MAKER=""
# Starts making the chroot and the prefix in the background (where the chroot is needed and
# not made yet): it takes minutes, mostly downloads and wine's first start, while the other
# builds run. The prefix waits for the build folder's wine-run. wine32_prepare waits for it.
wine32_begin() {
  local b=$1
  runs_32bit_code && return 0
  [ -f "$b/wine32/.made" ] && [ -f "$b/wineprefix/.orv-ready32" ] && return 0
  mkdir -p "$b"
  (
    if [ ! -f "$b/wine32/.made" ]; then
      s=$SECONDS
      bash scripts/wine32-chroot.sh "$b/wine32" >"$b/wine32.log" 2>&1 || exit 1
      echo "32-bit wine chroot made in $b/wine32 in $((SECONDS - s)) s (once per build folder)"
    fi
    while [ ! -x "$b/wine-run" ]; do
      kill -0 $$ 2>/dev/null || exit 1
      sleep 2
    done
    wine32_prefix "$b"
  ) &
  ORV_WINE32_MAKER=$!
}

# Makes what wine-run needs: the chroot (emulation only, once per build folder) and the
# folder's win32 prefix with the settings of scripts/wine-env.sh.
wine32_prepare() {
  local b=$1
  if runs_32bit_code; then
    rm -rf "$b/wine32"
    [ -x /usr/lib/wine/wine ] || command -v wine >/dev/null \
      || { echo "no 32-bit wine: run scripts/setup.sh"; return 1; }
    ORV_WINE32_MODE=native
  else
    [ -n "$ORV_WINE32_MAKER" ] || wine32_begin "$b"
    if [ -n "$ORV_WINE32_MAKER" ]; then
      wait "$ORV_WINE32_MAKER"
      ORV_WINE32_MAKER=""
    fi
    [ -f "$b/wine32/.made" ] || { tail -20 "$b/wine32.log"; echo "chroot not made (log: $b/wine32.log)"; return 1; }
    # A chroot made before it had the Traditional Chinese locale gets it (wine's file names
    # under code page 950 need it).
    if ! chroot "$b/wine32/root" locale -a 2>/dev/null | grep -qi '^zh_TW\.utf-\?8$'; then
      chroot "$b/wine32/root" /bin/sh -ec 'printf "zh_CN.UTF-8 UTF-8\nzh_TW.UTF-8 UTF-8\n" >/etc/locale.gen; locale-gen' \
        >>"$b/wine32.log" 2>&1 || echo "the zh_TW.UTF-8 locale was not made in the chroot (log: $b/wine32.log)"
    fi
    ORV_WINE32_MODE=qemu-i386
  fi
  wine32_prefix "$b"
}

# The build folder's win32 prefix with the settings of scripts/wine-env.sh, made once; the
# Chinese font names also go into a prefix made before they were set.
wine32_prefix() {
  local b=$1 s
  if [ ! -f "$b/wineprefix/.orv-ready32" ]; then
    s=$SECONDS
    rm -rf "$b/wineprefix"
    mkdir -p "$b/wineprefix"
    "$b/wine-run" wineboot -i >/dev/null 2>&1
    "$b/wine-run" --server -w
    "$b/wine-run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    "$b/wine-run" --server -w
    [ -f "$b/wineprefix/system.reg" ] || { echo "wineboot made no prefix in $b/wineprefix"; return 1; }
    touch "$b/wineprefix/.orv-ready32"
    echo "32-bit wine prefix made in $((SECONDS - s)) s"
  fi
  wine_chinese_fonts "$b/wineprefix" "$b/wine-run"
  wine_no_crash_dialog "$b/wineprefix" "$b/wine-run"
}

# The versions the 32-bit tests run on: a chroot takes the registry's current wine, Mesa and
# qemu when it is made, so two machines may differ.
wine32_versions() {
  local b=$1 status=/var/lib/dpkg/status
  [ "$ORV_WINE32_MODE" = native ] || status="$b/wine32/root/var/lib/dpkg/status"
  awk -v RS= -v mode="$ORV_WINE32_MODE" '
    {
      p = ""; a = ""; v = ""; ok = 0
      n = split($0, line, "\n")
      for (i = 1; i <= n; i++) {
        if (line[i] ~ /^Package: /) p = substr(line[i], 10)
        else if (line[i] ~ /^Architecture: /) a = substr(line[i], 15)
        else if (line[i] ~ /^Version: /) v = substr(line[i], 10)
        else if (line[i] ~ /^Status: .* installed$/) ok = 1
      }
      if (!ok) next
      if (p == "wine32" && a == "i386") wine = v
      else if (p == "libgl1-mesa-dri" && a == "i386") mesa = v
      else if (p == "qemu-user") qemu = v
    }
    END {
      printf "32-bit stage runs on: wine %s, Mesa %s", (wine ? wine : "?"), (mesa ? mesa : "?")
      if (mode != "native") printf ", qemu %s", (qemu ? qemu : "?")
      printf " (%s)\n", mode
    }' "$status"
}

# Starts the wine that the tests share, kept alive by a cmd reading a fifo (fd 8 holds it
# open), and its background services and desktop, with their output on /dev/null: started
# from inside ctest they would hold a test program's output pipe open until its timeout.
# Under emulation wine's boot now and then dies before it says it is done; every later start
# then waits five minutes for it. A start that does not end in time restarts wine.
ORV_WINE32_KEEPER=""
wine32_keep_alive() {
  local b=$1 try limit=90 rc what
  for try in 1 2 3; do
    rm -f "$b/wine-keep.fifo"; mkfifo "$b/wine-keep.fifo"
    "$b/wine-run" cmd <"$b/wine-keep.fifo" >/dev/null 2>&1 &
    ORV_WINE32_KEEPER=$!
    exec 8>"$b/wine-keep.fifo"
    for what in "cmd /c exit" "rundll32.exe user32.dll,GetDesktopWindow"; do
      # shellcheck disable=SC2086
      timeout "$limit" "$b/wine-run" $what >/dev/null 2>&1 </dev/null 8>&-
      rc=$?
      [ "$rc" -eq 0 ] || break
    done
    [ "$rc" -eq 0 ] && return 0
    if [ "$rc" -eq 124 ]; then
      echo "32-bit wine: '$what' did not end in $limit s (wine's boot died, and every start waits for it)"
    else
      echo "32-bit wine: '$what' ended with exit code $rc"
    fi
    exec 8>&-
    "$b/wine-run" --server -k 2>/dev/null
    wait "$ORV_WINE32_KEEPER" 2>/dev/null
    [ "$try" -lt 3 ] && echo "32-bit wine restarted"
  done
  echo "32-bit wine did not start in three tries"
  return 1
}

# Runs the tests with one wine kept alive; prints each skip with its reason and the closing
# count; adds to test.sh's passed/failed totals; false when a test failed or none ran.
wine32_tests() {
  local b=$1 log=$1.ctest.log t0=$SECONDS keeper rc counts again p f s
  wine32_prepare "$b" || return 1
  wine32_versions "$b"
  xdpyinfo >/dev/null 2>&1 || unset DISPLAY  # the display of an earlier stage is gone
  start_display
  wine32_keep_alive "$b" || return 1
  keeper=$ORV_WINE32_KEEPER
  ORV_BUILD_DIR="$b" ctest --test-dir "$b" -j"$jobs" -V --repeat until-pass:2 >"$log" 2>&1 8>&-
  rc=$?
  exec 8>&-
  timeout 60 "$b/wine-run" --server -w 2>/dev/null || "$b/wine-run" --server -k 2>/dev/null
  wait "$keeper" 2>/dev/null
  rm -f "$b/wine-keep.fifo"
  grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log"
  # Counts of each program's last run (ctest runs a failed one twice: wine now and then
  # exits before starting it), then the skipped tests with their reasons.
  counts=$(awk '
    match($0, /^[0-9]+: /) {
      n = substr($0, 1, RLENGTH - 2); line = substr($0, RLENGTH + 1)
      if (line ~ /^Test command:/) { ok[n] = 0; bad[n] = 0; skip[n] = 0; why[n] = ""; reason[n] = ""; inskip[n] = 0 }
      else if (line ~ /^\[       OK \] /) ok[n]++
      else if (line ~ /^\[  FAILED  \] [^ ]+ \(/) bad[n]++
      else if (line ~ /: Skipped$/) { inskip[n] = 1; reason[n] = "" }
      else if (line ~ /^\[  SKIPPED \] [^ ]+ \(/) {
        skip[n]++; name = line; sub(/^\[  SKIPPED \] /, "", name); sub(/ \(.*/, "", name)
        why[n] = why[n] "  skipped " name ": " reason[n] "\n"; inskip[n] = 0
      }
      else if (inskip[n] && line != "") reason[n] = reason[n] (reason[n] == "" ? "" : " ") line
    }
    END {
      for (n in ok) { P += ok[n]; F += bad[n]; S += skip[n]; printf "%s", why[n] }
      print P + 0, F + 0, S + 0
    }' "$log")
  sed '$d' <<<"$counts" | sort
  # A program that failed and then passed: the tests its first run failed (none when wine
  # exited before starting it, or the program ended early) passed only on the second try.
  again=$(awk '
    match($0, /^[0-9]+: /) {
      n = substr($0, 1, RLENGTH - 2); line = substr($0, RLENGTH + 1)
      if (line ~ /^Test command:/) runs[n]++
      else if (runs[n] == 1 && line ~ /^\[  FAILED  \] [^ ]+ \(/) {
        t = line; sub(/^\[  FAILED  \] /, "", t); sub(/ \(.*/, "", t); first[n] = first[n] " " t
      }
      next
    }
    match($0, /Test +#[0-9]+: [^ ]+ /) {
      s = substr($0, RSTART, RLENGTH); n = s; sub(/^Test +#/, "", n); sub(/:.*/, "", n)
      name = s; sub(/^Test +#[0-9]+: /, "", name); sub(/ $/, "", name); prog[n] = name
      passed[n] = $0 ~ / Passed +[0-9.]+ sec/
    }
    END {
      for (n in runs)
        if (runs[n] > 1 && passed[n])
          print "  " prog[n] ":" (first[n] != "" ? first[n] : " no test failed (wine did not start it, or it ended early)")
    }' "$log" | sort)
  [ -z "$again" ] || { echo "passed only on the second try:"; echo "$again"; }
  read -r p f s < <(tail -1 <<<"$counts")
  grep -qE '[0-9]+% tests passed' "$log" || { tail -30 "$log"; f=$((f + 1)); }
  if [ "$rc" -ne 0 ]; then
    grep -E '^[0-9]+: \[  FAILED  \] [^ ]+ \(' "$log" | sed 's/^/  /'
    grep -A3 'The following tests FAILED' "$log"
    [ "$f" -gt 0 ] || f=1  # a program that crashed or timed out
  fi
  passed=$((passed + p)); failed=$((failed + f))
  echo "i686 tests under 32-bit wine ($ORV_WINE32_MODE): $p passed, $f failed, $s skipped in $((SECONDS - t0)) s (log: $log)"
  [ "$f" -eq 0 ] && [ "$p" -gt 0 ]
}
