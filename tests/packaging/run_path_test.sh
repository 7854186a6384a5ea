#!/usr/bin/env bash
# Every ELF file of a build folder (programs, modules, tests, benchmarks, tools: told apart by
# their first bytes, not by their names) names only absolute or $ORIGIN-based folders in its run
# path (DT_RPATH or DT_RUNPATH). An empty entry, or a relative one, has the loader look for
# libraries in the folder the program was started in.
#
#   run_path_test.sh <build folder>
#
# Build folders nested inside this one (build/test inside build/) are theirs to check, and what
# the tests make while they run (test-tmp) is not part of the build.
set -euo pipefail
export LC_ALL=C
build="${1:?usage: run_path_test.sh <build folder>}"
fail() { echo "run path test: $*" >&2; exit 1; }
[ -d "$build" ] || fail "$build is not a folder"
build="$(cd "$build" && pwd)"

prune=(-path "$build/test-tmp")
while IFS= read -r -d '' cache; do
  prune+=(-o -path "$(dirname "$cache")")
done < <(find "$build" -mindepth 2 -name CMakeCache.txt -print0)

elves=()
while IFS= read -r -d '' file; do
  magic=""
  IFS= read -r -N 4 magic <"$file" 2>/dev/null || true
  if [ "$magic" = $'\x7fELF' ]; then
    elves+=("$file")
  fi
done < <(find "$build" \( "${prune[@]}" \) -prune -o -type f -print0)
[ "${#elves[@]}" -gt 0 ] || fail "no ELF file in $build: is it a build folder?"

# One readelf for all: with more than one file it heads each file's part with "File: <name>".
if ! dynamic=$(readelf -d -W "${elves[@]}" 2>&1); then
  fail "readelf cannot read every ELF file of $build: $(grep -i 'error\|warning' <<<"$dynamic" | head -n 5)"
fi
report=$(awk -v only="${elves[0]}" '
  BEGIN { file = only }
  /^File: / { file = substr($0, 7); next }
  /\((RPATH|RUNPATH)\)/ {
    tag = ($0 ~ /\(RPATH\)/) ? "RPATH" : "RUNPATH"
    value = $0
    sub(/^[^[]*\[/, "", value)
    sub(/\][^]]*$/, "", value)
    with_path++
    count = split(value, entries, ":")
    if (count == 0) { count = 1; entries[1] = "" }
    for (i = 1; i <= count; i++) {
      entry = entries[i]
      if (entry == "") why = "an empty entry (the working folder)"
      else if (entry ~ /^\// || entry ~ /^\$ORIGIN(\/|$)/ || entry ~ /^\$\{ORIGIN\}(\/|$)/) continue
      else why = "a relative entry \"" entry "\""
      printf "BAD %s: %s [%s] has %s\n", file, tag, value, why
    }
  }
  END { printf "WITH %d\n", with_path }
' <<<"$dynamic")

bad=$(sed -n 's/^BAD //p' <<<"$report")
if [ -n "$bad" ]; then
  echo "$bad" >&2
  fail "$(wc -l <<<"$bad") run path entries that name no absolute folder, in $build"
fi
echo "run path test: ${#elves[@]} ELF files in $build, $(sed -n 's/^WITH //p' <<<"$report") with a run path, \
every entry absolute or \$ORIGIN-based"
