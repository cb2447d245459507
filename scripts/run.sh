#!/usr/bin/env bash
# Installs what is needed, builds ZEMB (without the sanitizers) and starts it.
# Arguments are passed to the program ("Y" the yearly-report mode, "P" the
# remote package mailbox).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=${BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMB_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target zemb

exec "$build/app/zemb" "$@"
