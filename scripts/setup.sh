#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need, then configures and builds.
# Usage: scripts/setup.sh [build-folder [cmake options...]]   (default: build)
# VELMORANT_TARGETS, when set, names the CMake targets to build (all of them otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift $(($# > 0 ? 1 : 0))

packages=(build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-pdf-dev qt6-translations-l10n libgl-dev
  libqpdf-dev qpdf libsqlitecpp-dev libsqlite3-dev sqlite3 libarchive-dev libarchive-tools zlib1g-dev
  libcurl4-openssl-dev ca-certificates libssl-dev openssl nlohmann-json3-dev libqrencode-dev libcpp-httplib-dev
  fonts-wqy-microhei libreoffice-writer-nogui zbar-tools poppler-utils xvfb xauth zip unzip clang-format
  clang libclang-rt-dev llvm)  # the fuzz targets: clang, libFuzzer and the sanitizers' runtime, symbolizer

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${packages[@]}"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORANT_WERROR=ON "$@"
read -r -a targets <<< "${VELMORANT_TARGETS:-}"
cmake --build "$build" --parallel ${targets[@]+--target "${targets[@]}"}
