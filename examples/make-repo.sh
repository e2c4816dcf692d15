#!/usr/bin/env bash
# make-repo.sh DIR: builds the example Git clone of the order-entry, inventory
# and finance sources of PARISPRD1, with fixed authors and dates, so that
# every run of the main example correlates the same commits. Its history holds
# what the report should show: developers who wrote the source of what they
# changed in production, a merge that resolved a conflict (no single author),
# a merge that only took one side (the author stays known), and commits by an
# address that belongs to nobody in the configuration.
set -euo pipefail
dir=${1:?usage: make-repo.sh DIR}
if [[ -e $dir ]]; then
  echo "make-repo.sh: $dir exists" >&2
  exit 2
fi
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_SYSTEM=/dev/null GIT_CONFIG_NOSYSTEM=1
export LC_ALL=C TZ=UTC
# Merges record an identity in the reflog even before their commit.
export GIT_COMMITTER_NAME="Build Robot" GIT_COMMITTER_EMAIL=robot@build.example
export GIT_AUTHOR_NAME="Build Robot" GIT_AUTHOR_EMAIL=robot@build.example
git init -q -b main "$dir"
cd "$dir"

# commit WHO WHEN MESSAGE: commits the staged work as WHO at WHEN, Paris
# winter time (every date here is before the spring clock change).
commit() {
  local who=$1 when=$2 msg=$3 name email
  case $who in
    claire) name="Claire Dubois" email="claire.dubois@corp.example" ;;
    claire-laptop) name="Claire Dubois" email="cdubois@laptop.corp.example" ;;
    marc) name="Marc Lefevre" email="Marc.Lefevre@Corp.Example" ;;
    sophie) name="Sophie Martin" email="sophie.martin@corp.example" ;;
    sophie-home) name="Sophie M" email="Sophie.M@Users.Git.Example" ;;
    karim) name="Karim Benali" email="karim.benali@contractor.example" ;;
    thomas) name="Thomas Bernard" email="tb@corp.example" ;;
    nadia) name="Nadia Haddad" email="nadia.haddad@corp.example" ;;
    intern) name="Summer Intern" email="intern@agency.example" ;;
    robot) name="Build Robot" email="robot@build.example" ;;
    *) echo "make-repo.sh: unknown author $who" >&2; exit 2 ;;
  esac
  GIT_AUTHOR_NAME=$name GIT_AUTHOR_EMAIL=$email GIT_AUTHOR_DATE="$when +0100" \
  GIT_COMMITTER_NAME=$name GIT_COMMITTER_EMAIL=$email GIT_COMMITTER_DATE="$when +0100" \
    git commit -q --allow-empty -m "$msg"
}
# put PATH LINE: appends LINE to PATH and stages it.
put() { mkdir -p "$(dirname "$1")"; printf '%s\n' "$2" >>"$1"; git add "$1"; }

# The migration of every source into Git, by the build robot: an author who
# is nobody, so these first versions accuse no one.
for p in ordent ordprt ordval ordprc; do put "order/src/$p.pgm" "     H* ${p^^} order entry"; done
put order/dds/ordentd.dspf "     A* ORDENTD order entry display"
put order/dds/ordprtf.prtf "     A* ORDPRTF order print"
for f in ordhdr orddtl custmst ordhist; do put "order/dds/$f.file" "     A* ${f^^}"; done
for p in invupd invrpt invrcv invaloc; do put "inventory/src/$p.pgm" "     H* ${p^^} inventory"; done
put inventory/dds/invrptp.prtf "     A* INVRPTP inventory report"
for f in stock whsmst itemmst stockmv stockwk; do put "inventory/dds/$f.file" "     A* ${f^^}"; done
for p in glpost apinv arcash finrpt; do put "finance/src/$p.pgm" "     H* ${p^^} finance"; done
for f in glbal gljrn glwrk; do put "finance/dds/$f.file" "     A* ${f^^}"; done
put README "Sources of the PARISPRD1 applications"
commit robot "2025-01-15T18:00:00" "Import the order entry, inventory and finance sources"

put inventory/src/invupd.pgm "     C* stock rounding per warehouse"
commit marc "2025-02-20T10:15:00" "INVUPD: round stock per warehouse"
put inventory/dds/stock.file "     A* reorder point field"
commit thomas "2025-02-21T14:00:00" "STOCK: reorder point"
put finance/dds/glbal.file "     A* period close flag"
commit sophie "2025-03-05T11:30:00" "GLBAL: period close flag"
put inventory/src/invrcv.pgm "     C* receipt tolerance"
commit intern "2025-03-06T16:45:00" "INVRCV: receipt tolerance"
put inventory/src/invaloc.pgm "     C* allocation by expiry date"
commit karim "2025-03-07T09:20:00" "INVALOC: allocate by expiry date"
put finance/src/apinv.pgm "     C* supplier invoice matching"
put finance/src/finrpt.pgm "     C* monthly report layout"
commit sophie "2025-03-09T17:05:00" "APINV, FINRPT: invoice matching and report layout"

# Claire prepares the order entry release of 12 March.
put order/src/ordprt.pgm "     C* new print layout"
put order/src/ordprc.pgm "     C* price list by customer group"
put order/dds/ordentd.dspf "     A* customer group field"
commit claire "2025-03-10T15:40:00" "Order entry release: print layout, price lists, group field"

# Two lines of work on ORDENT that meet in a merge with a conflict
# resolution: the result is the merge's own, so no single author wrote it.
git checkout -q -b claire-pricing
put order/src/ordent.pgm "     C* pricing rule from Claire"
commit claire "2025-03-10T09:00:00" "ORDENT: new pricing rule"
git checkout -q main
put order/src/ordent.pgm "     C* rounding fix from Thomas"
commit thomas "2025-03-10T11:00:00" "ORDENT: rounding fix"
if git merge -q --no-commit claire-pricing >/dev/null 2>&1; then
  echo "make-repo.sh: the ORDENT merge was expected to conflict" >&2
  exit 1
fi
printf '%s\n' "     H* ORDENT order entry" "     C* rounding fix from Thomas" "     C* pricing rule from Claire" \
  >order/src/ordent.pgm
git add order/src/ordent.pgm
commit thomas "2025-03-11T16:00:00" "Merge claire-pricing: combine pricing rule and rounding fix"

# A merge that only takes one side: it adds no content of its own, so
# Thomas stays the last author of INVRPT.
git checkout -q -b thomas-report
put inventory/src/invrpt.pgm "     C* totals per warehouse"
commit thomas "2025-03-11T15:00:00" "INVRPT: totals per warehouse"
git checkout -q main
put README "Build notes"
commit robot "2025-03-11T15:10:00" "Build notes"
git merge -q --no-ff --no-commit thomas-report >/dev/null 2>&1
commit nadia "2025-03-11T15:20:00" "Merge thomas-report"

put finance/src/arcash.pgm "     C* cash allocation by due date"
commit sophie-home "2025-03-11T17:30:00" "ARCASH: allocate cash by due date"
put finance/src/glpost.pgm "     C* posting date check"
commit nadia "2025-03-11T18:00:00" "GLPOST: check the posting date"

# Claire's commit from her laptop shortly before she compiles it herself.
put order/src/ordval.pgm "     C* credit limit check"
commit claire-laptop "2025-03-12T08:40:00" "ORDVAL: credit limit check"
git branch -q -D claire-pricing thomas-report
