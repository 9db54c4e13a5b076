#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the
# program's help need.
# Quick when everything is there: apt is only asked when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libwxgtk3.2-dev
  libcairo2-dev libpango1.0-dev
  libsqlite3-dev
  libode-dev
  libopencv-dev
  libjpeg-dev libpng-dev zlib1g-dev
  libglu1-mesa-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  libpugixml-dev libcurl4-openssl-dev nlohmann-json3-dev
  xvfb xauth
  fonts-liberation fonts-dejavu-core
  qpdf poppler-utils ffmpeg locales
  libx11-dev
  libsane-dev
  clang libclang-rt-14-dev
  # The house style (.clang-format).
  clang-format
  python3-ezdxf libdxflib-dev
  libimage-exiftool-perl
  imagemagick netpbm giflib-tools libjpeg-turbo-progs
  libtiff-tools libtiff-dev ghostscript
  # The Help items open the guide through xdg-open; docs/screens pictures it in this browser.
  xdg-utils netsurf-gtk
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
