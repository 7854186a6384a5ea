#!/usr/bin/env bash
# After scripts/test, scripts/run starts a program without the test seams: its start line says
# nothing of a test build. (That its seam variables change nothing, the user's build's own tests
# show: integration.SeamsOfThisBuild.)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
fail() { echo "user start test: $*" >&2; exit 1; }
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
replies=$(printf '%s\n' '{"id":1,"cmd":"db_status"}' '{"id":2,"cmd":"log_get","args":{}}' |
  XDG_DATA_HOME="$data" "$root/scripts/run" --console 2>/dev/null)
grep -qx '{"id":1,"ok":"needs_setup"}' <<<"$replies" || fail "the program answered: $replies"
grep -q '\[INFO\] \[app\] Morvane started"}$' <<<"$replies" || fail "no start line, or one of a test build: $replies"
echo "user start test: scripts/run started a program without the test seams"
