#!/usr/bin/env bash
# Builds the module and the host program, then runs the demo script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
cd "$root/examples/demo"
"$build/bin/qvhost" demo.lsp
