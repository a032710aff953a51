#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# npm pack of the built web folder gives a package that installs by unpacking, and the
# example of its README, run against the unpacked package, prints what the README says.
#     package_test.sh WEB_FOLDER
set -euo pipefail
web=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$web" && npm pack --silent --pack-destination "$work" > "$work/packed")
tarball=$work/$(tail -1 "$work/packed")
mkdir -p "$work/node_modules/kiro"
tar xzf "$tarball" -C "$work/node_modules/kiro" --strip-components=1
for file in kiro.js kiro.d.ts kiro-core.js kiro-core.wasm package.json README.md; do
  [ -f "$work/node_modules/kiro/$file" ] || { echo "npm pack left out $file"; exit 1; }
done
# The fenced block after each marker.
block() { awk -v marker="<!-- $1 -->" '$0 == marker {on = 1; next} on && /^```/ {if (fenced) exit; fenced = 1; next} on && fenced' "$web/README.md"; }
block "kiro-js example" > "$work/example.js"
block "kiro-js output" > "$work/expected.txt"
[ -s "$work/example.js" ] && [ -s "$work/expected.txt" ] || { echo "README example not found"; exit 1; }
(cd "$work" && node example.js) > "$work/actual.txt"
diff -u "$work/expected.txt" "$work/actual.txt"
# The declarations, through the package as a TypeScript user finds them.
if command -v tsc > /dev/null; then
  cp "$(dirname "$0")/types_check.ts" "$work/"
  (cd "$work" && tsc --noEmit --strict --target es2020 --lib es2020,dom --module commonjs \
    --moduleResolution node types_check.ts)
  echo "tsc --strict accepts the declarations"
fi
echo "npm pack: $(basename "$tarball"); its README example prints what the README shows"
