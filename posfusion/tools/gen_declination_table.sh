#!/bin/sh
# Regenerates ../declination_table.cpp. Needs g++, apt-get and dpkg-deb; fetches the Debian
# package casacore-data-igrf (public domain) into a temporary folder, without installing it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -o "$tmp/gen" "$here/gen_declination_table.cpp"
chmod 755 "$tmp"
(cd "$tmp" && apt-get download casacore-data-igrf >/dev/null)
deb=$(ls "$tmp"/casacore-data-igrf_*.deb)
dpkg-deb -x "$deb" "$tmp/pkg"
version=$(dpkg-deb -f "$deb" Version)
"$tmp/gen" "$tmp/pkg/usr/share/casacore/data/geodetic/IGRF/table.f0i" "$version" \
  >"$here/../declination_table.cpp"
