# Shared by scripts/run, scripts/test and scripts/bench: packages and the build.
# shellcheck shell=bash

SONODESK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

SONODESK_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-serialport-dev libgl-dev
  libpugixml-dev libsodium-dev libjpeg62-turbo-dev libdcmtk-dev dcmtk
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-libav gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly
  libxlsxwriter-dev zlib1g-dev libbenchmark-dev libcurl4-openssl-dev python3-pyftpdlib
  postgresql sqlite3
  fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei xvfb xauth poppler-utils
  qt6-image-formats-plugins libreoffice-writer-nogui
  libxcb1-dev libxcb-keysyms1-dev socat xdotool
  libsane-dev libsane1 sane-utils python3-openpyxl libreoffice-calc-nogui
)

# Installs the Debian packages that are not there yet (needs root or sudo).
sd_install_packages() {
  local missing=()
  local pkg
  for pkg in "${SONODESK_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "sonodesk: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The one build folder of scripts/run and scripts/test: both configure it with the same
# options, so whichever runs second builds only what the first did not (scripts/run builds
# just the station and its admin tool, scripts/test everything).
SONODESK_BUILD="$SONODESK_ROOT/build"
SONODESK_BUILD_OPTIONS=(-DSONODESK_WERROR=ON -DSONODESK_TESTS=ON)

# sd_build BUILD_DIR [cmake options...] [-- targets...]: configures once, then builds
# incrementally (all targets, or only those after "--").
sd_build() {
  local dir=$1
  shift
  local options=() targets=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
    options+=("$1"); shift
  done
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/sonodesk-ccache}
  # Paths inside the checkout are hashed relative to it, and the build folder's own path is
  # left out of the hash (it only names the debugger's source folder), so other checkouts
  # share the cache.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$SONODESK_ROOT}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$SONODESK_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
  else
    cmake "$dir" "${options[@]}" >/dev/null
  fi
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$dir" -j"$(nproc)"
  fi
}
