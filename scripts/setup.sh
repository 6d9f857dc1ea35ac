#!/usr/bin/env bash
# Installs what building and testing Zolmar64 needs on Debian 12 (run as root, or with sudo present).
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6charts6-dev qt6-tools-dev qt6-tools-dev-tools libgl1-mesa-dev
      libpng-dev libjpeg62-turbo-dev libsodium-dev libgtest-dev libgmock-dev
      xvfb xauth fonts-dejavu-core qpdf poppler-utils)
# The fuzzers (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes, llvm-symbolizer.
PKGS+=(clang libclang-rt-14-dev llvm-14)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
