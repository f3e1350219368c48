#!/usr/bin/env bash
# The test listing (cmake/OrvTestList.cmake) and the failure line, on the stand-in programs of
# listing/CMakeLists.txt: a program that fails or hangs when listed fails as
# "<program>.listing" with the reason, said at the start, while every other program's tests
# run; a failed test, or one whose output holds wine's line for a crash, fails its run though
# its program exits 0, listed one test a process or run whole. ctest tries a failed test twice,
# as the test command has it: each test runs once when it passes and exactly twice when it
# fails (the stand-in counts its runs).
#   listing.sh <source dir> <gtest stand-in> <scratch folder> <cmake generator>
set -uo pipefail
src=$1 standin=$2 work=$3 generator=$4
rm -rf "$work" && mkdir -p "$work/programs" || exit 1
printf '#!/bin/sh\necho "no list: this stand-in fails"\nexit 3\n' >"$work/programs/fails_listing"
printf '#!/bin/sh\nexec sleep 60\n' >"$work/programs/hangs_listing"
chmod +x "$work/programs/fails_listing" "$work/programs/hangs_listing"
cmake -S "$src/scripts/checks/listing" -B "$work/build" -G "$generator" -DORV_SOURCE_DIR="$src" \
  -DSTANDIN="$standin" -DPROGRAMS="$work/programs" >"$work/configure.log" 2>&1 \
  || { cat "$work/configure.log"; exit 1; }
log=$work/ctest.log
runs=$work/runs.txt
ORV_LISTING_RUNS=$runs ctest --test-dir "$work/build" -j4 --output-on-failure --repeat until-pass:2 >"$log" 2>&1
rc=$?

wrong=()
[ "$rc" -ne 0 ] || wrong+=("ctest ended with 0 though tests failed")
# Each test and how it ended: every test of the programs that list, the failing deliberate one
# judged by its output, each listing that could not be read as one failed test.
expected="ExitsZero.CrashesAsWineTellsIt Failed output
ExitsZero.FailsDeliberately Failed output
ExitsZero.Passes Passed
Passing.PrintsFAILEDAsText Passed
Passing.PrintsNothing Passed
exits_zero.whole Failed output
fails_listing.listing Failed
hangs_listing.listing Failed
passing.whole Passed"
got=$(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) [ .]*\**([A-Za-z]+)(.*Error regular expression found in output)?.*/\1 \2\3/p' "$log" \
      | sed -E "s/ +Error regular expression found in output$/ output/" | sort)
[ "$got" = "$expected" ] || wrong+=("the tests and their results are not the expected ones:
$(diff <(echo "$expected") <(echo "$got") | sed -n 's/^[<>]/ &/p')")
# Said before any test runs, and again in the failed listing's output with what it printed.
before=$(sed '/ Test +#[0-9]*: /,$d' "$log")
for said in "fails_listing: the test list of $work/programs/fails_listing could not be read, tried twice with 60 s each: it ended with exit code 3; its tests do not run" \
            "hangs_listing: the test list of $work/programs/hangs_listing could not be read, tried twice with 2 s each: Process terminated due to timeout; its tests do not run"; do
  grep -qF "$said" <<<"$before" || wrong+=("not said at the start: $said")
done
grep -qF "no list: this stand-in fails" "$log" || wrong+=("the failed listing's output is not shown")
# How often each test ran, and in which run (its filter): a failure twice, a pass once.
expected_runs="2 ExitsZero.CrashesAsWineTellsIt in ExitsZero.*
2 ExitsZero.CrashesAsWineTellsIt in ExitsZero.CrashesAsWineTellsIt
2 ExitsZero.FailsDeliberately in ExitsZero.*
2 ExitsZero.FailsDeliberately in ExitsZero.FailsDeliberately
2 ExitsZero.Passes in ExitsZero.*
1 ExitsZero.Passes in ExitsZero.Passes
1 Passing.PrintsFAILEDAsText in Passing.*
1 Passing.PrintsFAILEDAsText in Passing.PrintsFAILEDAsText
1 Passing.PrintsNothing in Passing.*
1 Passing.PrintsNothing in Passing.PrintsNothing"
got_runs=$(LC_ALL=C sort "$runs" 2>/dev/null | uniq -c | sed -E 's/^ *//')
[ "$got_runs" = "$expected_runs" ] || wrong+=("the tests did not run as often as expected (runs, test, filter):
$(diff <(echo "$expected_runs") <(echo "$got_runs") | sed -n 's/^[<>]/ &/p')")

if ((${#wrong[@]})); then
  cat "$log"
  printf 'WRONG: %s\n' "${wrong[@]}"
  exit 1
fi
echo "the listing failures and the deliberate failures that exit 0 fail their runs, each tried twice; every other test ran once and passed"
