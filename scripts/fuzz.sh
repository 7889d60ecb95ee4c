#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the address and undefined-behaviour
# sanitizers (build-fuzz/), then runs each of them for FUZZ_SECONDS (default 60) on a copy of its
# seed corpus, all at once. Any crash, leak, hang, memory blow-up or sanitizer report fails the
# run; its input is left in build-fuzz/findings/ (add it to tests/fuzz/regressions/NAME/ once
# fixed). FUZZ_TARGETS limits the run to some targets (names without fuzz_).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
  -DQV_WERROR=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
targets=${FUZZ_TARGETS:-$(cd "$root/tests/fuzz" && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')}
findings="$build/findings"
rm -rf "$build/corpus-run" "$findings"
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for name in $targets; do
  corpus="$build/corpus-run/$name"
  mkdir -p "$corpus"
  cp "$root/tests/fuzz/corpus/$name/." "$corpus/" -r
  (
    cd "$findings"
    "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -max_len=65536 -seed=1 -artifact_prefix="$findings/$name-" -print_final_stats=1 "$corpus" \
      >"$findings/$name.log" 2>&1
  ) &
  pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  name=${entry#*:}
  if wait "$pid"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$findings/$name.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz_$name: clean, $runs inputs in ${seconds}s"
  else
    failed=$((failed + 1))
    echo "fuzz_$name: FOUND A FAULT (log: $findings/$name.log)"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$findings/$name.log" | head -n 8 || true
  fi
done
total=$(echo $targets | wc -w)
echo "$((total - failed)) passed, $failed failed"
[ "$failed" = 0 ]
