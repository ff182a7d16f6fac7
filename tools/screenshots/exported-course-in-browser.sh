#!/usr/bin/env bash
# Screenshots of an exported course in headless Chromium, inside the test LMS, at 1024 x 768 and
# 1920 x 1080, for review beside the player's own (screenshots.sh).
#
#   tools/screenshots/exported-course-in-browser.sh [build-dir] [out-dir] [course]
#   (defaults: build, build/screenshots/scorm-web, Coffee_Brewing)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/screenshots/scorm-web}")
[ -d tests/scorm/node_modules/playwright-core ] || { echo "exported-course-in-browser.sh: run scripts/deps.sh first (npm packages of tests/scorm)" >&2; exit 2; }
LUMO_BUILD_DIR="$build" node tools/screenshots/exported-course-in-browser.mjs "$out" "${3:-Coffee_Brewing}"
