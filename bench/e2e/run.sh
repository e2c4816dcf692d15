#!/usr/bin/env bash
# End-to-end benchmark of the real `tallowmere report` with Git correlation.
#
#   bench/e2e/run.sh [EVENTS...]      default: 10000 100000 1000000
#   COMMITS=100000 MERGES=2000 bench/e2e/run.sh 1000000   a merge-heavy clone
#
# Builds tallowmere and the input generator in Release (in build-e2e, or
# BUILD_DIR), then for each size generates an extract of that many events
# (rows of realistic size, about 250 bytes each), the matching configuration
# and a Git clone made with git fast-import (fixed dates, some merges, every
# second one resolving a conflict) whose source paths map to the extract's
# objects. It prints per size the wall time and peak resident memory of the
# run with --repo and of one without, the wall time of the git commands that
# read the history, run alone with the loader's arguments and environment
# (rev-parse twice and the log), and the number of tree lookups its merges
# cost (all answered by one git child inside the run). "run-git" is the run
# less that git time; "ratio" is the run over the run without --repo plus
# that git time; cpu_s is the run's user and system time, git's included,
# which a busy machine inflates less than wall time; "run/log" is the run
# over that git time alone, which the run can beat by reading the history in
# slices at once (run it under `taskset -c 0` for one core). For the time and memory
# of each stage inside the run: build-e2e/bench/e2e/e2e_stages EXTRACT CONFIG
# REPO OUT on inputs kept with KEEP=1.
# Targets: the 1M run within 10 s plus its git time, in at most 2 GB; with a
# merge-heavy clone a ratio of at most 1.3.
# Needs GNU time (/usr/bin/time, Debian package `time`). Work files go to
# WORK_DIR (default a new temporary directory, removed at exit unless KEEP=1).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-e2e}
sizes=("$@")
((${#sizes[@]})) || sizes=(10000 100000 1000000)
[[ -x /usr/bin/time ]] || { echo "run.sh: needs /usr/bin/time (package time)" >&2; exit 2; }

# Release, and without -Werror: the optimiser's false warnings must not stop
# a measurement.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOWMERE_TESTS=OFF \
  -DTALLOWMERE_WERROR=OFF >/dev/null
nice ninja -C "$build" -j2 tallowmere e2e_gen >/dev/null
bin=$build/tallowmere
gen=$build/bench/e2e/e2e_gen

work=${WORK_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tm-e2e-XXXXXX")}
mkdir -p "$work"
[[ ${KEEP:-0} == 1 ]] || trap 'rm -rf "$work"' EXIT

# The loader's way of running git: its argument prefix and environment.
tmgit() {
  env -u GIT_DIR -u GIT_WORK_TREE -u GIT_INDEX_FILE GIT_NO_LAZY_FETCH=1 GIT_NO_REPLACE_OBJECTS=1 \
    GIT_TERMINAL_PROMPT=0 GIT_OPTIONAL_LOCKS=0 GIT_ALLOW_PROTOCOL= \
    git -C "$repo" --literal-pathspecs -c core.fsmonitor=false -c log.showSignature=false "$@"
}
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }

# The number of tree lookups the loader makes for merges: for each path a
# merge lists against its first parent, the merge itself, then its parents in
# order until one has the same object. Object ids come from one batch git.
count_lookups() {
  local merge parents
  while read -r merge parents; do
    git -C "$repo" diff-tree -r -z --name-only --no-renames --no-commit-id "${parents%% *}" "$merge" |
      tr '\0' '\n' | awk -v m="$merge" -v p="$parents" '{ print m "\t" p "\t" $0 }'
  done < <(git -C "$repo" rev-list --merges --parents HEAD | awk '{ m = $1; $1 = ""; sub(/^ /, ""); print m, $0 }') \
    >"$1.cand"
  awk -F'\t' '{ print $1 ":" $3; n = split($2, p, " "); for (i = 1; i <= n; i++) print p[i] ":" $3 }' "$1.cand" |
    tmgit cat-file --batch-check='%(objectname)' >"$1.ids"
  awk -F'\t' -v ids="$1.ids" '{
      getline mine <ids; count++; n = split($2, p, " "); done = 0
      for (i = 1; i <= n; i++) { getline theirs <ids; if (!done) { count++; if (theirs == mine) done = 1 } }
    } END { print count + 0 }' "$1.cand"
  rm -f "$1.cand" "$1.ids"
}

printf '%-8s %5s %7s %6s %7s %7s %7s %7s %9s %9s %7s %8s %6s %7s %8s\n' events MB commits merges lookups run_s cpu_s \
  rss_MB git_log_s run-git_s nogit_s nogit_MB ratio run/log bytes/ev
for n in "${sizes[@]}"; do
  dir=$work/$n
  repo=$dir/repo
  rm -rf "$dir" && mkdir -p "$dir"
  info=$("$gen" "$n" "$dir" ${COMMITS:+"$COMMITS" "${MERGES:?MERGES goes with COMMITS}"})
  git init -q -b main "$repo"
  git -C "$repo" fast-import --quiet <"$dir/history.fi"
  rm "$dir/history.fi"

  # git alone, as the loader runs it.
  t=$(now)
  tmgit rev-parse --is-shallow-repository >/dev/null
  head=$(tmgit rev-parse --verify 'HEAD^{commit}')
  tmgit log --name-status -z '--format=%x00%H%x00%ae%x00%cI%x00%P' --no-show-signature --no-renames \
    --no-ext-diff --no-textconv --diff-merges=first-parent "$head" -- >/dev/null
  git_log=$(since "$t")
  lookups=$(count_lookups "$dir/lookups")

  /usr/bin/time -f '%e %M %U %S' -o "$dir/time" "$bin" report --extract "$dir/extract.csv" \
    --config "$dir/config.yaml" --repo "$repo" --out "$dir/out" >"$dir/stdout"
  read -r run rss user sys <"$dir/time"
  /usr/bin/time -f '%e %M' -o "$dir/time" "$bin" report --extract "$dir/extract.csv" --config "$dir/config.yaml" \
    --out "$dir/out-nogit" >/dev/null
  read -r nogit nogit_rss <"$dir/time"

  bytes=$(stat -c %s "$dir/extract.csv")
  commits=$(sed -n 's/.*commits=\([0-9]*\).*/\1/p' <<<"$info")
  merges=$(sed -n 's/.*merges=\([0-9]*\).*/\1/p' <<<"$info")
  awk -v n="$n" -v bytes="$bytes" -v commits="$commits" -v merges="$merges" -v lookups="$lookups" -v run="$run" \
    -v rss="$rss" -v cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" \
    -v gitlog="$git_log" -v nogit="$nogit" -v nogit_rss="$nogit_rss" 'BEGIN {
      printf "%-8s %5.0f %7s %6s %7s %7.2f %7.2f %7.0f %9.2f %9.2f %7.2f %8.0f %6.2f %7.2f %8.0f\n", n, bytes / 1e6,
        commits, merges, lookups, run, cpu, rss / 1024, gitlog, run - gitlog, nogit, nogit_rss / 1024,
        run / (nogit + gitlog), run / gitlog, bytes / n }'
  rm -rf "$dir/out" "$dir/out-nogit"
done
