#!/bin/bash
# Formats the tracked C++ sources (*.h, *.cpp) by .clang-format in place;
# with --check, changes nothing and fails, naming each place, when a file
# is not formatted so.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  --check) mode=(--dry-run --Werror) ;;
  "") mode=(-i) ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --style=file "${mode[@]}"
