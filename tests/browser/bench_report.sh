#!/usr/bin/env bash
# Browser benchmark of the report page: for each size, the end-to-end
# benchmark's generated extract (bench/e2e, without a clone) is reported and
# its report.html timed in headless Chromium by bench_report.mjs (time to the
# first screen, to the last row of the largest section, to a text of the last
# section found, and the renderer's peak memory).
#
#   tests/browser/bench_report.sh [EVENTS...]      default: 10000 100000 1000000
#   BEFORE=REV tests/browser/bench_report.sh ...   also times the same page
#                                                  with the style sheet of REV
#   FLOOR=1 tests/browser/bench_report.sh ...      also opens the same page with
#                                                  its sections not displayed
#
# With BEFORE, the two pages differ only in their style element and are timed
# in turn, run by run. FLOOR's page is what opening costs before the sheet
# lays out any section (reading the file, parsing, the first screen of the
# head): no style sheet opens the page faster. RUNS sets the runs per size (default 3, and 1 from
# 1,000,000 events, whose page can take minutes and several GB). Builds
# tallowmere and the generator in Release in build-e2e (or BUILD_DIR); work
# files go to WORK_DIR (default a new temporary directory, removed at exit
# unless KEEP=1). Needs node/npm and /usr/bin/chromium, as run.sh does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD_DIR:-$root/build-e2e}
sizes=("$@")
((${#sizes[@]})) || sizes=(10000 100000 1000000)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWMERE_TESTS=OFF \
  -DTALLOWMERE_WERROR=OFF >/dev/null
nice ninja -C "$build" -j2 tallowmere e2e_gen >/dev/null
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi

work=${WORK_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tm-page-XXXXXX")}
mkdir -p "$work"
[[ ${KEEP:-0} == 1 ]] || trap 'rm -rf "$work"' EXIT
if [[ -n ${BEFORE:-} ]]; then
  git -C "$root" show "$BEFORE:src/render/report.css" >"$work/before.css"
fi

for n in "${sizes[@]}"; do
  dir=$work/$n
  rm -rf "$dir" && mkdir -p "$dir"
  "$build/bench/e2e/e2e_gen" "$n" "$dir" >/dev/null
  rm -f "$dir/history.fi"
  "$build/tallowmere" report --extract "$dir/extract.csv" --config "$dir/config.yaml" --out "$dir/out" >/dev/null
  pages=("after=$dir/out/report.html")
  if [[ -n ${BEFORE:-} ]]; then
    # The style element is the page's first; everything around it is kept.
    page=$dir/out/report.html
    open=$(grep -b -o -m1 '<style>' "$page" | cut -d: -f1)
    close=$(grep -b -o -m1 '</style>' "$page" | cut -d: -f1)
    { head -c "$((open + 7))" "$page"; cat "$work/before.css"; tail -c "+$((close + 1))" "$page"; } >"$dir/before.html"
    pages=("before=$dir/before.html" "${pages[@]}")
  fi
  if [[ ${FLOOR:-0} == 1 ]]; then
    page=$dir/out/report.html
    close=$(grep -b -o -m1 '</style>' "$page" | cut -d: -f1)
    { head -c "$close" "$page"; echo '.sec { display: none !important; }'; tail -c "+$((close + 1))" "$page"; } >"$dir/floor.html"
    pages+=("floor=$dir/floor.html")
  fi
  runs=${RUNS:-$((n >= 1000000 ? 1 : 3))}
  echo "== $n events, report.html $(($(stat -c %s "$dir/out/report.html") / 1000000)) MB, $runs run(s)"
  node "$here/bench_report.mjs" --runs "$runs" "${pages[@]}"
done
