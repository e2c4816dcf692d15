#!/usr/bin/env bash
# windows.sh [--test]: cross-builds the Windows program dist/tallowmere.exe
# on Debian 12 with mingw-w64, one statically linked file that needs only the
# DLLs every Windows has. With --test it also builds the test programs and
# runs the whole suite under wine.
#
# The libraries come from Debian's own source packages, at the versions
# Debian 12 ships, built once with the cross compiler into a cache outside
# the repository (TALLOWMERE_CACHE, default ~/.cache/tallowmere) and checked
# under wine there; later runs reuse them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

run_tests=0
for arg in "$@"; do
  case $arg in
    --test) run_tests=1 ;;
    *) echo "usage: scripts/windows.sh [--test]" >&2; exit 2 ;;
  esac
done

# Debian 12's versions of the source packages; the cache is keyed by them.
# cctz comes from abseil's copy of it (absl/time/internal/cctz, the same code
# under abseil's namespace): the archive no longer serves the sources of
# Debian 12's own cctz package.
sources=(
  libyaml=0.2.5-1
  re2=20220601+dfsg-1
  abseil=20220623.1-1+deb12u2
  utf8proc=2.8.0-1
  fmtlib=9.1.0+ds1-2
  googletest=1.12.1-0.2
)
# Bump when the way the libraries are built changes.
recipe=1

as_root=()
if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi

# unicode-data and perl: re2's Unicode and Perl class tables are generated
# from them, as Debian's own build of re2 does.
packages=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev cmake ninja-build pkg-config git tzdata make perl python3
  unicode-data)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "windows: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cache_root=${TALLOWMERE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tallowmere}
key=$(printf '%s\n' "${sources[@]}" "recipe=$recipe" "$(x86_64-w64-mingw32-g++-posix -dumpfullversion)" |
  sha256sum | cut -c1-12)
prefix=$cache_root/mingw-$key
wine_run=$root/scripts/wine.sh
export TALLOWMERE_WINEPREFIX=${TALLOWMERE_WINEPREFIX:-$cache_root/wine}

# Source entries of the same Debian release, in a file of their own beside the
# system's, so that apt-get source finds the pinned versions.
add_source_entries() {
  local list=/etc/apt/sources.list.d/tallowmere-src.sources
  [[ -f $list ]] && return 0
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  echo "windows: adding Debian $codename source entries ($list)"
  "${as_root[@]}" tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  "${as_root[@]}" apt-get update -qq
}

# cmake_lib DIR [OPTIONS...]: configures one CMake project in DIR/build-mingw
# to build static libraries and install them into the prefix.
cmake_lib() {
  local dir=$1
  shift
  cmake -S "$dir" -B "$dir/build-mingw" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DTALLOWMERE_MINGW_PREFIX="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_run" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$dir/configure.log"
}

# write_pc NAME VERSION LIBS CFLAGS: a pkg-config file, for the libraries
# whose CMake build installs none.
write_pc() {
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: $1
Description: $1 (static, mingw-w64)
Version: $2
Libs: -L\${libdir} $3
Cflags: -I\${includedir} $4
EOF
}

