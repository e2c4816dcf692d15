#!/usr/bin/env bash
# Renders the sample report with the render test binary of BUILD_DIR and
# checks it in headless Chromium. Needs node/npm and /usr/bin/chromium
# (Debian package "chromium").
#   tests/browser/run.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run.sh BUILD_DIR [OUT_DIR]}" && pwd)"
out="${2:-$build/report-check}"
mkdir -p "$out"
if [ ! -d "$here/node_modules/playwright-core" ] || [ ! -d "$here/node_modules/axe-core" ] || [ ! -d "$here/node_modules/pdfjs-dist" ]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi
# A rendered sample with many findings and hostile texts...
TM_SAMPLE_REPORT="$out/report.html" "$build/tests/test_render" --gtest_filter=SamplePage.* --gtest_brief=1
node "$here/check_report.mjs" "$out/report.html" "$out"

# ...and the report of a whole run: the main example with its Git clone.
root="$(cd "$here/../.." && pwd)"
rm -rf "$out/example-repo" "$out/example"
"$root/examples/make-repo.sh" "$out/example-repo" >/dev/null
"$build/tallowmere" report --extract "$root/examples/extract.csv" --config "$root/examples/tallowmere.yaml" \
  --repo "$out/example-repo" --out "$out/example"
node "$here/check_report.mjs" "$out/example/report.html" "$out/example-shots"
