#!/usr/bin/env bash
# Builds the module and the host program, then runs the demo in a fresh copy of examples/demo
# (build/demo): its project database, then demo.lsp, every NN-*.lsp in order and finish.lsp on
# one drawing, which is saved (demo.qvd), exported (demo.dxf) and plotted (demo.svg, demo.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
run="$build/demo"
rm -rf "$run"
mkdir -p "$run"
cp -r "$root/examples/demo/." "$run/"
BUILD_DIR="$build" bash "$run/make_project_database.sh" "$run"
cd "$run"
shopt -s nullglob
parts=([0-9][0-9]-*.lsp)
export QV_SUPPORT_PATH="$run/blocks${QV_SUPPORT_PATH:+:$QV_SUPPORT_PATH}"
"$build/bin/qvhost" demo.lsp "${parts[@]}" finish.lsp
rsvg-convert demo.svg -o demo.png
echo "The demo's drawing, DXF and plot are in $run (demo.qvd, demo.dxf, demo.svg, demo.png)"
