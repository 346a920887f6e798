#!/usr/bin/env bash
# Runs the source-entry derivation on each fixture apt configuration and
# compares its output and exit status with what the fixture expects.
set -uo pipefail
tool=$1 cases=$2
fail=0
err=$(mktemp)
for dir in "$cases"/*/; do
  name=$(basename "$dir")
  out=$("$tool" "$dir/etc" bookworm 2>"$err"); status=$?
  want_status=$(cat "$dir/status")
  if [ "$status" != "$want_status" ]; then
    echo "$name: exit status $status, expected $want_status"; cat "$err"; fail=1
  fi
  if [ "$out" != "$(cat "$dir/expected")" ]; then
    echo "$name: output differs:"; diff <(printf '%s\n' "$out") "$dir/expected"; fail=1
  fi
  if [ "$want_status" = 1 ] && ! grep -q "bookworm" "$err"; then
    echo "$name: the failure message does not say what was sought"; fail=1
  fi
done
rm -f "$err"
exit $fail
