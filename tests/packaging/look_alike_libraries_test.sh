#!/usr/bin/env bash
# Started in a folder that holds a look-alike of every library the modules need (each one they
# name, and each one those name in turn), the console loads every module and none of the
# look-alikes. Shown twice: no look-alike's constructor ran (each leaves a marker file), and the
# loader's own account (LD_DEBUG=libs) tried no file in that folder, since a look-alike it opened
# and then refused would leave no marker.
#
#   look_alike_libraries_test.sh <morvane> <C compiler> <module>...
set -euo pipefail
export LC_ALL=C
program="$1" cc="$2"
shift 2
modules=("$@")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
fail() { echo "look-alike test: $*" >&2; exit 1; }
[ "${#modules[@]}" -gt 0 ] || fail "no module given"

mkdir -p "${MORVANE_TEST_TMP:-/tmp}"
work="$(mktemp -d "${MORVANE_TEST_TMP:-/tmp}/look-alike-XXXXXX")"
trap 'rm -rf "$work"' EXIT
work="$(cd "$work" && pwd -P)"
start="$work/start"  # the folder the program is started in, where the look-alikes lie
mkdir -p "$start" "$work/markers" "$work/data" "$work/home" "$work/trace" "$work/elsewhere"

# The names as the modules' libraries ask for them, and where each real one is. ldd runs from a
# folder of its own, so that what it finds is the installed library and never a look-alike.
declare -A real=()
for module in "${modules[@]}"; do
  [ -f "$module" ] || fail "the module $module is missing"
  listing=$(cd "$work/elsewhere" && ldd "$module") || fail "ldd cannot read $module"
  while read -r name arrow path _; do
    if [ "$arrow" = "=>" ]; then
      [ "$path" != not ] || fail "$(basename "$module") needs $name, which is not installed"
    elif [[ $name == /* ]]; then
      path="$name"
    else
      path=-  # the kernel's vDSO: no file
    fi
    real["$(basename "$name")"]="$path"
  done <<<"$listing"
done
for name in "${!real[@]}"; do
  printf '%s\0%s\0' "${real[$name]}" "$name"
done | xargs -0 -n 2 -P 4 "$here/make_look_alike.sh" "$cc" "$start" "$work/markers" ||
  fail "the look-alikes could not be made"
echo "look-alike test: ${#real[@]} look-alikes in the start folder: $(tr '\n' ' ' <<<"$(printf '%s\n' "${!real[@]}" | sort)")"

# A file that is no PDF: the reader's module is loaded to find that out.
printf '%%PDF-1.4\nno statement\n' >"$work/statement.pdf"
requests=(
  '{"id":1,"cmd":"db_setup","args":{"password":"geheim123"}}'
  '{"id":2,"cmd":"export_xlsx","args":{"path":"'"$work"'/export.xlsx","sheet":"S","headers":["a"],"rows":[[1]],"widths":[9]}}'
  '{"id":3,"cmd":"pdf_parse","args":{"path":"'"$work"'/statement.pdf"}}'
  '{"id":4,"cmd":"ai_status"}'
  '{"id":5,"cmd":"plugin:image|from_bytes","args":{"bytes":[1,2,3]}}'
)
# What the loader does is read from this build's files alone: no library path or preload of the
# caller's takes part.
set +e
replies=$(printf '%s\n' "${requests[@]}" |
  (cd "$start" && env -u LD_LIBRARY_PATH -u LD_PRELOAD XDG_DATA_HOME="$work/data" HOME="$work/home" \
    LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/trace/ld" "$program" --console 2>"$work/stderr"))
status=$?
set -e
# The setup's reply holds the recovery key: it is never printed.
shown="$(grep -v '^{"id":1,"ok":' <<<"$replies" || true)"
trace=$(cat "$work"/trace/ld.*) || fail "the loader left no account of its work"
for module in "${modules[@]}"; do
  grep -q "calling init: .*/$(basename "$module")\$" <<<"$trace" || fail "$(basename "$module") was never loaded"
done

# A relative name is tried in the working folder, which is the start folder here.
tried=$(awk -v start="$start/" '/trying file=/ {
  file = substr($0, index($0, "trying file=") + 12)
  if (file !~ /^\// || index(file, start) == 1) print file
}' <<<"$trace" | sort -u)
markers=$(ls -A "$work/markers")
# Shown: the names tried in the folder itself, before those in the loader's subfolders there.
[ -z "$tried" ] || echo "look-alike test: the loader tried $(wc -l <<<"$tried") files in the start folder, among them:" \
  "$(awk -F/ '{ print NF "\t" $0 }' <<<"$tried" | sort -n | cut -f2 | head -n 12 | tr '\n' ' ')" >&2
[ -z "$markers" ] || echo "look-alike test: look-alikes were loaded and ran: $(tr '\n' ' ' <<<"$markers")" >&2
[ -z "$tried$markers" ] || exit 1

[ "$status" -eq 0 ] || fail "the console ended with $status: $shown $(tail -n 5 "$work/stderr")"
expect() { grep -q "$1" <<<"$replies" || fail "$2; the program answered: $shown"; }
expect '^{"id":1,"ok":' "the database was not set up"
expect '^{"id":2,"ok":' "the spreadsheet export failed"
expect '^{"id":3,"' "the PDF reader did not answer"
expect '^{"id":4,"ok":{' "the assistant's status did not come"
expect '^{"id":5,"err":"the image cannot be read: ' "the image decoder did not run"
! grep -q 'cannot be loaded' <<<"$replies" || fail "a module was not loaded: $shown"
[ -s "$work/export.xlsx" ] || fail "the export wrote no file"

echo "look-alike test: every module loaded, no look-alike opened or run"
