#!/usr/bin/env bash
# Installs what is needed, builds ZEMB (without the sanitizers), writes the
# demo installation to ./demo when it is not there yet, makes it the install
# directory when none is configured, and starts ZEMB. Arguments are passed to
# the program ("Y" the yearly-report mode, "P" the remote package mailbox).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=${BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMB_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target zemb zemb_demo

"$build/tests/support/demo/zemb_demo" demo --configure
exec "$build/app/zemb" "$@"
