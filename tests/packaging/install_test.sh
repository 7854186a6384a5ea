#!/usr/bin/env bash
# `cmake --install` of the build tree into a temporary prefix: the two programs, the desktop entry
# (valid, naming the installed program) and the icon in every hicolor size.
set -euo pipefail
build="$1"
prefix="$(mktemp -d "${MORVANE_TEST_TMP:-/tmp}/install-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install test: $*" >&2; exit 1; }
[ -x "$prefix/bin/morvane" ] || fail "bin/morvane is missing"
if [ -x "$build/src/morvane-desktop" ]; then
  [ -x "$prefix/bin/morvane-desktop" ] || fail "bin/morvane-desktop is missing"
fi
entry="$prefix/share/applications/com.morvane.app.desktop"
[ -f "$entry" ] || fail "the desktop entry is missing"
desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
grep -qx "Exec=$prefix/bin/morvane" "$entry" || fail "the entry does not start the installed program: $(grep Exec "$entry")"
grep -qx "Categories=Office;Finance;" "$entry" || fail "the entry's categories are wrong"
grep -qx "Comment=Lokale KI-gestützte Finanzanalyse" "$entry" || fail "the entry's comment is wrong"
for size in 16 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/com.morvane.app.png"
  [ -f "$icon" ] || fail "the ${size}px icon is missing"
  # The PNG header holds the width and the height as 32-bit big-endian numbers at bytes 16 to 23.
  dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ' | sed 's/^ //')
  [ "$dims" = "0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))" ] || fail "the ${size}px icon measures $dims"
done
# The installed program runs from where it was put.
printf '%s\n' '{"id":1,"cmd":"plugin:app|version"}' | XDG_DATA_HOME="$prefix/data" "$prefix/bin/morvane" --console \
  | grep -qx '{"id":1,"ok":"1.0.3"}' || fail "the installed program does not answer"
echo "1 passed, 0 failed"
