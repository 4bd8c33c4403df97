#!/bin/sh
# Regenerates ../runtime/conv_tables.cpp. Needs g++, glibc iconv and the opencc command
# (Debian package opencc, Apache-2.0; only this generator uses it).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -o "$tmp/gen" "$here/gen_conv_tables.cpp"
"$tmp/gen" --cjk-list >"$tmp/trad.txt"
opencc -c t2s.json -i "$tmp/trad.txt" -o "$tmp/simp.txt"
paste "$tmp/trad.txt" "$tmp/simp.txt" >"$tmp/pairs.txt"
glibc=$(ldd --version | head -n1 | sed 's/.* //')
"$tmp/gen" "$tmp/pairs.txt" "$glibc" >"$here/../runtime/conv_tables.cpp"
