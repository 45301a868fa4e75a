#!/usr/bin/env bash
# Validates the AppStream component strictly (warnings and infos fail too) and
# allows only the findings below, each for its reason:
#   url-homepage-missing    the project has no public web address yet, and
#                           none is made up; it needs one before it is published.
#   unknown-tag developer   AppStream before 1.0 (Debian 12's 0.16) does not
#                           know the <developer> element that 1.0 asks for.
#   check-metainfo.sh FILE
set -uo pipefail
file=$1

version=$(appstreamcli --version | sed -n 's/^AppStream version: *//p')
[[ -n $version ]] || { echo "FAIL: no version from appstreamcli --version"; exit 1; }
allowed=("url-homepage-missing")
((${version%%.*} >= 1)) || allowed+=("unknown-tag developer")

report=$(appstreamcli validate --no-net --strict "$file" 2>&1)
status=$?
echo "$report"

failures=0
findings=0
# A finding reads "W: COMPONENT:LINE: TAG [DETAIL]".
while IFS= read -r line; do
  [[ $line =~ ^[EWIP]:\ [^:]*:[^:]*:\ (.*)$ ]] || continue
  findings=$((findings + 1))
  finding=${BASH_REMATCH[1]}
  ok=0
  for allow in "${allowed[@]}"; do
    [[ $finding == "$allow" ]] && ok=1
  done
  ((ok)) || { echo "FAIL: not an allowed finding: $finding"; failures=$((failures + 1)); }
done <<<"$report"

# A failure without a finding (the file unreadable, a crash) fails too.
if ((status != 0 && findings == 0)); then
  echo "FAIL: appstreamcli ended with status $status and no finding"
  failures=$((failures + 1))
fi
echo "AppStream $version: $findings finding(s), $failures not allowed"
((failures == 0))
