#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need;
# with the argument "fuzz" also clang and its libFuzzer runtime (for
# scripts/fuzz.sh). Returns at once when all are present; otherwise
# refreshes the package index once and installs only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-charts-dev qt6-datavisualization-dev qt6-translations-l10n
  qt6-declarative-dev libgl1-mesa-dri
  libqt6opengl6-dev libzip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-dbf lhasa
  fonts-unifont fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei
  zlib1g-dev libxcb1-dev xvfb openbox x11-apps netpbm poppler-utils xdotool scrot
)
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
# New fonts must be known to fontconfig before the tests measure them.
command -v fc-cache >/dev/null && fc-cache -f >/dev/null 2>&1 || true
