#!/usr/bin/env bash
# Starts ZEMB on a demo installation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
echo "ZEMB is not built yet: this command will start it on a demo installation once the program exists." >&2
exit 1
