#!/usr/bin/env bash
# Packs a built web program for serving: its program, code and data each named by a hash of their
# content (so a browser may keep them for a year, and a new build is fetched afresh), the page
# pointed at those names, and beside every file its gzip form (and its brotli form where the brotli
# tool is installed), which slots-server --web sends to a browser that takes it.
# Usage: scripts/web/package.sh BUILT_PROGRAM_DIR OUT_DIR   (e.g. build/web/web/game build/web/site)
set -euo pipefail
in=${1:?the folder of the built program}
out=${2:?the folder to pack into}
prog=$(basename "$in")
[ -f "$in/$prog.js" ] && [ -f "$in/index.html" ] || { echo "package: no $prog.js or index.html in $in" >&2; exit 1; }
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
declare -A named
for ext in js wasm data; do
  f=$in/$prog.$ext
  [ -f "$f" ] || continue
  named[$ext]=$prog.$(sha256sum "$f" | cut -c1-16).$ext
  cp "$f" "$out.tmp/${named[$ext]}"
done
# The page loads the hashed program, which asks locateFile for its code and its data.
load="<script async src=\"$prog.js\"></script>"
locate="Module.locateFile = function (p) { return ({'$prog.wasm': '${named[wasm]:-$prog.wasm}', '$prog.data': '${named[data]:-$prog.data}'})[p] || p; };"
hashed="<script async src=\"${named[js]}\"></script>"
with="<script>$locate</script>"$'\n'"$hashed"
page=$(<"$in/index.html")
page=${page/"$load"/"$with"}
printf '%s\n' "$page" > "$out.tmp/index.html"
grep -q "${named[js]}" "$out.tmp/index.html" || { echo "package: the page does not load $prog.js as expected" >&2; exit 1; }
# A compressed form is kept only where it saves something (the packed pictures and sounds are
# compressed already).
for f in "$out.tmp"/*; do
  gzip -9 -k -n "$f"
  if command -v brotli >/dev/null 2>&1; then brotli -q 11 -k "$f"; fi
  for c in "$f.gz" "$f.br"; do
    if [ -f "$c" ] && [ $(($(stat -c %s "$c") * 100)) -gt $(($(stat -c %s "$f") * 95)) ]; then rm "$c"; fi
  done
done
# Whole or not at all: the folder a server serves is never half packed.
rm -rf "$out"
mv "$out.tmp" "$out"
echo "$out"
