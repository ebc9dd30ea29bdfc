#!/bin/sh
# Checks the manual page: it renders without a single warning, by groff's
# own check (groff -man -ww -z) and by man's where man is installed, and the
# host example it shows is tools/host_example.py as it stands, which a test
# runs against the real program.
#
#   tests/check_man_page.sh SOURCE_DIR
set -u
src=$1
page=$src/docs/Fendorin.1
status=0

warnings=$(groff -man -ww -z "$page" 2>&1) || status=1
if [ -n "$warnings" ]; then
  printf 'groff -man -ww -z:\n%s\n' "$warnings"
  status=1
fi

if command -v man >/dev/null 2>&1; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || status=1
  if [ -n "$warnings" ]; then
    printf 'man --warnings -l:\n%s\n' "$warnings"
    status=1
  fi
else
  echo "man is not installed: only groff's check ran"
fi

# The example as a reader sees it: plain text, its indentation taken off.
shown=$(groff -man -Tascii -P-c -P-b -P-o -P-u -rLL=250n "$page" 2>/dev/null | awk '
  /^ *#!\/usr\/bin\/env python3$/ { inside = 1; match($0, /^ */); indent = RLENGTH }
  inside { print substr($0, indent + 1) }
  inside && /os\.unlink\(path\)$/ { exit }')
if [ "$shown" != "$(cat "$src/tools/host_example.py")" ]; then
  echo "the page's host example differs from tools/host_example.py:"
  printf '%s\n' "$shown" | diff - "$src/tools/host_example.py"
  status=1
fi
exit $status
