#!/usr/bin/env bash
# Builds everything and runs every test:
#   host build under ASan/UBSan, 64-bit Windows build under wine, 32-bit Windows build under
#   32-bit wine (emulated where the machine cannot run 32-bit code),
#   libFuzzer targets run for a bounded time (FUZZ_SECONDS each, default 30).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh || exit 1
source scripts/wine-env.sh
source scripts/wine32-env.sh
trap stop_wine_env EXIT

jobs=$(nproc)
status=0
passed=0
failed=0
failures=()  # what failed, named in the last line
fail() { echo "FAILED: $*"; status=1; failures+=("$*"); }
stage() { echo "== $* [${SECONDS} s since start]"; }

count_ctest() {  # adds ctest's "N% tests passed, F tests failed out of T" to the totals
  local line t f
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1)
  [ -n "$line" ] || return 0
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((passed + t - f)); failed=$((failed + f))
}

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DORV_WERROR=ON "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
}

mkdir -p build
wine32_begin "$root/build/win32"

stage "host build (ASan/UBSan)"
if configure build/host -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON && cmake --build build/host -j"$jobs"; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/host -j"$jobs" --output-on-failure 2>&1 | tee build/host.ctest.log
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "host tests"
  count_ctest build/host.ctest.log
else
  fail "host build"
fi

stage "x86_64 Windows build, tests under wine"
if configure build/win64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
   && cmake --build build/win64 -j"$jobs"; then
  wine_prefix "$root/build/win64"
  start_display
  keep_wine_alive "$root/build/win64"
  # A test that fails is run once more, and one that then passes is named below: a second
  # try tells a failing test from one that another program disturbed.
  ORV_BUILD_DIR="$root/build/win64" ctest --test-dir build/win64 -j"$jobs" --output-on-failure \
    --repeat until-pass:2 2>&1 | tee build/win64.ctest.log
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "wine tests"
  count_ctest build/win64.ctest.log
  # A test that failed once and then passed is flaky or wine failed to start it: name it.
  retried=$(grep -E 'Test +#[0-9]+: ' build/win64.ctest.log \
    | sed -E 's/.*Test +#[0-9]+: ([^ ]+) \.*[ .]*(\*+)?([A-Za-z ]+).*/\1 \3/' \
    | awk '$2 != "Passed" { bad[$1] = 1 } $2 == "Passed" && bad[$1] { print $1 }' | sort -u)
  if [ -n "$retried" ]; then
    echo "passed only on the second try:"; sed 's/^/  /' <<<"$retried"
  fi
  stop_wine_env
else
  fail "win64 build"
fi

stage "i686 Windows build, tests under 32-bit wine"
if configure build/win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
   && cmake --build build/win32 -j"$jobs"; then
  wine32_tests "$root/build/win32" || fail "i686 tests"
  stop_wine_env
else
  fail "i686 build"
fi

stage "fuzz targets (${FUZZ_SECONDS:=30} s each)"
# Every sanitizer report is a finding: UBSan stops at its first one as ASan does.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# What a sanitizer prints when it reports; libFuzzer's own notes name LeakSanitizer too
# ("If LeakSanitizer is enabled ..." once it stops checking each run for leaks).
report='runtime error:|ERROR: [A-Za-z]*Sanitizer|SUMMARY: [A-Za-z]*Sanitizer'
if configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON \
     -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ && cmake --build build/fuzz -j"$jobs"; then
  # First, that a report fails a run: a target with deliberate faults, on the inputs that trip them.
  for fault in "shift:runtime error: shift exponent" "read:AddressSanitizer: heap-buffer-overflow"; do
    input="build/fuzz/check-${fault%%:*}"; printf '%s' "${fault%%:*}" >"$input"
    if build/fuzz/bin/sanitizer_check "$input" >"$input.log" 2>&1 || ! grep -q "${fault#*:}" "$input.log" \
       || ! grep -qE "$report" "$input.log"; then
      tail -20 "$input.log"; fail "a sanitizer report (${fault#*:}) did not fail the fuzz run"
    else
      echo "sanitizer check: \"${fault#*:}\" fails a fuzz run"
    fi
  done
  [ -s build/fuzz/fuzzers.txt ] || fail "no list of fuzz targets (build/fuzz/fuzzers.txt)"
  # The targets run side by side, as many at once as there are cores (each uses one); their
  # results are told in the list's order.
  fuzz_one() {
    local fz=$1 corpus="build/fuzz/corpus/$1"
    mkdir -p "$corpus"
    [ -x "build/fuzz/bin/$fz-seeds" ] && "build/fuzz/bin/$fz-seeds" "$corpus" >/dev/null
    "build/fuzz/bin/$fz" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="build/fuzz/$fz-" "$corpus" >"build/fuzz/$fz.log" 2>&1
    echo $? >"build/fuzz/$fz.rc"
  }
  mapfile -t fuzzers < <(grep -v '^$' build/fuzz/fuzzers.txt 2>/dev/null)
  running=()
  for fz in "${fuzzers[@]}"; do
    rm -f "build/fuzz/$fz.rc"
    while [ "${#running[@]}" -ge "$jobs" ]; do
      wait -n "${running[@]}" 2>/dev/null
      alive=()
      for p in "${running[@]}"; do kill -0 "$p" 2>/dev/null && alive+=("$p"); done
      running=("${alive[@]}")
    done
    fuzz_one "$fz" &
    running+=($!)
  done
  wait "${running[@]}" 2>/dev/null
  for fz in "${fuzzers[@]}"; do
    if [ "$(cat "build/fuzz/$fz.rc" 2>/dev/null)" = 0 ] && ! grep -qE "$report" "build/fuzz/$fz.log"; then
      echo "fuzz $fz: no finding ($(grep -Eo 'Done [0-9]+ runs' "build/fuzz/$fz.log" | tail -1))"
      passed=$((passed + 1))
    else
      tail -40 "build/fuzz/$fz.log"; fail "fuzz $fz"; failed=$((failed + 1))
    fi
  done
else
  fail "fuzz build"
fi

echo
echo "done in ${SECONDS} s"
if ((${#failures[@]})); then
  # A stage that could not run has no tests counted: the line names it.
  echo "all: $passed passed, $failed failed; FAILED: $(IFS=,; echo "${failures[*]}" | sed 's/,/, /g')"
else
  echo "all: $passed passed, $failed failed"
fi
exit $status
