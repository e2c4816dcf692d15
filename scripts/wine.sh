#!/usr/bin/env bash
# wine.sh PROGRAM.exe [ARGS...]: runs a Windows program of the build under
# wine, quietly, in a wine prefix of its own that is kept between runs (the
# first start of a prefix takes several seconds).
set -euo pipefail
export WINEPREFIX=${TALLOWMERE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tallowmere/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No desktop integration, no Mono or Gecko prompts on the first start.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}
mkdir -p "$(dirname "$WINEPREFIX")"
# One server for a series of runs: it stays 30 seconds after the last program
# ends instead of 3, so the next start need not boot it again.
wineserver -p30 >/dev/null 2>&1 || true
exec wine "$@"
