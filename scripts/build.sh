#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default build/). SANITIZE=1 builds with ASan and UBSan;
# JOBS sets the number of parallel compile jobs (default: every core); BUILD_TYPE the CMake build
# type (default RelWithDebInfo); QV_WERROR=ON makes warnings errors (as CI does).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${BUILD_DIR:-$root/build}
extra=()
[ "${SANITIZE:-0}" = 1 ] && extra+=(-DQV_SANITIZE=ON)
[ "${BENCH:-0}" = 1 ] && extra+=(-DQV_BENCH=ON)
extra+=(-DQV_WERROR="${QV_WERROR:-OFF}")
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "${extra[@]}" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
