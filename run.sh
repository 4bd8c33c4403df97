#!/usr/bin/env bash
# Installs what is missing, builds the deliverables and demos, and runs the demos; what they keep
# lands in build/demo-output/ (listed at the end).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
KQ_TARGET=demos "$root/scripts/setup.sh" "$root/build"
"$root/scripts/demo.sh" "$root/build"
