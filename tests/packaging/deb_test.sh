#!/usr/bin/env bash
# The Debian package of a build without the test seams: made with CPack in the build folder,
# shown, installed with dpkg, used (the installed console answers `db_status`; its desktop entry
# and metainfo validate) and removed again. Needs root or sudo; CI runs it.
set -euo pipefail
build="$1"
fail() { echo "package test: $*" >&2; exit 1; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

rm -f "$build"/morvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/morvane_*.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb" | awk '$6 !~ /\/$/ {print $6}'

as_root dpkg -i "$deb" >/dev/null
trap 'as_root dpkg --purge morvane >/dev/null 2>&1 || true' EXIT
data="$(mktemp -d)"
reply=$(printf '%s\n' '{"id":1,"cmd":"db_status"}' | XDG_DATA_HOME="$data" /usr/bin/morvane --console)
rm -rf "$data"
[ "$reply" = '{"id":1,"ok":"needs_setup"}' ] || fail "the installed program answered: $reply"
desktop-file-validate /usr/share/applications/com.morvane.app.desktop || fail "desktop-file-validate refused the entry"
grep -qx "Exec=/usr/bin/morvane" /usr/share/applications/com.morvane.app.desktop || fail "the entry names another program"
appstreamcli validate --strict --no-net /usr/share/metainfo/com.morvane.app.metainfo.xml >/dev/null ||
  fail "appstreamcli refused the installed metainfo"

as_root dpkg -r morvane >/dev/null
trap - EXIT
[ ! -e /usr/bin/morvane ] || fail "/usr/bin/morvane is still there after the removal"
as_root dpkg --purge morvane >/dev/null  # nor does dpkg keep a record of it
echo "package test: built, installed, used and removed $(basename "$deb")"
