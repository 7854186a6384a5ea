#!/usr/bin/env bash
# The shared front-end cache (cmake/front_end_build.cmake), driven with a stand-in for npm and for
# the embedding tool that record each run:
# - a build folder whose inputs another folder built before copies that folder's outputs and
#   builds nothing; a changed input builds anew;
# - a build that fails fails the command and stores nothing;
# - a cache that cannot be written costs only the saving: the build succeeds;
# - the cache keeps the entries used last, and removes a partial entry a stopped build left.
#
#   front_end_cache_test.sh <front_end_build.cmake>
set -euo pipefail
script="${1:?usage: front_end_cache_test.sh <front_end_build.cmake>}"
fail() { echo "front-end cache test: $*" >&2; exit 1; }
tmp="${MORVANE_TEST_TMP:-${TMPDIR:-/tmp}}"
mkdir -p "$tmp"
work="$(mktemp -d "$tmp/front-end-cache.XXXXXX")"
trap 'rm -rf "$work"' EXIT

root="$work/checkout"
mkdir -p "$root/ui/src" "$work/bin"
echo "first" >"$root/ui/src/main.ts"
echo "<html>" >"$root/ui/index.html"
printf '%s\n' "$root/ui/src/main.ts" "$root/ui/index.html" >"$work/inputs.txt"

# npm run --silent build -- --outDir <dist> --emptyOutDir: the dist holds the source it was made of.
cat >"$work/bin/npm" <<EOF
#!/usr/bin/env bash
set -e
echo "npm \$(cat "$root/ui/src/main.ts")" >>"$work/runs.log"
[ ! -e "$work/npm-fails" ] || exit 4
dist="\$6"
rm -rf "\$dist" && mkdir -p "\$dist/assets"
{ cat "$root/ui/src/main.ts"; echo "version \$VITE_MORVANE_VERSION"; } >"\$dist/assets/main.js"
EOF
cat >"$work/bin/embed" <<EOF
#!/usr/bin/env bash
set -e
echo "embed" >>"$work/runs.log"
cp "\$1/assets/main.js" "\$2"
EOF
chmod +x "$work/bin/npm" "$work/bin/embed"

cache="$work/cache"
# Builds the front end of build folder $1 through the cache folder $2.
build() {
  local folder="$work/$1"
  mkdir -p "$folder"
  (cd "$root/ui" && cmake "-DROOT=$root" "-DUI_DIR=$root/ui" "-DNPM=$work/bin/npm" -DVERSION=1.2.3 \
    -DBROTLI_VERSION=1.0.9 "-DINPUT_LIST=$work/inputs.txt" "-DEMBED=$work/bin/embed" \
    "-DDIST_DIR=$folder/ui-dist" "-DASSET_SOURCE=$folder/generated/asset_data.cpp" \
    "-DSTAMP=$folder/ui-dist.stamp" "-DCACHE_DIR=$2" -P "$script") >"$work/last.log" 2>&1
}
runs() { [ -f "$work/runs.log" ] && grep -c . "$work/runs.log" || echo 0; }
entries() { find "$cache" -mindepth 1 -maxdepth 1 -type d ! -name '.partial-*' | wc -l; }
expect_outputs() {
  local folder="$work/$1" text="$2"
  grep -qx "$text" "$folder/ui-dist/assets/main.js" || fail "$1: the front end is not the one of \"$text\""
  grep -qx "$text" "$folder/generated/asset_data.cpp" || fail "$1: the table is not the one of \"$text\""
  [ -f "$folder/ui-dist.stamp" ] || fail "$1: no stamp"
}

build one "$cache" || fail "the first build failed: $(cat "$work/last.log")"
expect_outputs one first
[ "$(runs)" = 2 ] || fail "the first build ran npm and the tool $(runs) times, not once each"
[ "$(entries)" = 1 ] || fail "the first build left $(entries) cache entries"

build two "$cache" || fail "the second folder failed: $(cat "$work/last.log")"
expect_outputs two first
[ "$(runs)" = 2 ] || fail "a second folder with the same inputs built the front end again"

echo "second" >"$root/ui/src/main.ts"
build two "$cache" || fail "the build after a change failed: $(cat "$work/last.log")"
expect_outputs two second
[ "$(runs)" = 4 ] || fail "a changed input did not build anew"
[ "$(entries)" = 2 ] || fail "a changed input left $(entries) entries, not 2"

# A failing build fails, leaves no stamp and stores nothing.
echo "third" >"$root/ui/src/main.ts"
touch "$work/npm-fails"
rm -f "$work/three/ui-dist.stamp"
if build three "$cache"; then fail "a failing npm build was reported as built"; fi
[ ! -e "$work/three/ui-dist.stamp" ] || fail "a failing build left a stamp"
[ "$(entries)" = 2 ] || fail "a failing build stored an entry"
rm "$work/npm-fails"

# A cache that cannot be written (its folder would lie below a file): the build has its outputs
# all the same.
echo "unwritable" >"$root/ui/src/main.ts"
touch "$work/a-file"
build four "$work/a-file/cache" || fail "an unwritable cache failed the build: $(cat "$work/last.log")"
expect_outputs four unwritable

# The entries used last are kept: "first" was used by the second folder before "second" was made,
# and is used again here, so after six more entries it is one of the six kept, "second" is not.
mkdir -p "$cache/.partial-stopped"
touch -d '2 hours ago' "$cache/.partial-stopped"
echo "first" >"$root/ui/src/main.ts"
sleep 1
build two "$cache" || fail "a build from the cache failed: $(cat "$work/last.log")"
for n in 1 2 3 4 5; do
  sleep 1
  echo "more $n" >"$root/ui/src/main.ts"
  build "more$n" "$cache" || fail "build $n failed: $(cat "$work/last.log")"
done
[ "$(entries)" = 6 ] || fail "the cache holds $(entries) entries, not the 6 used last"
[ ! -e "$cache/.partial-stopped" ] || fail "a stopped build's partial entry was kept"
before="$(runs)"
echo "first" >"$root/ui/src/main.ts"
build five "$cache" && expect_outputs five first
[ "$(runs)" = "$before" ] || fail "the entry used last but six was removed"
echo "second" >"$root/ui/src/main.ts"
build six "$cache" && expect_outputs six second
[ "$(runs)" = $((before + 2)) ] || fail "the entry used longest ago was kept"
echo "front-end cache test: passed"
