#!/usr/bin/env bash
# Builds the Debian package with CPack, runs lintian on it (no error or warning
# but for the placeholder maintainer address), installs it with apt-get, starts the
# program from the installed menu entry's Exec line under a private Xvfb, closes
# its window as a window manager would (it must exit 0), then purges the package
# and checks that none of its files is left. Needs root; changes the system's
# package set for the duration of the check.
#   packaging/check-deb.sh [BUILD_DIR]    (default: the dev preset's build/dev)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${1:-$repo/build/dev}")
app_id=io.github.mouseupdaterate.mouse_update_rate
package=mouse-update-rate

die() { echo "check-deb: FAIL: $*" >&2; exit 1; }
step() { echo "check-deb: $*"; }

((EUID == 0)) || die "needs root to install the package"
if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  if [[ $build_dir == "$repo/build/dev" ]]; then
    (cd "$repo" && cmake --preset dev >/dev/null)
  else
    cmake -S "$repo" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
fi
cmake --build "$build_dir" -j2 --target mouse-update-rate xclose >/dev/null

work=$(mktemp -d)
xvfb_pid= app_pid=
cleanup() {
  for p in $app_pid $xvfb_pid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

step "building the package"
(cd "$work" && cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log") ||
  die "cpack failed: $(cat "$work/cpack.log")"
deb=$(find "$work/out" -maxdepth 1 -name "${package}_*.deb" | head -n1)
[[ -n $deb ]] || die "cpack made no ${package}_*.deb"
step "built $(basename "$deb")"
depends=$(dpkg-deb --field "$deb" Depends)
step "Depends: $depends"
[[ $depends == *libqt6widgets6* ]] || die "the shared-library dependencies were not filled in"
# The ABI the installed Qt provides, by the name of this release's Qt.
qt_abi=$(dpkg-query -W -f='${Provides}\n' libqt6core6 libqt6core6t64 2>/dev/null |
         grep -Eo 'qt6-base(-private)?-abi \(= [^)]+\)' | head -n1 || true)
[[ -n $qt_abi ]] || die "the installed QtCore package provides no Qt ABI to hold to"
[[ $depends == *"$qt_abi"* ]] || die "the package does not hold to the Qt its platform plugin was built with ($qt_abi)"
recommends=$(dpkg-deb --field "$deb" Recommends)
step "Recommends: $recommends"
[[ $recommends == *qt6-wayland* ]] || die "the package does not recommend qt6-wayland"

step "lintian"
# --fail-on none: the verdict is ours, from the tags. The maintainer address is
# a placeholder until the project has a public contact: lintian reports it in
# the Maintainer field and in the changelog's trailer line, and nothing else
# may be left at error or warning level.
placeholder_tags='bogus-mail-host|bogus-mail-host-in-debian-changelog'
lintian --tag-display-limit 0 --fail-on none "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
  die "lintian failed: $(cat "$work/lintian.err")"
problems=$(grep -E '^[EW]: ' "$work/lintian.log" | grep -Ev "^[EW]: $package: ($placeholder_tags) " || true)
[[ -z $problems ]] || die "lintian:"$'\n'"$problems"
if grep -Eq "^[EW]: $package: ($placeholder_tags) " "$work/lintian.log"; then
  step "lintian: no error or warning but the maintainer address, $(dpkg-deb --field "$deb" Maintainer)," \
       "a placeholder until the project has a public contact (bogus-mail-host)"
else
  step "lintian: no error or warning"
fi

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
  die "$package is already installed; remove it first so the check starts clean"
fi

step "installing"
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$work/install.log" 2>&1 ||
  die "apt-get install failed: $(cat "$work/install.log")"
dpkg -L "$package" >"$work/files"

desktop=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
for f in /usr/bin/mouse-update-rate "$desktop" "$metainfo" \
         /usr/share/icons/hicolor/32x32/apps/mouse-update-rate.png \
         /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.gz \
         /usr/share/man/man1/mouse-update-rate.1.gz; do
  grep -qx "$f" "$work/files" || die "the package does not hold $f"
done
[[ $(man -w mouse-update-rate 2>&1) == /usr/share/man/man1/mouse-update-rate.1.gz ]] ||
  die "man does not find the manual page: $(man -w mouse-update-rate 2>&1)"
[[ -z $(desktop-file-validate "$desktop") ]] || die "desktop-file-validate: $(desktop-file-validate "$desktop")"
appstreamcli validate --no-net --strict "$metainfo" >"$work/appstream.log" ||
  die "appstreamcli: $(cat "$work/appstream.log")"

step "launching the menu entry's Exec line under Xvfb"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || die "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(head -n1 "$work/display")
# The Exec line as a launcher runs it: field codes dropped, found on PATH, in a
# plain environment.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ *%[fFuUdDnNickvm]//g')
(cd / && exec env -i PATH=/usr/bin:/bin HOME="$work" DISPLAY="$display" sh -c "exec $exec_line") \
  >"$work/app.log" 2>&1 &
app_pid=$!
DISPLAY=$display "$build_dir/tools/xclose/xclose" --timeout 20 >/dev/null ||
  die "no window appeared: $(cat "$work/app.log")"
app_exit=0
wait "$app_pid" || app_exit=$?
app_pid=
((app_exit == 0)) || die "the program exited with $app_exit after its window was closed"
step "window appeared and closed; exit code 0"

step "purging"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package" >"$work/remove.log" 2>&1 ||
  die "apt-get purge failed: $(cat "$work/remove.log")"
status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
[[ -z $status || $status == *not-installed ]] || die "dpkg still lists $package after the purge: $status"
while read -r f; do
  [[ -d $f || ! -e $f ]] || die "$f is left after the purge"
done <"$work/files"
step "OK: built, installed, launched, closed and purged cleanly"
