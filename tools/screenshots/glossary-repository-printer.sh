#!/usr/bin/env bash
# Pictures of the glossary, the document repository and the printer dialog for review, taken
# under Xvfb with the demo program folder's skin into build/screenshots/reference.
#
#   tools/screenshots/glossary-repository-printer.sh [build-dir]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
cmake --build "$build" --target lumo_demo ui_print_review_test >/dev/null
out="$build/screenshots/reference"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
LUMO_SCREENSHOT_DIR="$out" LUMO_REGISTRY="$work/registry.db" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1024x768x24" "$build/tests/ui_print_review_test"
ls "$out"
