#!/usr/bin/env bash
# A whole update run against curl doing the same check, on the same local
# server in the same run: wall time and FTP commands sent, for a file that is
# not newer than the reference date and for one that is downloaded.
#
#   bench/update_run_bench.sh [BUILD_DIR] [REPLY_DELAY_MS]
#
# The server sleeps REPLY_DELAY_MS before every control reply, so that each
# round trip shows in the wall time. Needs root (port 21 on 127.0.0.9).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
delay=${2:-20}
addr=127.0.0.9
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/root" "$work/run"
head -c 65536 /dev/urandom > "$work/root/_MARCHE.EXE"
touch -d '2020-06-15 12:00:00 UTC' "$work/root/_MARCHE.EXE"

/usr/bin/python3 tests/ftpd.py --host $addr --port 21 --root "$work/root" --user bench --password bench \
  --ready-file "$work/ready" --log "$work/commands" --reply-delay-ms "$delay" &
server=$!
for _ in $(seq 100); do [ -f "$work/ready" ] && break; sleep 0.05; done

now_ms() { date +%s%3N; }
# Runs a command, prints "ms commands" for it.
measure() {
  : > "$work/commands"
  local t0 t1
  t0=$(now_ms)
  "$@" > /dev/null 2>&1 || true
  t1=$(now_ms)
  echo "$((t1 - t0)) $(grep -vc '^$' "$work/commands")"
  cp "$work/commands" "$work/last-commands"
}

printf '%-34s %10s %10s\n' "case (reply delay ${delay} ms)" "wall ms" "commands"
for case in not-newer download; do
  if [ $case = not-newer ]; then ref=16/06/2020; since="16 Jun 2020 00:00:00"; else ref=14/06/2020; since="14 Jun 2020 00:00:00"; fi
  rm -f "$work/run/_MARCHE.EXE" "$work/run/log.txt"
  r=$(cd "$work/run" && measure env -u DISPLAY "$build/Fendorin" $addr bench bench / "$work/run/" $ref /w:0 /quiet)
  printf '%-34s %10s %10s\n' "Fendorin, $case" $r
  [ -n "${VERBOSE:-}" ] && sed 's/^/    /' "$work/last-commands"
  rm -f "$work/run/_MARCHE.EXE"
  r=$(measure curl -s -P - -z "$since" -o "$work/run/_MARCHE.EXE" ftp://bench:bench@$addr/_MARCHE.EXE)
  printf '%-34s %10s %10s\n' "curl -z, $case" $r
  [ -n "${VERBOSE:-}" ] && sed 's/^/    /' "$work/last-commands"
done
