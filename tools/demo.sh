#!/bin/bash
# Two update runs against a local FTP server, as the game would start them:
#   1. the server's _MARCHE.EXE is newer than the reference date: downloaded;
#   2. the reference date is tomorrow: not downloaded ("file già scaricato").
# Each run shows its line in log.txt and the completion message hostwnd got.
#
#   tools/demo.sh            (BUILD_DIR=... to use another build folder)
#
# Its work stays for looking at afterwards, in BUILD_DIR/demo (or
# FENDORIN_DEMO_DIR): the served file, the game folder with the downloaded
# copy and log.txt, the server's output. The next demo starts it afresh.
#
# The program always connects to port 21, so the server needs it: as root the
# demo takes a loopback address of its own (127.0.0.2 and up); as anyone else
# it runs, server and program alike, in a private network namespace.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(realpath -m "${BUILD_DIR:-$ROOT/build}")
PYTHON=/usr/bin/python3  # the system's, which has pyftpdlib

say() { printf '\n== %s\n' "$*"; }
die() { printf 'demo: %s\n' "$*" >&2; exit 1; }

if [[ ! -x $BUILD/Fendorin || ! -x $BUILD/hostwnd ]]; then
  say "Building Fendorin and hostwnd in $BUILD"
  if [[ ! -f $BUILD/CMakeCache.txt ]]; then
    if command -v ninja >/dev/null; then
      cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    else
      cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
  fi
  cmake --build "$BUILD" -j2 --target Fendorin hostwnd
fi

if [[ $(id -u) -ne 0 && -z ${FENDORIN_DEMO_NETNS:-} ]]; then
  # Port 21 without privileges: become root of a user namespace with a
  # network of its own, where only loopback exists.
  command -v unshare >/dev/null || die "needs root, or unshare (util-linux) for a private network"
  echo "not root: the FTP server and Fendorin run in a private network (unshare -rn), where port 21 is free to take"
  export FENDORIN_DEMO_NETNS=1
  exec unshare -rn "$BASH" "${BASH_SOURCE[0]}" "$@"
fi
if [[ -n ${FENDORIN_DEMO_NETNS:-} ]]; then
  ip link set lo up || die "cannot bring up loopback in the private network"
fi

WORK=$(realpath -m "${FENDORIN_DEMO_DIR:-$BUILD/demo}")
# Only a folder an earlier demo made (it carries the mark) is ever removed.
MARK=.fendorin-demo
if [[ -e $WORK ]]; then
  [[ -f $WORK/$MARK ]] || die "$WORK exists and is not a demo folder; move it away or set FENDORIN_DEMO_DIR"
  rm -rf "$WORK" || die "cannot remove the earlier demo's folder $WORK"
fi
mkdir -p "$WORK"
touch "$WORK/$MARK"
echo "the demo's files go to $WORK, and stay there"
SERVER_PID=
stop_server() {
  if [[ -n $SERVER_PID ]]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM HUP

SERVED=$WORK/ftp
GAME=$WORK/game
mkdir -p "$SERVED" "$GAME"
# A window folder of the demo's own, whoever else runs hosts on this machine.
export XDG_RUNTIME_DIR=$WORK/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf 'MZ\x90\x00 _MARCHE.EXE sample build %s\n' "$(date +%F)" >"$SERVED/_MARCHE.EXE"
touch "$SERVED/_MARCHE.EXE"  # last written now: later than 15/07/1998

if [[ -n ${DISPLAY:-} ]] && { ! command -v xdpyinfo >/dev/null || xdpyinfo >/dev/null 2>&1; }; then
  # A slow server keeps each status of the progress window up long enough to read.
  DELAY_MS=${FENDORIN_DEMO_REPLY_DELAY_MS:-250}
  WINDOWS="the progress window shows on display $DISPLAY (the server waits ${DELAY_MS} ms before each reply, so that each status can be read)"
else
  WINDOWS="no display: the progress window's status lines (and any message box) are printed on the console"
  # A display over TCP (ssh -X) cannot be reached from the private network.
  [[ -z ${DISPLAY:-} ]] || WINDOWS="display $DISPLAY cannot be reached; ${WINDOWS#no display: }"
  unset DISPLAY
  DELAY_MS=${FENDORIN_DEMO_REPLY_DELAY_MS:-0}
fi

say "Starting the FTP server (account demo/demo) serving $SERVED"
HOST=
for n in $(seq 2 254); do
  rm -f "$WORK/ready"
  "$PYTHON" "$ROOT/tests/ftpd.py" --host "127.0.0.$n" --port 21 --root "$SERVED" \
    --user demo --password demo --reply-delay-ms "$DELAY_MS" --ready-file "$WORK/ready" 2>"$WORK/ftpd.err" &
  SERVER_PID=$!
  for _ in $(seq 100); do
    [[ -f $WORK/ready ]] && break
    kill -0 "$SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -f $WORK/ready ]]; then
    HOST=127.0.0.$n
    break
  fi
  wait "$SERVER_PID" 2>/dev/null || true
  SERVER_PID=
  grep -q "Address already in use" "$WORK/ftpd.err" || { cat "$WORK/ftpd.err" >&2; die "the FTP server did not start"; }
done
[[ -n $HOST ]] || die "no loopback address with a free port 21"
echo "listening on $HOST:21; it serves _MARCHE.EXE, last written now"
echo "$WINDOWS"

# One run as the game starts it; prints hostwnd's report and the new log line.
run() {
  local ref_date=$1 expected=$2 title=$3
  say "$title"
  echo "hostwnd (the game's stand-in) starts, with its window's handle for HHHH:"
  echo "  Fendorin $HOST demo demo / $GAME/ $ref_date /w:HHHH /quiet"
  [[ -n ${DISPLAY:-} ]] || echo "-- the progress window, on the console:"
  local report
  report=$(cd "$GAME" && "$BUILD/hostwnd" --timeout 120 -- \
    "$BUILD/Fendorin" "$HOST" demo demo / "$GAME/" "$ref_date" "/w:%HWND%" /quiet) || true
  echo "-- what hostwnd's window received:"
  printf '%s\n' "$report"
  echo "-- last line of $GAME/log.txt:"
  if [[ -f $GAME/log.txt ]]; then
    tail -n 1 "$GAME/log.txt" | iconv -f CP1252 -t UTF-8 | tr -d '\r'
  else
    echo "(no log.txt)"
  fi
  grep -qF "$expected" <<<"$report" || die "expected the message: $expected"
}

run 15/07/1998 "wParam=1 (downloaded)" \
  "Run 1: reference date 15/07/1998, the server's copy is newer: it is downloaded"
cmp -s "$SERVED/_MARCHE.EXE" "$GAME/_MARCHE.EXE" || die "the downloaded file differs from the served one"
echo "-- $GAME/_MARCHE.EXE is the server's copy ($(stat -c %s "$GAME/_MARCHE.EXE") bytes)"

run "$(date -d tomorrow +%d/%m/%Y)" "wParam=0 (not downloaded)" \
  "Run 2: reference date tomorrow, the server's copy is not newer: not downloaded"
grep -q "NON scaricato (file gi" <(tail -n 1 "$GAME/log.txt") || die "expected the 'already downloaded' line"

say "Done: one download (\"Scaricato\"), then 'already downloaded' (\"NON scaricato (file già scaricato)\")."
echo "What the demo left in $WORK:"
echo "  ftp/_MARCHE.EXE    the file the server offered"
echo "  game/_MARCHE.EXE   the copy Fendorin downloaded"
echo "  game/log.txt       the two log lines (code page 1252, CR LF)"
echo "  ftpd.err           the server's own output"
