#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillmere need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools libqt6test6
  # The translation catalogues: lrelease to build them, lupdate to keep them current, and Qt's own.
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  fonts-inter fonts-jetbrains-mono fonts-material-design-icons-iconfont fonts-dejavu-core
  xvfb xauth imagemagick
  strace clang-format git trash-cli dbus-daemon
  scdoc desktop-file-utils appstream dpkg-dev bash-completion man-db x11-utils file
  # The Windows build of the engine: cross compiler, and wine to run its tests.
  g++-mingw-w64-x86-64-posix wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages and not root: run as root or install them yourself." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
