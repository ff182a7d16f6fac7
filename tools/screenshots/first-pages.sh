#!/usr/bin/env bash
# Screenshots of the main window for review: starts LUMO_pack under Xvfb (1024 x 768) on the demo
# program folder (or, without one, on a small generated course with a text page and a page with
# pictures), registers a learner through the sign-in windows and saves Form1 on the first pages.
#
#   tools/screenshots/first-pages.sh [build-dir] [out-dir]     (defaults: build, build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/screenshots}")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[ -x "$build/bin/LUMO_pack_scripted" ] || { echo "first-pages.sh: build LUMO_pack_scripted and lumo-reg first" >&2; exit 2; }
demo="$build/demo"
program="$work/program"
mkdir -p "$program"
if compgen -G "$demo/*_PCK" >/dev/null; then
  # The demo program folder, its own LUMO_pack (which runs no script) left out.
  for entry in "$demo"/*; do
    [ "$(basename "$entry")" = LUMO_pack ] || ln -s "$entry" "$program/"
  done
else
  # A course of its own: page 1 text only, page 2 text with two pictures.
  content="$program/Sample_PCK/Content"
  mkdir -p "$content/images"
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs28\\b Welcome to the course\\b0\\par\\fs24 This page holds text only: it shows the header line, the page area and the navigation buttons of the main window.\\par Use Next to go on.\\par}' > "$content/000100010000MOD.rtf"
  printf 'Getting Started\r\nWelcome\r\n' > "$content/000100010000MOD.txt"
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 This page places two pictures named by its companion file.\\par}' > "$content/000200010000PGE.rtf"
  printf '0\r\nchart.png\r\n1500\r\n2400\r\n1\r\nphoto.png\r\n8200\r\n2400\r\n' > "$content/000200010000PGE.txt"
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 The last page.\\par}' > "$content/000300010000PGE.rtf"
  : > "$content/000300010000PGE.txt"
  convert -size 400x300 gradient:'#3366cc'-'#99ccff' -fill white -pointsize 28 -gravity center -annotate 0 'Chart' "$content/images/chart.png"
  convert -size 300x300 xc:'#ffcc66' -fill '#663300' -draw 'circle 150,150 150,40' "$content/images/photo.png"
  [ -d "$build/demo/GUIimages" ] && cp -r "$build/demo/GUIimages" "$program/"
fi
# The scripted build of the player, under the program's name.
cp "$build/bin/LUMO_pack_scripted" "$program/LUMO_pack"

# The courses are registered in a settings store of this run only.
export LUMO_REGISTRY="$work/registry.db"
for course in "$program"/*_PCK; do
  "$build/bin/lumo-reg" add "SOFTWARE\\LUMO\\LUMO_Package\\$(basename "$course")" /f >/dev/null
done

# With several courses the course list comes first: the first course is chosen.
: > "$work/script.txt"
courses=("$program"/*_PCK)
if [ ${#courses[@]} -gt 1 ]; then
  first=$(basename "${courses[0]}")
  printf 'type CourseList %s\nclick BeginCourse\n' "${first:0:${#first}-4}" >> "$work/script.txt"
fi
cat tools/screenshots/register-learner.steps >> "$work/script.txt"
cat >> "$work/script.txt" <<STEPS
grab $out/form1_page1.png
next
STEPS
cat >> "$work/script.txt" <<STEPS
grab $out/form1_page2.png
next
grab $out/form1_page3.png
quit
STEPS

LUMO_SCRIPT="$work/script.txt" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$program/LUMO_pack"
ls "$out"/form1_page*.png
