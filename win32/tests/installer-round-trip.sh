#!/usr/bin/env bash
# The Windows installer's round trip under Wine, in a private prefix made for
# this run: makes the installer with CPack (NSIS), checks that it is 64-bit,
# installs it silently (/S), finds the program's files, the Start-menu
# shortcut (its target, working folder and arguments) and the Uninstall key
# with its values, opens the shortcut and sees the program's window, closes
# it, starts the shortcut's target and closes it again (exit code 0), runs the key's
# QuietUninstallString and finds the files, the shortcut and the keys gone.
# Needs an X display (run-with-xvfb.sh). Wine's menu builder is off (a DLL
# override) and HOME and the XDG folders lie in the run's temporary folder,
# so nothing reaches the host user's menus, desktop or file associations;
# the check ends by finding no desktop entry there either.
#   installer-round-trip.sh BUILD_DIR WINE WINESERVER XCLOSE OBJDUMP LOG
set -euo pipefail
build_dir=$1 wine=$2 wineserver=$3 xclose=$4 objdump=$5 log=$6
here=$(dirname "$0")
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")

work=$(mktemp -d)
export HOME=$work/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export WINEPREFIX=$work/prefix WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
mkdir -p "$HOME"
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
step() { echo "-- $*"; }
# Runs a Wine program, its own messages to the log; returns its exit code.
wine_run() { "$wine" "$@" >>"$log" 2>&1; }
# The values of a registry key as "NAME=DATA" lines (64-bit view); fails when there is no key.
reg_values() {
  "$wine" reg query "$1" /reg:64 2>>"$log" | tr -d '\r' |
    sed -n 's/^ \{4\}\([^ ].*[^ ]\) \{4\}REG_[A-Z_]* \{4\}\(.*\)$/\1=\2/p; s/^ \{4\}\([^ ].*[^ ]\) \{4\}REG_[A-Z_]*$/\1=/p'
  return "${PIPESTATUS[0]}"
}

