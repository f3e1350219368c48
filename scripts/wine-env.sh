# Sourced by the scripts: wine prefix per build folder, an Xvfb display when none is set,
# and one long-lived wine process so that wine's services are not restarted per test.
# Usage: wine_prefix <build dir>; start_display; keep_wine_alive <build dir>; stop_wine_env

wine_prefix() {
  export WINEPREFIX="$1/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # A scratch HOME whose null ALSA device gives wine one waveOut device (faster than real
  # time); without it music tests find no device and playback fails cleanly.
  [ -n "${ORV_SAVED_HOME:-}" ] || ORV_SAVED_HOME=$HOME
  mkdir -p "$1/home"
  printf 'pcm.!default { type null }\n' >"$1/home/.asoundrc"
  export HOME="$1/home"
  if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/.orv-ready2" ]; then
    echo "making wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    # No window manager runs on Xvfb: let wine draw captions and frames itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.orv-ready2"
  fi
  wine_chinese_fonts "$WINEPREFIX" wine
  wine_no_crash_dialog "$WINEPREFIX" wine
  wine_symbol_font "$WINEPREFIX" /usr/share/wine/fonts
}

# A test program that crashes ends at once, its backtrace on its own error output: wine's
# crash dialog, which no one sees on Xvfb, would hold it open until ctest's timeout, and a
# crash after the last test ("[  PASSED  ]") would look like a program that does not exit.
# Once per prefix, old ones included: prefix, then the command that runs its wine.
wine_no_crash_dialog() {
  local prefix=$1; shift
  [ -f "$prefix/.orv-no-crash-dialog" ] && return 0
  if "$@" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1; then
    touch "$prefix/.orv-no-crash-dialog"
  else
    echo "wine's crash dialog is still on in $prefix: a crash waits for ctest's timeout"
  fi
  # As in wine_chinese_fonts: no server without a display may linger for the tests.
  if [ "$1" = wine ]; then wineserver -w; else "$1" --server -w; fi
}

# The faces a Chinese Windows has and its UI asks for. Under code page 936 wine points "MS
# Shell Dlg" (menus, message boxes, captions, dialogs) at SimSun, under 950 at PMingLiU, and
# writes that again whenever the locale changes; none of these faces is installed here, and
# the menus drew boxes. Wine's font replacements, which it leaves alone, make each of them a
# name of WenQuanYi Micro Hei.
ORV_CHINESE_FACES=(SimSun NSimSun 宋体 新宋体 PMingLiU MingLiU 新細明體 細明體 "Microsoft YaHei" "Microsoft YaHei UI"
                   微软雅黑 "Microsoft JhengHei" "Microsoft JhengHei UI" 微軟正黑體)
ORV_CHINESE_FONTS_MARK=.orv-chinese-fonts1  # a new name when the list changes: older prefixes take it then

# Once per prefix, old ones included: prefix, then the command that runs its wine.
wine_chinese_fonts() {
  local prefix=$1 reg=$1/orv-chinese-fonts.reg f; shift
  [ -f "$prefix/$ORV_CHINESE_FONTS_MARK" ] && return 0
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for f in "${ORV_CHINESE_FACES[@]}"; do printf '"%s"="WenQuanYi Micro Hei"\r\n' "$f"; done
  } | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$reg"
  if "$@" reg import "Z:${reg//\//\\}" >/dev/null 2>&1; then
    touch "$prefix/$ORV_CHINESE_FONTS_MARK"
  else
    echo "the Chinese font names were not set in $prefix: Chinese menus may draw as boxes"
  fi
  rm -f "$reg"
  # The import started wine's server without a display: a program started while it lingers
  # would share a desktop that has none, and no window of it would open.
  if [ "$1" = wine ]; then wineserver -w; else "$1" --server -w; fi
}

# Wine draws caption buttons, menu check marks and scroll arrows with its Marlett font. Debian
# ships it in the wine data folder's fonts/, which this wine does not search: without a copy in
# the prefix's Fonts folder another face stands in and the buttons read "0 1 r".
wine_symbol_font() {  # prefix, folder holding marlett.ttf
  local fonts="$1/drive_c/windows/Fonts"
  [ -f "$fonts/marlett.ttf" ] && return 0
  [ -f "$2/marlett.ttf" ] || { echo "no marlett.ttf in $2: caption buttons draw as letters"; return 0; }
  mkdir -p "$fonts" && cp "$2/marlett.ttf" "$fonts/"
}

