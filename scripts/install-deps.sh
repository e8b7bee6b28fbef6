#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the player need.
# Does nothing when they are all present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-qpa-plugins qt6-wayland libgl-dev libxcb1-dev
  libmpg123-dev libvorbis-dev libsndfile1-dev libsoxr-dev libsdl2-dev libpulse-dev libfftw3-dev
  libtag1-dev libicu-dev libflac-dev libopencc-dev opencc libebur128-dev libuchardet-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fontconfig
  xvfb xauth openbox xdotool x11-xserver-utils x11-utils libxtst6
  sway wtype libwayland-dev
  at-spi2-core python3-pyatspi
  dbus-daemon dbus-bin playerctl strace dosfstools
  mpg123 vorbis-tools sox flac ffmpeg
  pulseaudio pulseaudio-utils
  qt6-translations-l10n qt6-l10n-tools
  desktop-file-utils appstream librsvg2-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
