#!/usr/bin/env bash
# Installs, on Debian 12, only the packages that are still missing, so a second run takes seconds.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-l10n-tools
  libqt6svg6 qt6-qpa-plugins
  zlib1g-dev libgl-dev libxkbcommon-dev
  fonts-jetbrains-mono
  xvfb xauth ccache
  clang-14 libclang-rt-14-dev clang-format-14 clang-format lld
  libtesseract-dev tesseract-ocr-eng fonts-dejavu-core fonts-liberation2
  python3-psycopg2 python-is-python3 postgresql
  poppler-utils
  fonts-lato fonts-noto-core fonts-hack
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