ORV_XVFB_PID=""
start_display() {
  if [ -z "${DISPLAY:-}" ]; then
    local n=91
    while :; do
      while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n+1)); done
      # In a session of its own: Ctrl+C in the run script must not end the display under the
      # program that is being closed.
      setsid Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      ORV_XVFB_PID=$!
      export DISPLAY=":$n"
      for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      # Another run may have taken the same number a moment earlier: its display answers, ours
      # has ended, and that display would go when the other run stops. Take the next number.
      kill -0 "$ORV_XVFB_PID" 2>/dev/null && break
      n=$((n+1))
    done
  fi
}

# Whether a process whose command line matches $1 runs in this prefix: other runs and other
# programs on the machine have wine services of their own, which serve no process here.
prefix_runs() {
  local p
  for p in $(pgrep -f "$1"); do
    tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}

ORV_KEEP_FIFO=""
keep_wine_alive() {
  ORV_KEEP_FIFO="$1/wine-keep.fifo"
  rm -f "$ORV_KEEP_FIFO"; mkfifo "$ORV_KEEP_FIFO"
  wine cmd < "$ORV_KEEP_FIFO" >/dev/null 2>&1 &
  exec 9>"$ORV_KEEP_FIFO"
  # Wait until this prefix's background services and desktop run, started here with their
  # output on /dev/null: a test program that came first would start them itself, and they
  # would hold ctest's output pipe open until the run ends (its test then times out). A
  # loaded machine takes its time; past the limit the run goes on and says so.
  local t0=$SECONDS
  wine cmd /c exit >/dev/null 2>&1 </dev/null
  until prefix_runs 'winedevice.exe' && prefix_runs 'explorer.exe /desktop'; do
    if [ $((SECONDS - t0)) -ge 300 ]; then
      echo "wine's services or desktop in $WINEPREFIX had not started after 300 s; the tests start anyway"
      return 0
    fi
    sleep 0.5
  done
  sleep 1
}

stop_wine_env() {
  if [ -n "$ORV_KEEP_FIFO" ]; then
    exec 9>&- || true
    timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
    rm -f "$ORV_KEEP_FIFO"; ORV_KEEP_FIFO=""
  fi
  if [ -n "${ORV_SAVED_HOME:-}" ]; then
    export HOME=$ORV_SAVED_HOME; ORV_SAVED_HOME=""
  fi
  if [ -n "$ORV_XVFB_PID" ]; then
    kill "$ORV_XVFB_PID" 2>/dev/null || true
    wait "$ORV_XVFB_PID" 2>/dev/null || true
    ORV_XVFB_PID=""
    # The number is free again and another run may take it: a later stage must not find that
    # run's display under the old name and draw on it.
    unset DISPLAY
  fi
}

# Waits until the windows on the display have drawn, at most $1 seconds: a window is black
# until wine paints it, and a Direct3D window stays black inside its frame until its first
# frame, so a shot taken at a fixed time on a busy machine can show a blank window that the
# program fills later. Drawn: some window is mapped, each mapped window of some size shows
# something other than black inside its frame, and two looks a second apart find the screen
# the same (a few hundred pixels aside: a caret, a level meter). False when the time ran out.
wait_drawn() {
  local until=$((SECONDS + $1)) dir ok id x y w h brightest changed
  dir=$(mktemp -d)
  import -window root "$dir/before.miff" 2>/dev/null
  while :; do
    sleep 1
    import -window root "$dir/now.miff" 2>/dev/null
    ok=0
    for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
      read -r x y w h < <(xwininfo -id "$id" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } /Map State:/ { m = $NF }
        END { if (m == "IsViewable") print x, y, w, h; else print 0, 0, 0, 0 }')
      [ "${w:-0}" -ge 100 ] && [ "${h:-0}" -ge 60 ] || continue
      brightest=$(convert "$dir/now.miff" -crop "$((w - 16))x$((h - 40))+$((x + 8))+$((y + 32))" -format '%[max]' info: 2>/dev/null)
      if [ "$brightest" = 0 ]; then ok=0; break; fi
      ok=1
    done
    if [ "$ok" = 1 ]; then
      # The count may come as 1.2e+05.
      changed=$(compare -metric AE "$dir/before.miff" "$dir/now.miff" null: 2>&1)
      awk -v n="${changed%% *}" 'BEGIN { exit !(n != "" && n + 0 <= 500) }' && { rm -rf "$dir"; return 0; }
    fi
    [ "$SECONDS" -lt "$until" ] || { rm -rf "$dir"; return 1; }
    mv "$dir/now.miff" "$dir/before.miff"
  done
}
