#!/usr/bin/env bash
# The whole update under Wine: Fendorin.exe against bench/wininet_update.exe,
# the same update done by WinINet, in the same Wine session against the same
# pyftpdlib server, in one run. Two cases: the file is not newer than the
# reference date (two listings, no download) and it is downloaded (MIB MiB into
# /dev/shm). For each program and case: wall time (from starting it under Wine
# to its end; the median of RUNS), the FTP commands it sent (the server's
# command log) and MB/s; the WinINet program also prints its own timing from
# session to close, shown beside.
#
#   bench/windows_update_bench.sh [WIN_BUILD] [MIB] [RUNS]
#
# WIN_BUILD (default build-win64) from scripts/build-windows.sh. Needs root
# (port 21 on 127.0.0.11) and MIB * 2 MiB free in /dev/shm. Never run by the
# tests. VERBOSE=1 also prints each program's commands.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-win64}" && pwd)
mib=${2:-256}
runs=${3:-3}
addr=127.0.0.11
for exe in Fendorin.exe bench/wininet_update.exe; do
  [ -f "$build/$exe" ] || { echo "windows_update_bench: $build/$exe is missing (scripts/build-windows.sh)" >&2; exit 2; }
done

. scripts/wine-env.sh "$build"
wine_prepare
work=$(mktemp -d /dev/shm/fendorin-bench.XXXXXX)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wine_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
wine_session_start

# The served tree: the remote path "pub" lists one file; _MARCHE.EXE, dated
# 15/06/2020 12:00 UTC, sits in the login directory.
mkdir -p "$work/root/pub" "$work/run"
echo readme > "$work/root/pub/README"
head -c $((mib * 1024 * 1024)) /dev/urandom > "$work/root/_MARCHE.EXE"
touch -d '2020-06-15 12:00:00 UTC' "$work/root/_MARCHE.EXE"
/usr/bin/python3 tests/ftpd.py --host $addr --port 21 --root "$work/root" --user bench --password bench \
  --ready-file "$work/ready" --log "$work/commands" >"$work/server.err" 2>&1 &
server=$!
for _ in $(seq 200); do [ -f "$work/ready" ] && break; sleep 0.05; done
[ -f "$work/ready" ] || { echo "windows_update_bench: the server did not start: $(cat "$work/server.err")" >&2; exit 1; }

zpath() { echo "Z:${1//\//\\}"; }
local_dir=$(zpath "$work/run/")
local_file=$(zpath "$work/run/_MARCHE.EXE")
now_ms() { date +%s%3N; }

# measure NAME CASE COMMAND...: runs COMMAND `runs` times in $work/run and
# prints one row: wall time (median), commands of the last run, MB/s and what
# the program itself said on its last line (the peer's own figure).
measure() {
  local name=$1 case=$2 t0 t1 i said=""
  shift 2
  local times=()
  for i in $(seq "$runs"); do
    rm -f "$work/run/_MARCHE.EXE" "$work/run/log.txt"
    : >"$work/commands"
    t0=$(now_ms)
    (cd "$work/run" && TZ=UTC "$@") >"$work/out" 2>"$work/err" || {
      echo "windows_update_bench: $name failed: $(cat "$work/err" "$work/out")" >&2
      exit 1
    }
    t1=$(now_ms)
    times+=($((t1 - t0)))
    if [ "$case" = download ] && ! cmp -s "$work/root/_MARCHE.EXE" "$work/run/_MARCHE.EXE"; then
      echo "windows_update_bench: $name did not download the whole file" >&2
      exit 1
    fi
    if [ "$case" = no-download ] && [ -e "$work/run/_MARCHE.EXE" ]; then
      echo "windows_update_bench: $name downloaded a file that is not newer" >&2
      exit 1
    fi
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  local commands
  commands=$(grep -vc '^$' "$work/commands" || true)
  local rate=-
  [ "$case" = download ] && rate=$(awk -v b=$((mib * 1024 * 1024)) -v ms="$median" 'BEGIN { printf "%.0f", b / 1e6 / (ms / 1000) }')
  said=$(tr -d '\r' <"$work/out" | tail -n1)
  printf '%-28s %-12s %9s %9s %8s   %s\n' "$name" "$case" "$median" "$commands" "$rate" "$said"
  if [ -n "${VERBOSE:-}" ]; then sed 's/^/    /' "$work/commands"; fi
}

fendorin=$(zpath "$build/Fendorin.exe")
wininet=$(zpath "$build/bench/wininet_update.exe")
echo "Wine $(wine --version), $mib MiB, median of $runs runs, server pyftpdlib on $addr:21"
printf '%-28s %-12s %9s %9s %8s   %s\n' program case "wall ms" commands "MB/s" "the program's own figure"
for case in no-download download; do
  if [ $case = no-download ]; then ref=16/06/2020; peer=(--no-download); else ref=14/06/2020; peer=(); fi
  measure "Fendorin.exe" $case wine "$fendorin" $addr bench bench pub "$local_dir" $ref /w:0 /quiet
  measure "wininet_update.exe" $case wine "$wininet" "${peer[@]}" $addr bench bench pub "$local_file"
done
