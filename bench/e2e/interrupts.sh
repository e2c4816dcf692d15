#!/usr/bin/env bash
# What interrupted runs of the real `tallowmere report` leave behind.
#
#   bench/e2e/interrupts.sh [EVENTS [PER_SIGNAL]]   default: 100000 30
#
# Builds tallowmere and the input generator in Release (in build-e2e, or
# BUILD_DIR), generates an extract of EVENTS events with its configuration,
# times one run to its end, then starts PER_SIGNAL runs for each of SIGINT
# and SIGTERM and sends the signal at moments spread evenly over that length
# (the k-th of n at (k - 1/2)/n of it; SIGINT and SIGTERM take turns). Each
# outcome is counted as one of:
#   nothing   no target, no .tallowmere-* directory, status 128+signal and
#             exactly "error: interrupted" on standard error; or, for a
#             signal that came before the program had set up its handling
#             (counted apart as "early"), nothing on standard error
#   complete  the target holds exactly the four files, each output's SHA-256
#             is the one its manifest.json names, no .tallowmere-* directory,
#             and the run ended normally or (interrupted after publishing)
#             as above
#   other     anything else, listed with what was found
# Work files go to WORK_DIR (default a new temporary directory, removed at
# exit unless KEEP=1). Needs only bash, coreutils (8.31 or later, for env
# --default-signal) and awk.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-e2e}
events=${1:-100000}
per_signal=${2:-30}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWMERE_TESTS=OFF \
  -DTALLOWMERE_WERROR=OFF >/dev/null
nice ninja -C "$build" -j2 tallowmere e2e_gen >/dev/null
bin=$build/tallowmere

work=${WORK_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tm-int-XXXXXX")}
mkdir -p "$work"
[[ ${KEEP:-0} == 1 ]] || trap 'rm -rf "$work"' EXIT
"$build/bench/e2e/e2e_gen" "$events" "$work" >/dev/null
rm -f "$work/history.fi"

now() { date +%s.%N; }

t=$(now)
"$bin" report --extract "$work/extract.csv" --config "$work/config.yaml" --out "$work/timed" >/dev/null
length=$(awk -v a="$t" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
rm -rf "$work/timed"
echo "one run of $events events to its end: $length s"

# classify DIR SIGNAL STATUS: prints nothing, early, complete, or
# other: <what>.
classify() {
  local dir=$1 sig=$2 status=$3 target=$1/out what=()
  local err said=0
  err=$(cat "$dir/err")
  printf 'error: interrupted\n' | cmp -s - "$dir/err" && said=1
  local killed=$((128 + $(kill -l "$sig")))
  if compgen -G "$dir/.tallowmere-*" >/dev/null; then what+=("staging directory left"); fi
  if [[ ! -e $target ]]; then
    [[ $status == "$killed" ]] || what+=("status $status")
    local early=0
    [[ ! -s $dir/err ]] && early=1
    ((said || early)) || what+=("stderr '$err'")
    if ((${#what[@]})); then
      echo "other: ${what[*]}"
    elif ((early)); then
      echo early
    else
      echo nothing
    fi
    return
  fi
  local names
  names=$(ls -A "$target" | tr '\n' ' ')
  [[ $names == "findings.csv manifest.json report.html summary.json " ]] || what+=("target holds $names")
  local f sum
  for f in findings.csv report.html summary.json; do
    sum=$(sha256sum "$target/$f" | cut -d' ' -f1)
    grep -q "\"$f\": \"$sum\"" "$target/manifest.json" 2>/dev/null || what+=("$f does not match the manifest")
  done
  local ended=0
  [[ $status == 0 && ! -s $dir/err ]] && ended=1
  [[ $status == "$killed" ]] && ((said)) && ended=1
  ((ended)) || what+=("published, but status $status and stderr '$err'")
  ((${#what[@]})) && echo "other: ${what[*]}" || echo complete
}

declare -A count=()
total=$((2 * per_signal))
for ((k = 0; k < total; k++)); do
  sig=INT
  ((k % 2)) && sig=TERM
  delay=$(awk -v l="$length" -v k="$k" -v n="$total" 'BEGIN { printf "%.3f", l * (k + 0.5) / n }')
  dir=$work/run$k
  mkdir -p "$dir"
  # A script's background jobs start with SIGINT ignored, which the program
  # would keep; env gives it the default action back.
  env --default-signal=INT "$bin" report --extract "$work/extract.csv" --config "$work/config.yaml" \
    --out "$dir/out" >/dev/null 2>"$dir/err" &
  pid=$!
  sleep "$delay"
  kill -s "$sig" "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  outcome=$(classify "$dir" "$sig" "$status")
  key="$sig ${outcome%%:*}"
  count[$key]=$((${count[$key]:-0} + 1))
  [[ $outcome == other* ]] && echo "run $k, SIG$sig after $delay s: $outcome"
  rm -rf "$dir"
done

printf '%-8s %8s %8s %9s %6s\n' signal nothing early complete other
for sig in INT TERM; do
  printf '%-8s %8d %8d %9d %6d\n' "SIG$sig" "${count[$sig nothing]:-0}" "${count[$sig early]:-0}" \
    "${count[$sig complete]:-0}" "${count[$sig other]:-0}"
done
