#!/usr/bin/env bash
# Installs what is needed, builds ZEMB (without the sanitizers), writes the
# demo installation to ./demo when it is not there yet, makes it the install
# directory when none is configured, maps the diskette drives A: and B: that
# have no directory yet to the demo's folders demo/DRIVEA and demo/DRIVEB,
# and starts ZEMB. Arguments are passed to
# the program ("Y" the yearly-report mode, "P" the remote package mailbox).
# "Q" tries the Quelvora control instead: it registers the control in the
# user's registration store, starts the stand-in server on 127.0.0.1:2106
# and the host program with the control in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=${BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMB_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target zemb zemb_demo

if [ "${1:-}" = "Q" ]; then
  cmake --build "$build" -j "$(nproc)" --target quelvora quelvora_host quelvora_standin
  "$build/analysis/quelvora_host" --regserver "$PWD/$build/analysis/libquelvora.so"
  QT_QPA_PLATFORM=offscreen "$build/tests/support/demo/quelvora_standin" --port 2106 --demo demo &
  standin=$!
  trap 'kill "$standin" 2>/dev/null' EXIT
  sleep 1
  if ! kill -0 "$standin" 2>/dev/null; then
    echo "The stand-in server did not start (is port 2106 in use?)" >&2
    exit 1
  fi
  "$build/analysis/quelvora_host" --ipaddr 127.0.0.1 --box DEMO --user demo
  exit $?
fi

"$build/tests/support/demo/zemb_demo" demo --configure
exec "$build/app/zemb" "$@"
