#!/usr/bin/env bash
# make-repo.sh DIR: builds the example Git clone of the order-entry and
# inventory sources, with fixed authors and dates, so that every run of the
# example correlates the same commits.
set -euo pipefail
dir=${1:?usage: make-repo.sh DIR}
if [[ -e $dir ]]; then
  echo "make-repo.sh: $dir exists" >&2
  exit 2
fi
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_SYSTEM=/dev/null GIT_CONFIG_NOSYSTEM=1
# Merges record an identity in the reflog even before their commit.
export GIT_COMMITTER_NAME="Build Robot" GIT_COMMITTER_EMAIL=robot@build.example
export GIT_AUTHOR_NAME="Build Robot" GIT_AUTHOR_EMAIL=robot@build.example
git init -q -b main "$dir"
cd "$dir"

# commit WHO WHEN MESSAGE: commits the staged work as WHO at WHEN (Paris time).
commit() {
  local who=$1 when=$2 msg=$3 name email
  case $who in
    joe) name="Joe Developer" email="Joe@Example.com" ;;
    ann) name="Ann Approver" email="ann@example.com" ;;
    ci) name="Build Robot" email="robot@build.example" ;;
  esac
  GIT_AUTHOR_NAME=$name GIT_AUTHOR_EMAIL=$email GIT_AUTHOR_DATE="$when +0100" \
  GIT_COMMITTER_NAME=$name GIT_COMMITTER_EMAIL=$email GIT_COMMITTER_DATE="$when +0100" \
    git commit -q --allow-empty -m "$msg"
}
put() { mkdir -p "$(dirname "$1")"; printf '%s\n' "$2" >>"$1"; git add "$1"; }

put src/ordent.pgm "     H* Order entry"
put src/ordprt.pgm "     H* Order print"
put src/invupd.pgm "     H* Inventory update"
put src/invrpt.pgm "     H* Inventory report"
put src/ordhdr.dspf "     A* Order header display"
put README "Order entry and inventory sources"
commit ann "2025-02-20T10:00:00" "Import order entry and inventory sources"

# Two lines of work on ORDENT that meet in a merge with a conflict resolution.
git checkout -q -b joe-pricing
put src/ordent.pgm "     C* pricing rule from Joe"
commit joe "2025-03-01T09:00:00" "ORDENT: new pricing rule"
git checkout -q main
put src/ordent.pgm "     C* rounding fix from Ann"
commit ann "2025-03-01T11:00:00" "ORDENT: rounding fix"
git merge -q --no-commit joe-pricing >/dev/null 2>&1 || true
printf '%s\n' "     H* Order entry" "     C* rounding fix from Ann" "     C* pricing rule from Joe" >src/ordent.pgm
git add src/ordent.pgm
commit ann "2025-03-02T16:00:00" "Merge joe-pricing: combine pricing rule and rounding fix"

# A merge that only takes one side: no path of its own.
git checkout -q -b ann-report
put src/invrpt.pgm "     C* totals per warehouse"
commit ann "2025-03-03T15:00:00" "INVRPT: totals per warehouse"
git checkout -q main
put README "Build notes"
commit ci "2025-03-03T15:10:00" "Build notes"
git merge -q --no-ff --no-commit ann-report >/dev/null 2>&1
commit ann "2025-03-03T15:20:00" "Merge ann-report"

# Joe's direct work shortly before his own production changes.
put src/ordprt.pgm "     C* new print layout"
commit joe "2025-03-03T07:50:00" "ORDPRT: new print layout"
put src/invupd.pgm "     C* stock rounding"
commit joe "2025-03-03T09:45:00" "INVUPD: stock rounding"
git branch -q -D joe-pricing ann-report
