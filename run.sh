#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo of what works.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" "$root/build"
"$root/scripts/demo.sh" "$root/build"
