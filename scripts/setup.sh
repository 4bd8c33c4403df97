#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds.
# Usage: scripts/setup.sh [--packages-only | --configure-only] <build dir> [extra cmake args...]
#   KQ_TARGET=<target> builds that target only (for example `demos`); default: everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=all
case "${1:-}" in
  --packages-only) mode=packages; shift ;;
  --configure-only) mode=configure; shift ;;
esac

packages=(
  build-essential cmake ninja-build pkg-config file mold
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libvorbisidec-dev flite1-dev liballegro4-dev libssl-dev openssl
  libfreetype-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless android-sdk-libsparse-utils sox vorbis-tools
  libboost-dev libgeographiclib-dev dosfstools mtools
  clang clang-format libclang-rt-14-dev shellcheck
  espeak-ng
  festvox-us-slt-hts festival python3-numpy htsengine libhtsengine-dev flite pocketsphinx
  pocketsphinx-en-us
  libpixman-1-dev python3-jieba libboost-graph-dev
  fonts-dejavu-core
  libstb-dev
  libglu1-mesa-dev python3-mapbox-earcut
  libsqlite3-dev
  festvox-ca-ona-hts sptk libespeak-ng-dev python3-scipy
  rime-data-pinyin-simp golang-github-mozillazg-go-pinyin-dev unicode-data
)
# Only this machine's own architecture (or "all") counts: a foreign-architecture twin of a -dev
# package can replace the native one.
native=$(dpkg --print-architecture)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status} ${Architecture}\n' "$p" 2>/dev/null |
    grep -qE "^install ok installed ($native|all)$" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages and not root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ "$mode" = packages ] && exit 0

build=$1; shift
export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
[ "$mode" = configure ] && exit 0
cmake --build "$build" -j"$(nproc)" ${KQ_TARGET:+--target "$KQ_TARGET"}
