#!/usr/bin/env bash
# Runs browser tests of exported courses (node's test runner, headless Chromium through
# playwright-core). Exits 77 (skipped) when Chromium, node or the npm packages are missing,
# unless LUMO_REQUIRE_CHROMIUM=1 makes that a failure.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
skip() {
  if [ "${LUMO_REQUIRE_CHROMIUM:-}" = 1 ]; then
    echo "FAIL: $1"
    exit 1
  fi
  echo "SKIP: $1; set LUMO_REQUIRE_CHROMIUM=1 to fail instead"
  exit 77
}
command -v node >/dev/null || skip "node is not installed (scripts/deps.sh installs it)"
[ -x /usr/bin/chromium ] || [ -x "${LUMO_CHROMIUM:-/nonexistent}" ] || skip "chromium is not installed (scripts/deps.sh installs it)"
for p in playwright-core scorm-again; do
  [ -d "$here/node_modules/$p" ] || skip "the npm package $p of tests/scorm is not installed (scripts/deps.sh runs npm ci there)"
done
cd "$here"
exec node --test --test-concurrency=1 "$@"
