#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run (Debian 12).
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6opengl6-dev
  libcups2-dev cups cups-client cups-bsd printer-driver-cups-pdf
  libsqlite3-dev sqlite3
  e2fsprogs   # the failing-disk test's ext4 image
  zlib1g-dev libxml2-utils   # the SCORM exporter's zip files, and the check of their manifests
  libpq-dev postgresql-15
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-liberation2 fonts-dejavu-core
  libglib2.0-bin xvfb xauth
  openbox xdotool x11-utils   # a real window manager and real input for the focus test
  poppler-utils imagemagick
  pandoc unrtf
  python3
  qt6-webengine-dev qt6-webchannel-dev
  haxe
  chromium   # headless, for the browser check of the HTML progress report
  librsvg2-bin
  lintian desktop-file-utils appstream
  dbus at-spi2-core python3-pyatspi   # the screen-reader test over AT-SPI
  qt6-wayland xwayland weston mutter gnome-shell   # the player in Wayland sessions, and their test
)
# npm fetches the Flash emulator; a Node.js from elsewhere already brings it.
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The npm packages of the browser tests of exported courses (playwright-core, scorm-again), from
# their lock file; again only when the lock file has changed since.
scorm_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/scorm"
if [ ! -f "$scorm_tests/node_modules/.package-lock.json" ] || [ "$scorm_tests/package-lock.json" -nt "$scorm_tests/node_modules/.package-lock.json" ]; then
  echo "Installing the npm packages of tests/scorm"
  (cd "$scorm_tests" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) \
    || echo "deps: npm could not install the packages of tests/scorm; their browser tests will skip" >&2
fi
