# shellcheck shell=bash
# Sourced by the tools that run Windows programs: start_wine_session NAME
# starts a wine session in the Windows build's own prefix
# (build/windows-x86/wine), which ends when the sourcing tool exits.
start_wine_session() {
  export WINEPREFIX="$DIRBRIDGE_ROOT/build/windows-x86/wine" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko: nothing here needs them
  mkdir -p "$WINEPREFIX"
  # The wine server and wine's own services, started here and detached from any
  # output: started by a test instead, they outlive it and CTest waits on them.
  wineserver -k 2>/dev/null || true  # one left by an interrupted run
  wineserver -p </dev/null >/dev/null 2>&1
  trap 'wineserver -k || true' EXIT
  wineboot -i </dev/null >/dev/null 2>&1
  # Wine without wine32 runs a 32-bit program as exit 0 printing nothing.
  if [[ "$(wine cmd /c echo 32-bit 2>/dev/null | tr -d '\r')" != 32-bit ]]; then
    echo "$1: wine runs no 32-bit program (is wine32:i386 installed?)" >&2
    exit 1
  fi
}
