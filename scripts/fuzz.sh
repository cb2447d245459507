#!/usr/bin/env bash
# Fuzzes one harness of fuzz/ with libFuzzer for a number of seconds:
#
#   scripts/fuzz.sh TARGET [SECONDS]      (TARGET as listed in fuzz/targets.h)
#
# Installs clang when missing, builds fuzz_TARGET in build-fuzz (clang,
# -DZEMB_FUZZ=ON, AddressSanitizer and UBSan), starts the corpus in
# build-fuzz/corpus/TARGET from the harness's seeds and kept inputs, and
# runs. A fault leaves its input as build-fuzz/crash-* (and the run fails):
# mend it, then keep the input in fuzz/regressions/TARGET/ so the tests
# replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}
seconds=${2:-60}
if ! grep -Eq "^ *X\\(${target}," fuzz/targets.h; then
  echo "unknown target '$target'; the harnesses are:" >&2
  sed -nE 's/^ *X\(([a-z_0-9]+),.*/  \1/p' fuzz/targets.h >&2
  exit 2
fi
bash scripts/setup.sh fuzz

build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_JOBS:-3}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEMB_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" >/dev/null
cmake --build "$build" -j "$jobs" --target "fuzz_$target" fuzz_seed_writer

corpus="$build/corpus/$target"
mkdir -p "$corpus"
QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/fuzz_seed_writer" "$target" "$corpus"
if [ -d "fuzz/regressions/$target" ]; then
  cp -f "fuzz/regressions/$target"/* "$corpus"/ 2>/dev/null || true
  chmod u+w "$corpus"/* 2>/dev/null || true
fi

export QT_QPA_PLATFORM=offscreen
# The harnesses' scratch files go to memory when the machine has a tmpfs:
# the harnesses that write installations run several times faster there.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
exec "./fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -max_len=16384 -print_final_stats=1 "corpus/$target"
