# Shared by scripts/run, scripts/test and scripts/bench: packages and the build.
# shellcheck shell=bash

SONODESK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

SONODESK_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6serialport6-dev libgl-dev
  libpugixml-dev libsodium-dev libjpeg62-turbo-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libxlsxwriter-dev libbenchmark-dev
  postgresql sqlite3
  fonts-noto-cjk xvfb xauth poppler-utils
  qt6-image-formats-plugins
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

# sd_build BUILD_DIR [cmake options...]: configures once, then builds incrementally.
sd_build() {
  local dir=$1
  shift
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/sonodesk-ccache}
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$SONODESK_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  else
    cmake "$dir" "$@" >/dev/null
  fi
  cmake --build "$dir" -j"$(nproc)"
}
