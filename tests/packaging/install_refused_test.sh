#!/usr/bin/env bash
# A build with the test seams refuses `cmake --install`, says why, and puts nothing in place.
set -euo pipefail
build="$1"
mkdir -p "${MORVANE_TEST_TMP:-/tmp}"  # run alone, no other test has made it yet
prefix="$(mktemp -d "${MORVANE_TEST_TMP:-/tmp}/install-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT

fail() { echo "install refused test: $*" >&2; exit 1; }
if output=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
  fail "the install of a build with the test seams went ahead"
fi
# CMake wraps long messages: compare with the white space folded.
grep -q "This build has the test seams (MORVANE_TEST_HOOKS=ON): it is never installed or packaged" \
  <<<"$(tr -s ' \n' '  ' <<<"$output")" ||
  fail "the install failed without saying why: $output"
[ -z "$(ls -A "$prefix")" ] || fail "the refused install left files: $(ls -R "$prefix")"
echo "1 passed, 0 failed"
