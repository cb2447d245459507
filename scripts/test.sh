#!/usr/bin/env bash
# Configures, builds with AddressSanitizer and UBSan, and runs every test
# under Qt's offscreen platform (or on a private Xvfb, for the tests that
# need a display). Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=${BUILD_DIR:-build-test}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEMB_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"
cmake --build "$build" -j "$jobs"

# Tests that need a real X display (OpenGL, a window manager, keyboard focus
# as a desktop gives it) run on a private Xvfb with openbox; every other test
# keeps Qt's offscreen platform (set per test by ctest).
d=90
while [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ]; do d=$((d + 1)); done
Xvfb :$d -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$d ] && break; sleep 0.1; done
DISPLAY=:$d openbox >/dev/null 2>&1 &
openbox_pid=$!
trap 'kill $openbox_pid $xvfb_pid 2>/dev/null || true' EXIT
export DISPLAY=:$d

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
status=0
ctest --output-on-failure -j "$jobs" --timeout 600 || status=$?
exit $status
