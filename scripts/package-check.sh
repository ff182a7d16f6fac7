#!/usr/bin/env bash
# Builds the Debian packages, lints them, installs them on this machine, starts the installed
# player offscreen for two accounts, then purges them and checks that nothing is left.
#   scripts/package-check.sh            (as root: it installs and removes packages)
# The build folder is build/ (or $LUMO_BUILD_DIR); the packages go to <build>/packages.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "package-check: run as root (it installs the packages with apt-get)" >&2
  exit 2
fi
build=$(realpath -m "${LUMO_BUILD_DIR:-build}")
out=$build/packages
export DEBIAN_FRONTEND=noninteractive
work=$(mktemp -d)
second_user=lumo-second-account
cleanup() {
  if id "$second_user" >/dev/null 2>&1; then userdel -r "$second_user" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package-check: FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }

scripts/deps.sh

step "Building the packages"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target lumo_package_files
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
player_deb=$(ls "$out"/lumo_*.deb)
courses_deb=$(ls "$out"/lumo-demo-courses_*.deb)
for deb in "$player_deb" "$courses_deb"; do
  echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
done

step "Linting"
# Errors fail the check; warnings and notes are shown.
lintian --fail-on error --display-info "$player_deb" "$courses_deb" || fail "lintian found errors"
desktop-file-validate packaging/org.lumo.Player.desktop || fail "desktop entry"
appstreamcli validate --no-net "$build/packaging/org.lumo.Player.metainfo.xml" || fail "metainfo"

step "Installing"
if dpkg-query -W lumo >/dev/null 2>&1; then
  apt-get purge -y -qq lumo lumo-demo-courses >/dev/null
fi
apt-get install -y -qq --no-install-recommends "$player_deb" "$courses_deb" >/dev/null
[ -x /opt/lumo/LUMO_pack ] || fail "/opt/lumo/LUMO_pack is not installed"
[ -f /opt/lumo/lumo_sound.so ] || fail "/opt/lumo/lumo_sound.so (the sound output) is not installed"
for tool in lumo lumo-reg lumo-check lumo-setup lumo-rtf lumo-scramble lumo-store lumo-report; do
  command -v "$tool" >/dev/null || fail "$tool is not on the PATH"
  [ -f "/usr/share/man/man1/$tool.1.gz" ] || fail "no man page for $tool"
done
lumo --version | grep -q '^lumo (LUMO) ' || fail "lumo --version"
lumo --help | grep -q '^usage: lumo$' || fail "lumo --help"
grep -qx 'course=Coffee_Brewing_PCK' /var/lib/lumo/courses.conf || fail "the demo courses are not registered for every account"

# Runs a command as the account, with its own home and nothing pointing at another store, in
# place of the (sub)shell that calls it.
as_account() {
  local who=$1
  shift
  local home
  home=$(getent passwd "$who" | cut -d: -f6)
  local clean=(env -u LUMO_REGISTRY -u LUMO_SYSTEM_DIR -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR HOME="$home")
  if [ "$who" = root ]; then exec "${clean[@]}" "$@"; else exec runuser -u "$who" -- "${clean[@]}" "$@"; fi
}

# Starts the installed player offscreen as the given account (root, or a user through runuser)
# and waits until its first window is up; the player is then ended.
run_player() {
  local who=$1 log=$2
  shift 2
  local cmd=(as_account "$who" env QT_QPA_PLATFORM=offscreen LUMO_TRACE=1 "$@" lumo)
  : >"$log"
  (cd / && "${cmd[@]}") >"$log" 2>&1 &
  local pid=$! waited=0
  until grep -q "lumo: first-window" "$log"; do
    if ! kill -0 "$pid" 2>/dev/null; then cat "$log"; fail "the player ($who) ended before its first window"; fi
    if [ "$waited" -ge 60 ]; then kill "$pid"; cat "$log"; fail "the player ($who) showed no window in 30 s (without courses it stops at \"No course currently detected.\")"; fi
    sleep 0.5
    waited=$((waited + 1))
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

step "Starting the installed player"
run_player root "$work/first.log" LUMO_REGISTRY="$work/first-account.db"

step "A second account sees the courses"
useradd -m "$second_user"
# lumo-check first, while the account has no settings store of its own, then the player.
(cd / && as_account "$second_user" lumo-check /opt/lumo) > "$work/second-check.txt" 2>&1 || true
grep -q "^Course Coffee_Brewing (Coffee_Brewing_PCK)" "$work/second-check.txt" \
  || { cat "$work/second-check.txt"; fail "lumo-check of a fresh account does not see the demo courses"; }
run_player "$second_user" "$work/second.log"
(cd / && as_account "$second_user" lumo-check /opt/lumo) > "$work/second-check.txt" 2>&1 || true
grep -q "^Course Coffee_Brewing (Coffee_Brewing_PCK)" "$work/second-check.txt" \
  || { cat "$work/second-check.txt"; fail "the second account does not see the demo courses"; }
userdel -r "$second_user" >/dev/null 2>&1 || true

step "Courses added for every account, removed again and purged"
for course in Extra_PCK Kept_PCK; do
  mkdir -p "$work/$course/Content"
  printf '{\\rtf1 page}' > "$work/$course/Content/0001.rtf"
  lumo-setup add-course --system "$work/$course" >/dev/null || fail "add-course --system $course"
  [ -d "/opt/lumo/$course" ] || fail "add-course --system did not copy $course into /opt/lumo"
done
lumo-setup remove-course --system Extra >/dev/null || fail "remove-course --system Extra"
[ ! -e /opt/lumo/Extra_PCK ] || fail "remove-course --system left /opt/lumo/Extra_PCK"
grep -qx 'course=Extra_PCK' /var/lib/lumo/courses.conf && fail "remove-course --system left Extra_PCK on the list"
lumo-setup remove-course --system Coffee_Brewing >/dev/null 2>&1 && fail "remove-course --system removed a course of a package"
[ -d /opt/lumo/Coffee_Brewing_PCK ] || fail "remove-course --system deleted the package's course"
# Kept_PCK stays for the purge, which deletes it.

step "Purging"
apt-get purge -y -qq lumo lumo-demo-courses >/dev/null
left=()
for p in /opt/lumo /var/lib/lumo /usr/bin/lumo /usr/bin/lumo-reg /usr/bin/lumo-check /usr/bin/lumo-setup \
         /usr/bin/lumo-rtf /usr/bin/lumo-scramble /usr/bin/lumo-store /usr/bin/lumo-report \
         /usr/share/applications/org.lumo.Player.desktop /usr/share/metainfo/org.lumo.Player.metainfo.xml \
         /usr/share/doc/lumo /usr/share/doc/lumo-demo-courses; do
  [ -e "$p" ] && left+=("$p")
done
for p in /usr/share/icons/hicolor/*/apps/lumo.* /usr/share/man/man1/lumo*; do
  [ -e "$p" ] && left+=("$p")
done
[ ${#left[@]} -eq 0 ] || fail "left after purging: ${left[*]}"
dpkg-query -W lumo >/dev/null 2>&1 && fail "lumo is still known to dpkg"
echo "package-check: built, linted, installed, run for two accounts and purged: $(basename "$player_deb"), $(basename "$courses_deb")"
