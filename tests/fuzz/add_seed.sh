#!/usr/bin/env bash
# Adds a drawing to the seed corpus of the drawing-file targets:
#   add_seed.sh FILE.qvd NAME   the body of the drawing file (its frame left out, as fuzz_qvd
#                               takes it) becomes corpus/qvd/NAME.body
#   add_seed.sh FILE.dxf NAME   the file becomes corpus/dxf/NAME.dxf
# A drawing file's frame is 25 bytes (magic with its NUL, version, body length) before the body
# and the 4-byte checksum after it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
file=${1:?usage: add_seed.sh FILE.qvd|FILE.dxf NAME}
name=${2:?usage: add_seed.sh FILE.qvd|FILE.dxf NAME}
case "$file" in
  *.qvd) tail -c +26 "$file" | head -c -4 >"$here/corpus/qvd/$name.body" ;;
  *.dxf) cp "$file" "$here/corpus/dxf/$name.dxf" ;;
  *) echo "add_seed.sh: a .qvd or .dxf file, please" >&2; exit 2 ;;
esac
