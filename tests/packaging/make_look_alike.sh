#!/usr/bin/env bash
# Makes a look-alike of a shared library: a library under the real one's file name that exports
# the real one's dynamic symbols in the same versions, so that the loader, had it found the
# look-alike first, would take it in the real one's place (a stub without the versions is refused
# once opened, and its code never runs). Its functions return 0; its constructor leaves the file
# <marker folder>/<name> behind, the sign that it was loaded.
#
#   make_look_alike.sh <C compiler> <into folder> <marker folder> <real library, or - for none> <name>
set -euo pipefail
export LC_ALL=C
cc="$1" into="$2" markers="$3" real="$4" name="$5"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/look-alike-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

cat >"$scratch/loaded.c" <<EOF
#include <fcntl.h>
#include <unistd.h>

__attribute__((constructor)) static void look_alike_loaded(void) {
  int fd = open("$markers/$name", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
}
EOF

# Every symbol is a label on the one body; a versioned one goes through .symver, which needs its
# version named in the version script. Type A entries are the versions themselves; the linker
# makes the section-boundary symbols of its own.
symbols=""
if [ "$real" != - ]; then
  symbols=$(nm -D --defined-only "$real") || { echo "make_look_alike: nm cannot read $real" >&2; exit 1; }
fi
awk -v asm="$scratch/symbols.s" -v map="$scratch/versions.map" '
  BEGIN { print "\t.text" > asm }
  NF < 3 || $2 == "A" { next }
  {
    sym = $3; ver = ""; at = ""
    if ((i = index(sym, "@")) > 0) {
      at = (substr(sym, i, 2) == "@@") ? "@@" : "@"
      ver = substr(sym, i + length(at)); sym = substr(sym, 1, i - 1)
    }
    if (sym ~ /^(_init|_fini|_edata|_end|__bss_start)$/ || seen[sym at ver]++) next
    if (ver == "") {
      printf "\t.globl \"%s\"\n\t.type \"%s\",@function\n\"%s\":\n", sym, sym, sym > asm
    } else {
      versions[ver] = 1; n++
      printf "\t.globl look_alike_%d\n\t.type look_alike_%d,@function\nlook_alike_%d:\n", n, n, n > asm
      printf "\t.symver look_alike_%d, \"%s%s%s\", remove\n", n, sym, at, ver > asm
    }
  }
  END {
    printf "\txorl %%eax, %%eax\n\tret\n\t.section .note.GNU-stack,\"\",@progbits\n" > asm
    printf "" > map
    for (v in versions) printf "%s { };\n", v > map
  }
' <<<"$symbols"

version_script=()
[ -s "$scratch/versions.map" ] && version_script=("-Wl,--version-script=$scratch/versions.map")
"$cc" -shared -fPIC -o "$into/$name" -Wl,-soname,"$name" "$scratch/loaded.c" "$scratch/symbols.s" "${version_script[@]}"
