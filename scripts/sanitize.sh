#!/usr/bin/env bash
# Builds the store's tests (store_tests), the soak with the crash and turn stress tests
# (store_endurance_tests), their worker programs and the common tests (common_tests: the INI classes) with
# clang, AddressSanitizer and UBSan into ./build-sanitize, and runs their cases headless. Undefined
# behaviour ends the program that meets it (-fno-sanitize-recover=undefined), in a test as in a worker,
# and so fails its test; so does a memory fault or a leak. Prints the build and the run time.
# Usage: bash scripts/sanitize.sh [ctest arguments, e.g. -R Soak]
set -euo pipefail
cd "$(dirname "$0")/.."
programs=(store_tests store_endurance_tests common_tests)
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4

start=$(date +%s)
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZOLMAR_SANITIZE=ON -DZOLMAR_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize --parallel "$jobs" --target "${programs[@]}"
built=$(date +%s)

# The runtimes' symbolizer comes with llvm-14 (scripts/setup.sh), under its versioned folder.
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
rc=0
ctest --test-dir build-sanitize -L '^(store_tests|common_tests)$' --output-on-failure --parallel "$(nproc)" \
  --timeout 600 "$@" || rc=$?
# The soak, crash and turn stress tests each run many processes for a bounded time and count what they
# got done: two at a time and apart from the others. The sanitized code runs about five times slower: the
# soak runs 90 s instead of 12 to get at least as much done as a plain run (dead and late locks lifted,
# numbers past the 999th), also on a busy machine, and its late computers hold their locks five times
# longer, so that the others still meet them. The crash test beside it takes about as long.
ZOLMAR_SOAK_MS=${ZOLMAR_SOAK_MS:-90000} ZOLMAR_SOAK_SLOWER=${ZOLMAR_SOAK_SLOWER:-5} \
  ctest --test-dir build-sanitize -L '^store_endurance_tests$' --output-on-failure --parallel 2 \
  --timeout 600 "$@" || rc=$?
echo "Sanitizer build: $((built - start)) s to build, $(( $(date +%s) - built )) s to run ${programs[*]}"
exit $rc
