#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UBSan) into ./build-fuzz and runs each for
# a bounded time on its seed corpus (tests/fuzz/corpus/<target>) plus what earlier runs found
# (build-fuzz/corpus/<target>). Prints executions, time and crashes per target; fails when a target
# crashed (the input is kept in build-fuzz/artifacts/).
# Usage: bash scripts/fuzz.sh [seconds per target, default 25] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-25}
shift || true
all=(fuzz_ini fuzz_record_reader fuzz_bmp fuzz_gif fuzz_png fuzz_jpeg)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZOLMAR_FUZZ=ON -DZOLMAR_BUILD_TESTS=OFF -DZOLMAR_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --parallel "$jobs" --target "${targets[@]}"

mkdir -p build-fuzz/artifacts build-fuzz/logs
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
summary=()
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  mkdir -p "$work"
  log=build-fuzz/logs/$t.log
  start=$(date +%s)
  rc=0
  # Scratch files on a RAM disk where there is one: the targets write and sync files for every input.
  scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
  (cd build-fuzz && TMPDIR=$scratch "./tests/fuzz/$t" -max_total_time="$secs" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="artifacts/$t-" "corpus/$t" "../tests/fuzz/corpus/$t") >"$log" 2>&1 || rc=$?
  rm -rf "$scratch"
  took=$(( $(date +%s) - start ))
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  crashes=$(ls build-fuzz/artifacts | grep -c "^$t-" || true)
  if [ "$rc" -ne 0 ]; then
    failed=1
    echo "---- $t failed (exit $rc); end of its log:"
    tail -n 40 "$log"
  fi
  summary+=("$(printf '%-20s %12s executions %6ss  exit %s  crash files %s' "$t" "$runs" "$took" "$rc" "$crashes")")
done
echo "Fuzzing, $secs s per target:"
printf '  %s\n' "${summary[@]}"
exit $failed
