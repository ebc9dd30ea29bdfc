# shellcheck shell=bash
# Wine for the Windows build's tests, with everything kept inside one build
# folder. Sourced, never run:
#
#   . scripts/wine-env.sh BUILD_DIR   sets the environment below
#   wine_prepare                      locales, prefix and fonts of BUILD_DIR (the
#                                     first time about 15 s, then a few
#                                     milliseconds)
#   wine_session_start                an Xvfb display when DISPLAY is unset
#                                     (wine_display_start), and a wineserver that
#                                     stays up between programs (wine_server_start)
#   wine ... X.exe ...                runs as usual, now in well under a second
#   wine_session_stop                 stops what wine_session_start started
#
# The environment:
#   WINEPREFIX        BUILD_DIR/wineprefix, never ~/.wine
#   WINEDLLOVERRIDES  mscoree and mshtml disabled, so that creating a prefix
#                     never asks for (or waits on) the Mono and Gecko installers;
#                     winedbg disabled, so that a crashing program ends at once
#                     (with the debugger it hangs until killed)
#   WINEDEBUG         -all: no fixme lines on standard error, and none of the
#                     Debian wrapper's "wine32 is missing" hint
#   LOCPATH           BUILD_DIR/locale, where it_IT, en_US and de_DE UTF-8 are
#                     generated: Wine takes its user language from LANG/LC_*
#                     only when glibc has that locale
# Wine needs an X display even for a hidden window: without one a window is
# created but a message posted to it is never delivered.

if [ $# -lt 1 ] || [ -z "$1" ]; then
  echo "usage: . scripts/wine-env.sh BUILD_DIR" >&2
  return 2
fi
FENDORIN_WINE_BUILD=$(cd "$1" && pwd) || return 1
export FENDORIN_WINE_BUILD
export WINEPREFIX="$FENDORIN_WINE_BUILD/wineprefix"
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEDEBUG=-all
export LOCPATH="$FENDORIN_WINE_BUILD/locale"
FENDORIN_WINE_LOCALES="it_IT de_DE en_US"
# Where wine_session_start keeps the process ids it must stop.
FENDORIN_WINE_SESSION="$FENDORIN_WINE_BUILD/wine-session"

# Generates the UTF-8 locales that the language tests set through LANG.
wine_locales() {
  local l
  mkdir -p "$LOCPATH"
  for l in $FENDORIN_WINE_LOCALES; do
    [ -f "$LOCPATH/$l.UTF-8/LC_CTYPE" ] && continue
    # localedef exits 1 for mere warnings; the file it leaves is what counts.
    localedef -i "$l" -f UTF-8 "$LOCPATH/$l.UTF-8" 2>/dev/null || true
    [ -f "$LOCPATH/$l.UTF-8/LC_CTYPE" ] || { echo "wine-env: localedef $l failed" >&2; return 1; }
  done
}

# Creates the prefix once. A lock keeps two test processes that start at the
# same moment from both running wineboot on the same prefix.
wine_prefix() {
  [ -f "$WINEPREFIX/.fendorin-ready" ] && return 0
  (
    flock 9
    [ -f "$WINEPREFIX/.fendorin-ready" ] && exit 0
    rm -rf "$WINEPREFIX"
    # A 64-bit prefix where Debian's 64-bit loader is installed (it runs only
    # 64-bit programs without wine32), else a 32-bit one (the i386 chroot).
    arch=win32
    [ -x /usr/lib/wine/wine64 ] && arch=win64
    WINEARCH=$arch wineboot -i >/dev/null 2>&1 || exit 1
    wineserver -w   # wineboot returns before its registry is written out
    touch "$WINEPREFIX/.fendorin-ready"
  ) 9>"$FENDORIN_WINE_BUILD/wineprefix.lock" || { echo "wine-env: wineboot -i failed" >&2; return 1; }
}

# Wine's own fonts (Debian's fonts-wine) in the prefix's Fonts folder, where
# Wine 8 as Debian builds it looks for them: without them "MS Sans Serif"
# (the dialogs' font) becomes DejaVu Sans, and the caption buttons' Marlett
# glyphs show as letters. Cheap once done; also mends a prefix made before
# the package came.
wine_fonts() {
  local from=/usr/share/wine/fonts to="$WINEPREFIX/drive_c/windows/Fonts"
  [ -d "$from" ] && [ -d "$to" ] || return 0
  [ -f "$to/marlett.ttf" ] && return 0
  cp "$from"/* "$to"/
}

wine_prepare() {
  wine_locales && wine_prefix && wine_fonts
}

# An Xvfb display for the programs started from this shell, when it has none.
wine_display_start() {
  [ -n "${DISPLAY:-}" ] && return 0
  local f="$FENDORIN_WINE_SESSION/display" n
  mkdir -p "$FENDORIN_WINE_SESSION"
  rm -f "$f"
  # -displayfd: Xvfb picks a free display number and writes it once it listens.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$f" >/dev/null 2>&1 &
  echo $! >"$FENDORIN_WINE_SESSION/xvfb.pid"
  for _ in $(seq 100); do [ -s "$f" ] && break; sleep 0.05; done
  [ -s "$f" ] || { echo "wine-env: Xvfb did not start" >&2; return 1; }
  n=$(head -n1 "$f")
  export DISPLAY=":$n"
}

wine_display_stop() {
  [ -f "$FENDORIN_WINE_SESSION/xvfb.pid" ] || return 0
  kill "$(cat "$FENDORIN_WINE_SESSION/xvfb.pid")" 2>/dev/null || true
  rm -f "$FENDORIN_WINE_SESSION/xvfb.pid"
  unset DISPLAY
}

# A wineserver that stays up after the last program ends. It and the prefix's
# service processes, which the first program starts, would keep that program's
# output pipe open until the server is stopped (a "| tee", or ctest reading a
# test's output, would wait for them): they start here with /dev/null instead.
wine_server_start() {
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

wine_session_start() {
  wine_display_start && wine_server_start
}

wine_session_stop() {
  wineserver -k 2>/dev/null || true   # ends the prefix's programs and the server
  wineserver -w 2>/dev/null || true
  wine_display_stop
}
