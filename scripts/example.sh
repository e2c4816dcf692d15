#!/usr/bin/env bash
# Builds tallowmere and writes the report of the main example (examples/:
# one working day of PARISPRD1, correlated with the example Git clone) into a
# new directory under out/, then says which file to open.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/setup.sh
cmake -S . -B build/example -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_BENCH=OFF >/dev/null
cmake --build build/example --target tallowmere

# The clone is rebuilt every time: its commits have fixed dates and authors,
# so it is the same clone on every machine.
repo=build/example-repo
rm -rf "$repo"
examples/make-repo.sh "$repo"

out="out/example-$(date +%Y%m%d-%H%M%S)"
build/example/tallowmere report --extract examples/extract.csv --config examples/tallowmere.yaml \
  --repo "$repo" --out "$out"
echo
echo "Open $root/$out/report.html in a browser."
echo "The two other examples run the same way, without a clone:"
echo "  build/example/tallowmere report --extract examples/clean/extract.csv --config examples/clean/tallowmere.yaml --out out/clean"
echo "  build/example/tallowmere report --extract examples/dst/extract.csv --config examples/tallowmere.yaml --out out/dst"
