#!/usr/bin/env bash
# The set-up's apt-get (apt_get_waiting in scripts/setup.sh) beside another install: real
# apt-get and dpkg in a scratch apt and dpkg folder that APT_CONFIG names, so the machine's own
# locks are never taken. A dpkg that holds dpkg's lock and an apt-get update that holds the
# package lists' are waited for, saying which lock and who holds it; past the bound the set-up
# gives up with apt's own error.
#   package-lock.sh <source dir> <scratch folder>
set -uo pipefail
src=$1 work=$2
# Through sudo apt-get would not see APT_CONFIG, and would take the machine's own locks.
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root"; exit 77; }
rm -rf "$work" && mkdir -p "$work"/{etc/apt.conf.d,etc/sources.list.d,etc/preferences.d,dpkg/updates,dpkg/info} \
  "$work"/{state/lists/partial,cache/archives/partial,log} || exit 1
: >"$work/dpkg/status"; : >"$work/etc/sources.list"
cat >"$work/apt.conf" <<CONF
Dir::Etc "$work/etc";
Dir::State "$work/state";
Dir::State::status "$work/dpkg/status";
Dir::Cache "$work/cache";
Dir::Log "$work/log";
CONF
export APT_CONFIG=$work/apt.conf
# Nothing goes further unless every lock apt takes lies in the scratch folder.
eval "$(apt-config shell status Dir::State::status/f lists Dir::State::Lists/d archives Dir::Cache::Archives/d)"
for d in "$status" "$lists" "$archives"; do
  case $d in "$work"/*) ;; *) echo "apt still uses $d, outside $work"; exit 1 ;; esac
done
source "$src/scripts/setup.sh"

holder="" feeder=""
# Starts another install that holds a lock for $2 seconds and returns once it holds it: "dpkg"
# (dpkg's lock and its front end's, as an install does; it ends when its input does) or
# "update" (the package lists').
hold() {
  local what=$1 seconds=$2 file
  case $what in
    dpkg) file=$work/dpkg/lock-frontend
          rm -f "$work/feed"; mkfifo "$work/feed"
          sleep "$seconds" >"$work/feed" &
          feeder=$!
          dpkg --admindir="$work/dpkg" --set-selections <"$work/feed" & ;;
    update) file=$lists/lock feeder=""
            LC_ALL=C apt-get update -qq -o "APT::Update::Pre-Invoke::=sleep $seconds" & ;;
  esac
  holder=$!
  for _ in $(seq 300); do
    [ -e "$file" ] && grep -q ":$(stat -c %i "$file") " /proc/locks && return 0
    sleep 0.1
  done
  echo "the $what stand-in did not take $file"; exit 1
}

wrong=()
# The paths as they stand in the expected texts, which are regular expressions.
literal() { sed 's/[][\.*^$+?(){}]/\\&/g' <<<"$1"; }
w=$(literal "$work") l=$(literal "$lists")
# what, holder, seconds held, bound, apt-get command, exit code expected, text expected
cases=(
  "install beside dpkg|dpkg|5|60|install -y -qq|0|waiting for the package lock $w/dpkg/lock-frontend, held by process [0-9]+ \(dpkg\), for apt-get install \(at most 60 s\)"
  "update beside another update|update|5|60|update -qq|0|waiting for the package lock ${l}lock, held by process [0-9]+ \(apt-get\), for apt-get update \(at most 60 s\)"
  "install past its bound|dpkg|30|1|install -y -qq|100|waiting for the package lock $w/dpkg/lock-frontend, held by process [0-9]+ \(dpkg\).*gave up waiting for the package lock after 1 s.*E: Could not get lock $w/dpkg/lock-frontend"
)
for c in "${cases[@]}"; do
  IFS='|' read -r what by seconds bound args want said <<<"$c"
  hold "$by" "$seconds"
  t0=$SECONDS
  # What the set-up shows: it drops apt-get's output.
  # shellcheck disable=SC2086
  out=$(ORV_PACKAGE_LOCK_WAIT=$bound apt_get_waiting $args 2>&1 >/dev/null)
  rc=$? took=$((SECONDS - t0))
  holding=0; kill -0 "$holder" 2>/dev/null && holding=1
  [ "$rc" -eq "$want" ] || wrong+=("$what: apt-get ended with $rc, not $want")
  grep -qE "$said" <<<"$(tr '\n' ' ' <<<"$out")" || wrong+=("$what: not said: $said")
  [ "$want" -eq 0 ] || [ "$holding" -eq 1 ] || wrong+=("$what: the set-up waited past its bound ($took s)")
  echo "$what: exit code $rc after $took s:"; sed 's/^/  /' <<<"$out"
  [ -z "$feeder" ] || kill "$feeder" 2>/dev/null
  wait "$holder"
done
if ((${#wrong[@]})); then
  printf 'WRONG: %s\n' "${wrong[@]}"
  exit 1
fi
