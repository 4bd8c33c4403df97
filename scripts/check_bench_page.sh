#!/usr/bin/env bash
# Fails when a figure of docs/BENCHMARKS.md was measured on sources other than the checkout's (the
# digest its row records differs from that of the same files now), or a benchmark the build
# declares has no row; names the benchmarks to run again with scripts/bench.sh. Needs no build.
#
# Usage: scripts/check_bench_page.sh [--root DIR] [--page FILE]
#   --root DIR  check the tree at DIR (default: this checkout)
#   --page F    the page (default: docs/BENCHMARKS.md of the tree)
set -euo pipefail
exec python3 "$(dirname "$0")/bench_page.py" check "$@"
