#!/usr/bin/env bash
# End-to-end benchmark of the real `tallowmere report` with Git correlation.
#
#   bench/e2e/run.sh [EVENTS...]      default: 10000 100000 1000000
#
# Builds tallowmere and the input generator in Release (in build-e2e, or
# BUILD_DIR), then for each size generates an extract of that many events
# (rows of realistic size, about 250 bytes each), the matching configuration
# and a Git clone made with git fast-import (fixed dates, some merges) whose
# source paths map to the extract's objects. It prints per size the wall
# time and peak resident memory of the run with --repo and of one without,
# and the wall time of the git processes that the run starts, run alone with
# the loader's arguments and environment: rev-parse twice, the log, and the
# ls-tree lookups that its merges cost. "run-git" is the run less those;
# cpu_s is the run's user and system time, git's included, which a busy
# machine inflates less than wall time. For the time and memory of each
# stage inside the run: build-e2e/bench/e2e/e2e_stages EXTRACT CONFIG REPO OUT
# on inputs kept with KEEP=1.
# Target: the 1M run within 10 s plus its git time, in at most 2 GB.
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

# The tree lookups the loader makes for merges, written to $1 one per line as
# "commit<TAB>path": for each path a merge lists against its first parent,
# the merge itself, then its parents in order until one has the same object.
merge_lookups() {
  local merge parents p path mine theirs
  : >"$1"
  while read -r merge parents; do
    while IFS= read -r -d '' path; do
      mine=$(tmgit ls-tree -z "$merge" -- "$path" | cut -f1)
      printf '%s\t%s\n' "$merge" "$path" >>"$1"
      for p in $parents; do
        theirs=$(tmgit ls-tree -z "$p" -- "$path" | cut -f1)
        printf '%s\t%s\n' "$p" "$path" >>"$1"
        [[ $theirs == "$mine" ]] && break
      done
    done < <(git -C "$repo" diff-tree -r -z --name-only --no-renames --no-commit-id "${parents%% *}" "$merge")
  done < <(git -C "$repo" rev-list --merges --parents HEAD | awk '{ m = $1; $1 = ""; sub(/^ /, ""); print m, $0 }')
}

printf '%-8s %5s %7s %6s %7s %7s %7s %9s %8s %9s %7s %8s %8s\n' events MB commits merges run_s cpu_s rss_MB \
  git_log_s lstree_s run-git_s nogit_s nogit_MB bytes/ev
for n in "${sizes[@]}"; do
  dir=$work/$n
  repo=$dir/repo
  rm -rf "$dir" && mkdir -p "$dir"
  info=$("$gen" "$n" "$dir")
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
  merge_lookups "$dir/lookups"
  t=$(now)
  while IFS=$'\t' read -r c path; do tmgit ls-tree -z "$c" -- "$path" >/dev/null; done <"$dir/lookups"
  lstree=$(since "$t")

  /usr/bin/time -f '%e %M %U %S' -o "$dir/time" "$bin" report --extract "$dir/extract.csv" \
    --config "$dir/config.yaml" --repo "$repo" --out "$dir/out" >"$dir/stdout"
  read -r run rss user sys <"$dir/time"
  /usr/bin/time -f '%e %M' -o "$dir/time" "$bin" report --extract "$dir/extract.csv" --config "$dir/config.yaml" \
    --out "$dir/out-nogit" >/dev/null
  read -r nogit nogit_rss <"$dir/time"

  bytes=$(stat -c %s "$dir/extract.csv")
  commits=$(sed -n 's/.*commits=\([0-9]*\).*/\1/p' <<<"$info")
  merges=$(sed -n 's/.*merges=\([0-9]*\).*/\1/p' <<<"$info")
  awk -v n="$n" -v bytes="$bytes" -v commits="$commits" -v merges="$merges" -v run="$run" -v rss="$rss" \
    -v cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" \
    -v gitlog="$git_log" -v lstree="$lstree" -v nogit="$nogit" -v nogit_rss="$nogit_rss" 'BEGIN {
      printf "%-8s %5.0f %7s %6s %7.2f %7.2f %7.0f %9.2f %8.2f %9.2f %7.2f %8.0f %8.0f\n", n, bytes / 1e6, commits,
        merges, run, cpu, rss / 1024, gitlog, lstree, run - gitlog - lstree, nogit, nogit_rss / 1024, bytes / n }'
  rm -rf "$dir/out" "$dir/out-nogit"
done
