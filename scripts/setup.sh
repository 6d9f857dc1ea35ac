#!/usr/bin/env bash
# Installs what building and testing Zolmar64 needs on Debian 12 (run as root, or with sudo present).
# Every package is named here: they are installed without their recommendations, so nothing that is
# only recommended (as libqt6opengl6-dev is by qt6-base-dev) arrives on its own. Use real package
# names, not virtual ones, so that the check below finds them installed.
# scripts/check-fresh-machine.sh proves the list on a minimal Debian 12.
set -euo pipefail
PKGS=(
  # compiler, CMake, Ninja; pkg-config finds libsodium
  build-essential cmake ninja-build pkg-config
  # Qt 6: Core, Gui, Widgets, PrintSupport and Test (qt6-base-dev; its OpenGL headers come along),
  # moc/uic/rcc (qt6-base-dev-tools), Charts, and Qt6OpenGL, which Qt6Charts' CMake config asks for
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl1-mesa-dev
  # Qt Designer and Linguist for working on the forms (not needed by the build or the tests)
  qt6-tools-dev qt6-tools-dev-tools
  # Qt's own German texts (standard buttons and dialogs), loaded at start
  qt6-translations-l10n
  # picture codecs, password hashing, GoogleTest with GoogleMock
  libpng-dev libjpeg62-turbo-dev libsodium-dev libgtest-dev libgmock-dev
  # PDF checks of the tests (qpdf --check; pdfinfo, pdfimages, pdftoppm)
  qpdf poppler-utils
  # windows under a virtual X server (xvfb-run needs xauth), a font, and screenshots of the whole
  # screen as PNG (import -window root)
  xvfb xauth fonts-dejavu-core imagemagick
)
# The fuzzers (scripts/fuzz.sh) and the sanitizer build (scripts/sanitize.sh): clang with libFuzzer and
# the sanitizer runtimes, llvm-symbolizer.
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
