#!/usr/bin/env bash
# `cmake --install` of the build tree into a temporary prefix: the two programs, the modules they
# load (found from where they were installed, not from the build tree), the desktop entry (valid,
# naming the installed program), the icon in every hicolor size and the AppStream metainfo.
set -euo pipefail
build="$1"
mkdir -p "${MORVANE_TEST_TMP:-/tmp}"  # run alone, no other test has made it yet
prefix="$(mktemp -d "${MORVANE_TEST_TMP:-/tmp}/install-XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install test: $*" >&2; exit 1; }
[ -x "$prefix/bin/morvane" ] || fail "bin/morvane is missing"
if [ -x "$build/src/morvane-desktop" ]; then
  [ -x "$prefix/bin/morvane-desktop" ] || fail "bin/morvane-desktop is missing"
fi
for module in curl poppler xlsxwriter platform; do
  compgen -G "$prefix/lib*/morvane/morvane-$module.so" >/dev/null || fail "the module morvane-$module.so is missing"
done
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
metainfo="$prefix/share/metainfo/com.morvane.app.metainfo.xml"
[ -f "$metainfo" ] || fail "the metainfo file is missing"
appstreamcli validate --strict --no-net "$metainfo" >/dev/null || fail "appstreamcli refused the metainfo file"

# The installed program runs from where it was put, and each of its modules loads from there: a
# missing one would answer "a part of Morvane cannot be loaded" instead.
replies=$(printf '%s\n' '{"id":1,"cmd":"plugin:app|version"}' \
  '{"id":2,"cmd":"export_xlsx","args":{"path":"'"$prefix"'/t.xlsx","sheet":"S","headers":["a"],"rows":[[1]],"widths":[9]}}' \
  '{"id":3,"cmd":"pdf_parse","args":{"path":"'"$prefix"'/missing.pdf"}}' \
  '{"id":4,"cmd":"ai_status"}' \
  '{"id":5,"cmd":"plugin:image|from_bytes","args":{"bytes":[1,2,3]}}' \
  | XDG_DATA_HOME="$prefix/data" "$prefix/bin/morvane" --console)
expect() { grep -q "$1" <<<"$replies" || fail "$2; the program answered: $replies"; }
expect '^{"id":1,"ok":"1.0.3"}$' "the installed program does not answer"
expect '^{"id":2,"ok":1}$' "the spreadsheet export failed"
expect '^{"id":3,"err":"REGEX_FAILED|"}$' "the PDF reader did not run"
expect '^{"id":4,"ok":{' "the HTTP client did not run"
expect '^{"id":5,"err":"the image cannot be read: ' "the image decoder did not run"
echo "1 passed, 0 failed"
