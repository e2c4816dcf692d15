#!/usr/bin/env bash
# Builds tallowmere and writes the report of the bundled example into a new
# directory under out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/setup.sh
cmake -S . -B build/example -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_BENCH=OFF >/dev/null
cmake --build build/example --target tallowmere

out="out/example-$(date +%Y%m%d-%H%M%S)"
repo_args=()
if [[ -x examples/make-repo.sh ]]; then
  repo=build/example-repo
  rm -rf "$repo"
  examples/make-repo.sh "$repo"
  repo_args=(--repo "$repo")
fi
build/example/tallowmere report --extract examples/extract.csv --config examples/tallowmere.yaml \
  "${repo_args[@]}" --out "$out"
echo "Open $root/$out/report.html in a browser."
