#!/usr/bin/env bash
# Installs the build into a fresh DESTDIR under /usr and checks the tree: exactly
# the expected files, an executable program, icons of the size their folder
# names, a desktop entry and AppStream component that point at each other, at
# the program and at the icon, a Debian copyright file that carries the
# project's licence word for word, and a changelog and manual page compressed as
# Debian ships them that dpkg and man read without a complaint.
#   check-install-tree.sh BUILD_DIR DESTDIR APP_ID "ICON_SIZES"
set -euo pipefail
build_dir=$1 destdir=$2 app_id=$3 icon_sizes=$4

rm -rf "$destdir"
DESTDIR=$destdir cmake --install "$build_dir" --prefix /usr >/dev/null
cd "$destdir"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expected=(
  usr/bin/mouse-update-rate
  "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml"
  usr/share/icons/hicolor/scalable/apps/mouse-update-rate.svg
  usr/share/doc/mouse-update-rate/copyright
  usr/share/doc/mouse-update-rate/changelog.gz
  usr/share/man/man1/mouse-update-rate.1.gz
)
for size in $icon_sizes; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/mouse-update-rate.png")
done
if ! diff -u <(printf '%s\n' "${expected[@]}" | sort) <(find . -type f -printf '%P\n' | sort); then
  fail "the installed files differ from the expected ones (- expected, + installed)"
fi

[[ -x usr/bin/mouse-update-rate ]] || fail "usr/bin/mouse-update-rate is not executable"

for size in $icon_sizes; do
  png=usr/share/icons/hicolor/${size}x${size}/apps/mouse-update-rate.png
  [[ -f $png ]] || continue
  file -b "$png" | grep -q "PNG image data, $size x $size," ||
    fail "$png is not a ${size}x${size} PNG: $(file -b "$png")"
done

desktop=usr/share/applications/$app_id.desktop
metainfo=usr/share/metainfo/$app_id.metainfo.xml
if [[ -f $desktop ]]; then
  entry() { sed -n "s/^$1=//p" "$desktop"; }
  exec_program=$(entry Exec | awk '{print $1}')
  [[ -x usr/bin/$exec_program ]] || fail "Exec=$(entry Exec) names no installed program"
  [[ $(entry Icon) == mouse-update-rate ]] || fail "Icon=$(entry Icon) is not the installed icon"
fi
if [[ -f $metainfo ]]; then
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the AppStream id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream launchable is not $app_id.desktop"
  grep -q "<binary>mouse-update-rate</binary>" "$metainfo" ||
    fail "the AppStream component does not provide the mouse-update-rate binary"
fi

copyright=usr/share/doc/mouse-update-rate/copyright
license=$(dirname "$0")/../LICENSE
if [[ -f $copyright ]]; then
  head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$copyright does not start with the machine-readable format's Format line"
  grep -qx 'License: MIT' "$copyright" || fail "$copyright names no MIT licence"
  # The stand-alone License paragraph, unindented, is LICENSE from its first
  # sentence of grant on.
  if ! diff -u <(sed -n '/^Permission is hereby granted/,$p' "$license") \
               <(sed -n '/^ Permission is hereby granted/,$p' "$copyright" | sed 's/^ //; s/^\.$//'); then
    fail "the licence text in $copyright differs from LICENSE (- LICENSE, + copyright)"
  fi
fi
if [[ -f $metainfo ]]; then
  grep -q '<project_license>MIT</project_license>' "$metainfo" ||
    fail "the AppStream project_license is not MIT"
fi

# gzip -9n: maximum compression; no file name and no time in the header (the
# flag byte and the four bytes of time are zero), so builds repeat bit for bit.
changelog=usr/share/doc/mouse-update-rate/changelog.gz
manual=usr/share/man/man1/mouse-update-rate.1.gz
for gz in "$changelog" "$manual"; do
  [[ -f $gz ]] || continue
  if ! gzip -t "$gz" 2>/dev/null; then
    fail "$gz is not a gzip file"
    continue
  fi
  [[ $(od -An -tx1 -j3 -N6 "$gz" | tr -d ' \n') == 000000000002 ]] ||
    fail "$gz was not compressed with gzip -9n (header: $(od -An -tx1 -N10 "$gz"))"
done
if [[ -f $changelog ]]; then
  plain=$(mktemp)
  gzip -dc "$changelog" >"$plain"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
  parsed=$(dpkg-parsechangelog -l "$plain" -S Version 2>&1) || parsed="unreadable: $parsed"
  rm -f "$plain"
  [[ $parsed == "$version" ]] || fail "$changelog: newest version $parsed, the program's is $version"
fi
if [[ -f $manual ]]; then
  # As lintian reads it: any warning of man or groff is a fault.
  complaints=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
               man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null) ||
    complaints="man failed: $complaints"
  [[ -z $complaints ]] || fail "$manual: $complaints"
fi

if ((failures)); then
  exit 1
fi
echo "install tree OK: ${#expected[@]} files"