# build_cctz ABSEIL_DIR: compiles abseil's copy of cctz into libcctz.a and
# installs headers under cctz/ that name it as the program expects (the
# namespaces cctz and cctz_extension), then runs its civil-time tests.
build_cctz() {
  local src=$1/absl/time/internal/cctz
  local out=$1/build-cctz
  local cxx=(x86_64-w64-mingw32-g++-posix -std=c++17 -O2 -I"$1")
  mkdir -p "$out" "$prefix/include/cctz" "$prefix/include/absl/base" "$prefix/include/absl/time/internal/cctz/include/cctz"
  local objs=()
  for cc in "$src"/src/*.cc; do
    case $cc in *_test.cc | *_benchmark.cc) continue ;; esac
    "${cxx[@]}" -c "$cc" -o "$out/$(basename "$cc" .cc).o"
    objs+=("$out/$(basename "$cc" .cc).o")
  done
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libcctz.a" "${objs[@]}"
  cp "$1"/absl/base/*.h "$prefix/include/absl/base/"
  cp "$src"/include/cctz/*.h "$prefix/include/absl/time/internal/cctz/include/cctz/"
  for h in civil_time civil_time_detail time_zone zone_info_source; do
    cat >"$prefix/include/cctz/$h.h" <<EOF
#pragma once
#include "absl/time/internal/cctz/include/cctz/$h.h"
namespace cctz = absl::time_internal::cctz;
EOF
  done
  echo "namespace cctz_extension = absl::time_internal::cctz_extension;" >>"$prefix/include/cctz/zone_info_source.h"
  "${cxx[@]}" -I"$prefix/include" "$src/src/civil_time_test.cc" -o "$out/civil_time_test.exe" -static \
    -L"$prefix/lib" -lgtest_main -lgtest -lcctz
  "$wine_run" "$out/civil_time_test.exe" >"$out/civil_time_test.log" 2>&1 || { tail -30 "$out/civil_time_test.log"; exit 1; }
}

build_dependencies() {
  add_source_entries
  local work=$prefix.work
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  local started=$SECONDS
  (
    cd "$work"
    for s in "${sources[@]}"; do
      echo "windows: fetching source $s"
      apt-get source -qq "$s" >/dev/null 2>&1 || apt-get source "$s"
    done
  )
  local d
  d() { find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -1; }

  echo "windows: building libyaml"
  local yaml
  yaml=$(d libyaml)
  cmake_lib "$yaml" -DBUILD_TESTING=ON -DINSTALL_CMAKE_DIR=lib/cmake/yaml
  cmake --build "$yaml/build-mingw" >/dev/null
  ctest --test-dir "$yaml/build-mingw" --output-on-failure >/dev/null
  cmake --install "$yaml/build-mingw" >/dev/null
  write_pc yaml-0.1 0.2.5 -lyaml -DYAML_DECLARE_STATIC

  echo "windows: building utf8proc"
  local u
  u=$(d utf8proc)
  cmake_lib "$u" -DUTF8PROC_ENABLE_TESTING=OFF
  cmake --build "$u/build-mingw" >/dev/null
  cmake --install "$u/build-mingw" >/dev/null
  write_pc libutf8proc 2.8.0 -lutf8proc -DUTF8PROC_STATIC

  echo "windows: building fmt"
  local f
  f=$(d fmtlib)
  cmake_lib "$f" -DFMT_TEST=OFF -DFMT_DOC=OFF
  cmake --build "$f/build-mingw" >/dev/null
  cmake --install "$f/build-mingw" >/dev/null

  echo "windows: building googletest"
  local g
  g=$(d googletest)
  cmake_lib "$g" -DBUILD_GMOCK=ON -Dgtest_build_tests=OFF
  cmake --build "$g/build-mingw" >/dev/null
  cmake --install "$g/build-mingw" >/dev/null

  echo "windows: building cctz from abseil"
  build_cctz "$(d abseil)"

  echo "windows: building re2 and its main tests"
  local r
  r=$(d re2)
  make -C "$r" REBUILD_TABLES=1 re2/perl_groups.cc re2/unicode_groups.cc re2/unicode_casefold.cc >/dev/null
  cmake_lib "$r" -DRE2_BUILD_TESTING=ON
  cmake --build "$r/build-mingw" --target re2 re2_test set_test charclass_test >/dev/null
  for t in re2_test set_test charclass_test; do
    (cd "$r/build-mingw" && "$wine_run" "./$t.exe" >"$t.log" 2>&1) || { tail -30 "$r/build-mingw/$t.log"; exit 1; }
  done
  cmake --install "$r/build-mingw" >/dev/null 2>&1 || true
  [[ -f $prefix/lib/libre2.a ]] || { echo "windows: re2 did not install" >&2; exit 1; }
  write_pc re2 20220601 -lre2 ""

  echo "windows: smoke check of every library under wine"
  x86_64-w64-mingw32-g++-posix -std=c++20 -static -O1 -DYAML_DECLARE_STATIC -DUTF8PROC_STATIC \
    -I"$prefix/include" "$root/tools/mingw_smoke.cpp" -o "$work/smoke.exe" -L"$prefix/lib" \
    -lgtest_main -lgtest -lre2 -lcctz -lfmt -lutf8proc -lyaml
  "$wine_run" "$work/smoke.exe"

  printf '%s\n' "${sources[@]}" >"$prefix/versions.txt"
  echo "windows: libraries built in $((SECONDS - started)) s"
  touch "$prefix/.complete"
  rm -rf "$work"
}

if [[ ! -f $prefix/.complete ]]; then
  build_dependencies
else
  echo "windows: reusing libraries in $prefix"
fi

echo "windows: cross-building tallowmere"
tests=OFF
if ((run_tests)); then tests=ON; fi
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DTALLOWMERE_MINGW_PREFIX="$prefix" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_run" -DTALLOWMERE_WERROR=ON \
  -DTALLOWMERE_TESTS=$tests -DTALLOWMERE_BENCH=OFF >/dev/null
cmake --build build/windows

mkdir -p dist
cp build/windows/tallowmere.exe dist/tallowmere.exe
x86_64-w64-mingw32-strip dist/tallowmere.exe

# Only DLLs that come with every Windows may be imported.
imports=$(x86_64-w64-mingw32-objdump -p dist/tallowmere.exe | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
for dll in $imports; do
  case $dll in
    kernel32.dll | advapi32.dll | bcrypt.dll | msvcrt.dll | ntdll.dll | user32.dll | shell32.dll | ws2_32.dll | \
      api-ms-win-*) ;;
    *) echo "windows: dist/tallowmere.exe imports $dll, which Windows does not provide" >&2; exit 1 ;;
  esac
done
echo "windows: dist/tallowmere.exe ($(stat -c %s dist/tallowmere.exe) bytes; imports $(echo $imports))"

# What the program says about itself, read back from the file as Windows
# reads it: the version resource of its Properties and the manifest.
revision=$(sed -n 's/^#define TM_REVISION "\([0-9a-f]*\)"$/\1/p' build/windows/generated/version_info.h)
properties=$(python3 tools/pe_resources.py dist/tallowmere.exe)
file_version=$(sed -n 's/^version //p' <<<"$properties")
for want in "string ProductName tallowmere" "string ProductVersion $revision" "string FileVersion $file_version" \
  "string FileDescription tallowmere: " "string OriginalFilename tallowmere.exe" \
  "<assemblyIdentity type=\"win32\" name=\"tallowmere\" version=\"$file_version\"" \
  '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
  '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
  '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>'; do
  if ! grep -qF -- "$want" <<<"$properties"; then
    echo "windows: dist/tallowmere.exe does not say $want" >&2
    exit 1
  fi
done
echo "windows: dist/tallowmere.exe says version $file_version, revision $revision, asInvoker, Windows 10 and 11, long paths"

# The archive to hand over: the program, the README for Windows users, the
# examples and SHA256SUMS of them, at the root of the zip. Entries are sorted
# and carry the revision's commit time, so one revision gives one archive.
archive=dist/tallowmere-$revision-windows-x64.zip
make_archive() {
  local stage=build/windows/archive
  rm -rf "$stage"
  mkdir -p "$stage"
  cp dist/tallowmere.exe "$stage/"
  sed 's/$/\r/' docs/windows-readme.txt >"$stage/README.txt"
  local f
  for f in $(cd examples && find . -name '*.csv' -o -name '*.yaml'); do
    mkdir -p "$stage/examples/$(dirname "$f")"
    cp "examples/$f" "$stage/examples/$f"
  done
  (cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
  local when
  when=$(git log -1 --format=%ct "$revision" 2>/dev/null || echo 315532800)
  python3 - "$stage" "$archive" "$when" <<'EOF'
import os, sys, time, zipfile
stage, out, when = sys.argv[1], sys.argv[2], time.gmtime(int(sys.argv[3]))
names = sorted(os.path.relpath(os.path.join(d, f), stage).replace(os.sep, "/")
               for d, _, files in os.walk(stage) for f in files)
with zipfile.ZipFile(out + ".tmp", "w") as z:
    for name in names:
        info = zipfile.ZipInfo(name, date_time=when[:6])
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        info.external_attr = (0o755 if name.endswith(".exe") else 0o644) << 16
        with open(os.path.join(stage, name), "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
os.replace(out + ".tmp", out)
EOF
  echo "windows: $archive ($(stat -c %s "$archive") bytes; $(wc -l <"$stage/SHA256SUMS") files and SHA256SUMS)"
}
make_archive

# The three examples through dist/tallowmere.exe under wine and through the
# Linux build of the same revision: the evidence directories and what the
# runs print must be byte-identical. Paths are given relative to the root on
# both sides, so nothing printed differs by platform. The main example runs
# with its clone, built by examples/make-repo.sh; git under wine is the
# tests' forwarding git.exe, which hands the work to the machine's own git.
compare_examples() {
  local linux=${LINUX_BUILD:-build/release}
  [[ -f $linux/CMakeCache.txt ]] || cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux" --target tallowmere >/dev/null
  local work=build/windows/examples
  rm -rf "$work"
  mkdir -p "$work"
  examples/make-repo.sh "$work/repo"
  # The main example again with its extract, configuration, clone and output
  # directory more than 300 characters deep, beyond the 260 of a plain
  # Windows path, given relative and with a "..".
  local deep=$work/deep seg
  for seg in 1 2 3 4 5; do deep+=/$(printf 'auditors-working-folder-%d-%040d' "$seg" 0); done
  mkdir -p "$deep/x"
  cp examples/extract.csv examples/tallowmere.yaml "$deep/"
  cp -a "$work/repo" "$deep/repo"
  local -a cases=(
    "main|--extract examples/extract.csv --config examples/tallowmere.yaml --repo $work/repo"
    "clean|--extract examples/clean/extract.csv --config examples/clean/tallowmere.yaml"
    "dst|--extract examples/dst/extract.csv --config examples/tallowmere.yaml"
    "deep|--extract $deep/x/../extract.csv --config $deep/tallowmere.yaml --repo $deep/x/../repo"
  )
  local c name args out status=0
  for c in "${cases[@]}"; do
    name=${c%%|*}
    args=${c#*|}
    out=$work
    if [[ $name == deep ]]; then out=$deep; fi
    # shellcheck disable=SC2086 # the arguments hold no blanks
    "$linux/tallowmere" report $args --out "$out/$name-linux" >"$out/$name-linux.stdout"
    # shellcheck disable=SC2086
    WINEPATH="Z:$root/build/windows/tests/wine-git" "$wine_run" dist/tallowmere.exe report $args \
      --out "$out/$name-windows" >"$out/$name-windows.stdout"
    sed -i "s|$out/$name-windows|$out/$name-linux|" "$out/$name-windows.stdout"
    for f in report.html findings.csv summary.json manifest.json; do
      if ! cmp -s "$out/$name-linux/$f" "$out/$name-windows/$f"; then
        echo "windows: example $name: $f differs from the Linux build's" >&2
        status=1
      fi
    done
    if ! cmp -s "$out/$name-linux.stdout" "$out/$name-windows.stdout"; then
      echo "windows: example $name: the printed lines differ from the Linux build's" >&2
      status=1
    fi
    [[ $(ls "$out/$name-windows" | wc -l) == 4 ]] || { echo "windows: example $name: not four files" >&2; status=1; }
    # Owner-only: wine turns the program's DACL (the current user alone) into
    # Unix modes without any bit for others.
    local mode
    for mode in $(stat -c %a "$out/$name-windows" "$out/$name-windows"/*); do
      if ((8#$mode & 7)); then
        echo "windows: example $name: output open to others (mode $mode)" >&2
        status=1
      fi
    done
    # Each side's evidence verifies on the other, with the same lines.
    # shellcheck disable=SC2086
    "$linux/tallowmere" verify --evidence "$out/$name-windows" $args >"$out/$name-linux.verify" ||
      { echo "windows: example $name: the Windows evidence does not verify on Linux" >&2; status=1; }
    # shellcheck disable=SC2086
    WINEPATH="Z:$root/build/windows/tests/wine-git" "$wine_run" dist/tallowmere.exe verify \
      --evidence "$out/$name-linux" $args >"$out/$name-windows.verify" ||
      { echo "windows: example $name: the Linux evidence does not verify under wine" >&2; status=1; }
    if ! cmp -s "$out/$name-linux.verify" "$out/$name-windows.verify"; then
      echo "windows: example $name: verify prints other lines under wine" >&2
      status=1
    fi
    echo "windows: example $name: $(head -1 "$out/$name-windows.stdout") (identical to Linux; verified both ways)"
  done
  # The population of the main example, and a sample of it drawn with the
  # same seed on each side: the same bytes.
  local main="--extract examples/extract.csv --config examples/tallowmere.yaml --repo $work/repo" side
  for side in linux windows; do
    local -a bin=("$linux/tallowmere")
    [[ $side == windows ]] && bin=(env "WINEPATH=Z:$root/build/windows/tests/wine-git" "$wine_run" dist/tallowmere.exe)
    # shellcheck disable=SC2086
    "${bin[@]}" report $main --population --out "$work/population-$side" >/dev/null &&
      "${bin[@]}" sample --evidence "$work/population-$side" --size 3 --seed "2025 Q1 changes" --per application \
        --out "$work/sample-$side" >"$work/sample-$side.stdout" ||
      { echo "windows: the population or its sample failed on $side" >&2; status=1; }
  done
  sed -i "s|$work/sample-windows|$work/sample-linux|" "$work/sample-windows.stdout"
  for f in population-%s/changes.csv sample-%s/sample.csv sample-%s/sample.json sample-%s.stdout; do
    # shellcheck disable=SC2059 # the pattern names the side
    if ! cmp -s "$work/$(printf "$f" linux)" "$work/$(printf "$f" windows)"; then
      echo "windows: $(printf "$f" windows) differs from the Linux build's" >&2
      status=1
    fi
  done
  echo "windows: population and sample: $(cat "$work/sample-windows.stdout") (identical to Linux)"
  return $status
}

# The archive as a user gets it: unpacked, its SHA256SUMS hold, and each
# example runs from it under wine, with the README's two commands, giving the
# evidence the Linux build gives from the same folder.
test_archive() {
  local linux=$root/${LINUX_BUILD:-build/release}
  local unpacked=build/windows/unpacked status=0
  rm -rf "$unpacked"
  python3 -m zipfile -e "$archive" "$unpacked"
  (cd "$unpacked" && sha256sum --quiet --strict -c SHA256SUMS) ||
    { echo "windows: the archive's SHA256SUMS do not hold" >&2; return 1; }
  cmp -s dist/tallowmere.exe "$unpacked/tallowmere.exe" ||
    { echo "windows: the archive's program is not dist/tallowmere.exe" >&2; return 1; }
  local -a cases=(
    "main|--extract examples/extract.csv --config examples/tallowmere.yaml --repo ../examples/repo"
    "clean|--extract examples/clean/extract.csv --config examples/clean/tallowmere.yaml"
    "dst|--extract examples/dst/extract.csv --config examples/tallowmere.yaml"
    "minimal|--extract examples/minimal/extract.csv --config examples/minimal/tallowmere.yaml"
  )
  local c name args f
  for c in "${cases[@]}"; do
    name=${c%%|*}
    args=${c#*|}
    # shellcheck disable=SC2086 # the arguments hold no blanks
    (
      cd "$unpacked" &&
        "$linux/tallowmere" report $args --out "linux/$name" >/dev/null &&
        WINEPATH="Z:$root/build/windows/tests/wine-git" "$wine_run" tallowmere.exe report $args \
          --out "out/$name" >"out-$name.stdout" &&
        WINEPATH="Z:$root/build/windows/tests/wine-git" "$wine_run" tallowmere.exe verify \
          --evidence "out/$name" $args >"out-$name.verify"
    ) || { echo "windows: archive example $name failed under wine" >&2; status=1; continue; }
    for f in report.html findings.csv summary.json manifest.json; do
      cmp -s "$unpacked/linux/$name/$f" "$unpacked/out/$name/$f" ||
        { echo "windows: archive example $name: $f differs from the Linux build's" >&2; status=1; }
    done
    echo "windows: archive example $name: $(head -1 "$unpacked/out-$name.stdout"); $(tail -1 "$unpacked/out-$name.verify")"
  done
  return $status
}

if ((run_tests)); then
  echo "== Windows tests under wine"
  # Under load wine now and then fails to start a child process at all
  # (CreateProcess: "internal error"), which no Windows machine does; a test
  # program that fails is run once more, so such a start fails the step only
  # when it happens twice.
  ctest --test-dir build/windows --output-on-failure -j"$(nproc)" --repeat until-pass:2
  echo "== the examples under wine against the Linux build"
  compare_examples
  echo "== the archive, unpacked, under wine"
  test_archive
fi