step "the installer (cpack -G NSIS)"
(cd "$work" && cpack --config "$build_dir/CPackConfig.cmake" -G NSIS -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack -G NSIS"; }
installer=$work/out/mouse-update-rate-$version-win64.exe
[[ -f $installer ]] || fail "no $(basename "$installer") in: $(ls "$work/out")"
"$objdump" -f "$installer" | grep -q 'file format pei-x86-64' || fail "the installer is not a 64-bit program"
echo "made $(basename "$installer"): $(stat -c %s "$installer") bytes, 64-bit"

step "a private prefix, without the menu builder"
wine_run wineboot -i || fail "wineboot"
wine_run reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f || fail "reg add"

step "silent install (/S)"
wine_run "$installer" /S || fail "the installer exited with $?"
"$wineserver" -w  # and whatever it started

program_files=$WINEPREFIX/drive_c/Program\ Files
install_dir=$program_files/mouse\ update\ rate
menu_dir=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/mouse\ update\ rate
shortcut=$menu_dir/mouse\ update\ rate.lnk
for f in mouse-update-rate.exe LICENSE.txt README.txt Uninstall.exe; do
  [[ -f $install_dir/$f ]] || fail "no $f in $install_dir: $(ls "$install_dir" 2>&1)"
done
[[ ! -e $WINEPREFIX/drive_c/Program\ Files\ \(x86\)/mouse\ update\ rate ]] || fail "installed under Program Files (x86)"
cmp -s "$install_dir/mouse-update-rate.exe" "$build_dir/win32/mouse-update-rate.exe" &&
  fail "the installed .exe is not stripped"
wrestool -l "$install_dir/mouse-update-rate.exe" | grep -qF -- "--type=14 --name='MAINICON'" ||
  fail "the installed .exe has no icon"
echo "files: $(cd "$install_dir" && ls | tr '\n' ' ')"
[[ -f $shortcut ]] || fail "no Start-menu shortcut: $(find "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu" 2>&1)"
dir='C:\Program Files\mouse update rate'
{ read -r target && read -r working_dir && read -r arguments; } < <(python3 "$here/read-shortcut.py" "$shortcut") ||
  fail "the shortcut cannot be read"
[[ $target == "$dir\mouse-update-rate.exe" ]] || fail "the shortcut's target is '$target', not the program"
[[ $working_dir == "$dir" ]] || fail "the shortcut's working folder is '$working_dir', not the program's"
[[ -z $arguments ]] || fail "the shortcut passes arguments: '$arguments'"
echo "shortcut: Start Menu/Programs/mouse update rate/mouse update rate.lnk -> the program, in its folder (its icon is the .exe's MAINICON)"

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\mouse-update-rate'
values=$(reg_values "$key") || fail "no Uninstall key $key"
declare -A expected=(
  [DisplayName]='mouse update rate'
  [DisplayVersion]=$version
  [Publisher]='The mouse update rate authors'
  [DisplayIcon]="$dir\\mouse-update-rate.exe"
  [UninstallString]="\"$dir\\Uninstall.exe\""
  [QuietUninstallString]="\"$dir\\Uninstall.exe\" /S"
)
for name in DisplayName DisplayVersion Publisher DisplayIcon UninstallString QuietUninstallString; do
  got=$(sed -n "s/^$name=//p" <<<"$values")
  [[ $got == "${expected[$name]}" ]] || fail "$name is '$got', expected '${expected[$name]}'"
  echo "Uninstall key: $name = $got"
done
reg_values 'HKLM\Software\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\mouse-update-rate' >/dev/null &&
  fail "the key is in the 32-bit view"

step "the program from the shortcut"
# Opened by the shell, as a click on the Start-menu entry opens it. Wine's
# `start /wait` does not wait for what a shortcut starts, nor give its exit
# code (it takes no process back from the shell), so this run shows the
# window and sees every process of the prefix end after the close.
wine_run start "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\mouse update rate\\mouse update rate.lnk" ||
  fail "the shell did not open the shortcut"
"$xclose" --timeout 60 || fail "the shortcut showed no window"
timeout 30 "$wineserver" -w || fail "the program opened from the shortcut did not end after its window was closed"
echo "opened by the shell: its window was shown and closed, and the program ended"
# The exit code: the shortcut's target in its working folder, as the shell
# starts it, through `start /wait`, which gives a program's exit code.
"$wine" start /wait /d "$working_dir" "$target" >>"$log" 2>&1 &
started=$!
"$xclose" --timeout 60 || { kill "$started"; fail "the installed program showed no window"; }
code=0
wait "$started" || code=$?
[[ $code == 0 ]] || fail "the installed program exited with $code after its window was closed"
echo "the shortcut's target in its folder: its window was shown, closed, exit code 0"

step "silent uninstall (QuietUninstallString)"
quiet=$(sed -n 's/^QuietUninstallString=//p' <<<"$values")
# As Windows starts it: the quoted program, then its arguments.
[[ $quiet =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString is not a quoted program and arguments"
read -ra arguments <<<"${BASH_REMATCH[2]}"
wine_run "${BASH_REMATCH[1]}" "${arguments[@]}" || fail "the uninstaller exited with $?"
# The uninstaller runs on from a copy of itself in the temporary folder.
"$wineserver" -w
[[ ! -e $install_dir ]] || fail "left in Program Files: $(find "$install_dir")"
[[ ! -e $menu_dir ]] || fail "left in the Start menu: $(find "$menu_dir")"
! reg_values "$key" >/dev/null || fail "the Uninstall key is still there"
! reg_values 'HKLM\Software\The mouse update rate authors\mouse-update-rate' >/dev/null ||
  fail "the installer's own key is still there"
echo "the program's files, its Start-menu folder and both keys are gone"

step "nothing for the host's menus"
entries=$(find "$HOME" \( -name '*.desktop' -o -name '*.menu' \) 2>/dev/null)
[[ -z $entries ]] || fail "desktop entries were written: $entries"
echo "no .desktop or .menu file under HOME or the XDG folders"
echo "installer round trip passed"
