#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each for a short, fixed number of executions.
# Usage: scripts/fuzz.sh [runs]   (by hand: scripts/fuzz.sh 10000000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-20000}"
shopt -s nullglob
targets=(fuzz/*.cmake)
if ((${#targets[@]} == 0)); then
  echo "fuzz: no targets"
  exit 0
fi
CC=clang-14 CXX=clang++-14 cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --parallel "$(nproc)"
# The targets run side by side (each is single-threaded); a crash in any fails the run.
pids=()
names=()
for t in "${targets[@]}"; do
  name="$(basename "$t" .cmake)"
  work="build-fuzz/corpus-$name"
  mkdir -p "$work"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
  echo "fuzz: $name, $runs runs"
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/fuzz_$name" -runs="$runs" -seed=1 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    "$work" "${seeds[@]}" >"build-fuzz/$name.log" 2>&1 &
  pids+=("$!")
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]} passed"
    tail -n 6 "build-fuzz/${names[$i]}.log"
  else
    echo "fuzz: ${names[$i]} FAILED"
    tail -n 60 "build-fuzz/${names[$i]}.log"
    failed=1
  fi
done
exit "$failed"
