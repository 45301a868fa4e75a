#!/usr/bin/env bash
# Installs the build into a fresh DESTDIR under /usr and checks the tree: exactly
# the expected files, an executable program, icons of the size their folder
# names, a desktop entry and AppStream component that point at each other, at
# the program and at the icon, and a Debian copyright file that carries the
# project's licence word for word.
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

if ((failures)); then
  exit 1
fi
echo "install tree OK: ${#expected[@]} files"
