#!/usr/bin/env bash
# Makes the Windows ZIP with CPack and checks what it holds: the .exe, the
# licence and the readme, nothing else, and an .exe that needs no DLL beyond
# the system's own and carries its icon MAINICON, a version and a manifest.
#   check-zip.sh BUILD_DIR OBJDUMP
set -euo pipefail
build_dir=$1 objdump=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cpack --config "$build_dir/CPackConfig.cmake" -G ZIP -B "$work/out" >"$work/cpack.log") ||
  { echo "cpack failed:" >&2; cat "$work/cpack.log" >&2; exit 1; }
zip=$(ls "$work"/out/*.zip)
echo "made $(basename "$zip")"
(cd "$work" && cmake -E tar xf "$zip")
root=$work/$(basename "$zip" .zip)
listing=$(cd "$root" && find . -type f | sort | tr '\n' ' ')
expected="./LICENSE.txt ./README.txt ./mouse-update-rate.exe "
[[ $listing == "$expected" ]] || { echo "the ZIP holds: $listing; expected: $expected" >&2; exit 1; }

system_dlls='^(KERNEL32|USER32|GDI32|ADVAPI32|msvcrt|ole32|OLEAUT32|OLEACC)\.dll$'
while read -r dll; do
  [[ $dll =~ $system_dlls ]] || { echo "the .exe needs $dll" >&2; exit 1; }
done < <("$objdump" -p "$root/mouse-update-rate.exe" | sed -n 's/^\s*DLL Name: //p')
echo "the .exe needs only: $("$objdump" -p "$root/mouse-update-rate.exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"

resources=$(wrestool -l "$root/mouse-update-rate.exe")
for wanted in "--type=14 --name='MAINICON'" "--type=16 --name=1" "--type=24 --name=1"; do
  grep -qF -- "$wanted" <<<"$resources" || { echo "the .exe lacks the resource $wanted:" >&2; echo "$resources" >&2; exit 1; }
done
echo "resources: icon MAINICON, version, manifest"
