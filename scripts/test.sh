#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds with warnings as
# errors, runs every test normally and under AddressSanitizer with
# UndefinedBehaviorSanitizer, runs each fuzz target for a short bounded time,
# runs the browser checks of the report page, and cross-builds the Windows
# program and its tests and runs them under wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

scripts/setup.sh

echo "== build (warnings as errors)"
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLOWMERE_WERROR=ON
echo "== tests"
ctest --test-dir build/release --output-on-failure -j"$jobs"

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer)"
scripts/build.sh build/asan -DCMAKE_BUILD_TYPE=Debug -DTALLOWMERE_WERROR=ON -DTALLOWMERE_SANITIZE=ON \
  -DTALLOWMERE_BENCH=OFF
echo "== tests under sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j"$jobs"

echo "== fuzz targets (bounded runs)"
# clang is used only for libFuzzer, so only the fuzz targets are built with it.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTALLOWMERE_FUZZ=ON -DTALLOWMERE_TESTS=OFF -DTALLOWMERE_BENCH=OFF >/dev/null
fuzz_targets=()
for src in fuzz/*.cpp; do
  name=${src##*/}
  fuzz_targets+=("fuzz_${name%.cpp}")
done
cmake --build build/fuzz --target "${fuzz_targets[@]}"
for target in build/fuzz/fuzz/fuzz_*; do
  name=${target##*/fuzz_}
  work=$(mktemp -d)
  cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  dict=()
  [[ -f "fuzz/$name.dict" ]] && dict=(-dict="fuzz/$name.dict")
  echo "-- $name"
  "$target" -max_total_time="${FUZZ_SECONDS:-15}" -timeout=10 -rss_limit_mb=2048 "${dict[@]}" "$work" 2>"$work.log" ||
    { tail -50 "$work.log"; exit 1; }
  tail -1 "$work.log"
  rm -rf "$work" "$work.log"
done

if [[ -x tests/browser/run.sh ]]; then
  echo "== browser checks"
  tests/browser/run.sh build/release
fi

echo "== Windows build and its tests under wine"
# The cross-built libraries are cached outside the repository (see the
# script), so only the first run on a machine builds them.
LINUX_BUILD=build/release scripts/windows.sh --test
echo "all checks passed"
