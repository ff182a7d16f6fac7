#!/usr/bin/env bash
# Pictures of the player on screens of several sizes for review: the scripted player on the demo
# program folder under Xvfb, each screen with a window manager (openbox, when it is installed)
# and without one (a kiosk session). For every run, whole-screen pictures of
#   1-main.png      the first page of the course
#   2-menu.png      the module menu open
#   3-question.png  the question window (the pre-test)
#   4-progress.png  the progress view
# and, without a window manager, 5-kiosk-movie.png: the progress view opened on the page before
# the Flash movie, taken after the Flash player has started (it must stay above the main window).
# The screens: 1024x768, 1920x1080, 2560x1440, and 1920x1080 with QT_SCALE_FACTOR=2.
#
# At 1024 x 768 it also saves form1.png (the main window alone) and screen.png (the whole
# screen); give a second build directory (a build of the player from before a change: its
# bin/LUMO_pack_scripted) to check that these pictures are pixel for pixel that build's.
#
#   tools/screenshots/screen-sizes.sh [build-dir] [reference-build-dir]     (pictures: build-dir/screenshots/screens)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
reference=${2:+$(realpath "$2")}
out="$build/screenshots/screens"
for f in "$build/bin/LUMO_pack_scripted" "$build/bin/lumo-reg" "$build/demo/GUIimages"; do
  [ -e "$f" ] || { echo "screen-sizes.sh: missing $f (cmake --build $build --target LUMO_pack_scripted lumo-reg lumo_demo)" >&2; exit 2; }
done
command -v xvfb-run >/dev/null || { echo "screen-sizes.sh: needs xvfb-run (Debian xvfb)" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out"
unset QT_SCALE_FACTOR  # each run sets its own
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A program folder of the demo's files with the scripted player under the program's name.
program_folder() {
  local from=$1 to=$2
  mkdir -p "$to"
  for entry in "$build/demo"/*; do
    [ "$(basename "$entry")" = LUMO_pack ] || ln -s "$entry" "$to/"
  done
  cp "$from/bin/LUMO_pack_scripted" "$to/LUMO_pack"
}
program_folder "$build" "$work/program"

# Runs the player with a script on a screen of its own: run NAME WIDTHxHEIGHT WM SCRIPT [PROGRAM].
run() {
  local name=$1 size=$2 wm=$3 script=$4 program=${5:-$work/program}
  export LUMO_REGISTRY="$work/$name.db"
  rm -f "$LUMO_REGISTRY"
  for course in "$program"/*_PCK; do
    "$build/bin/lumo-reg" add "SOFTWARE\\LUMO\\LUMO_Package\\$(basename "$course")" /f >/dev/null
  done
  cat > "$work/session.sh" <<EOF
#!/bin/sh
[ "$wm" = openbox ] && { openbox >/dev/null 2>&1 & sleep 1; }
LUMO_SCRIPT="$script" QT_QPA_PLATFORM=xcb "$program/LUMO_pack"
EOF
  chmod +x "$work/session.sh"
  if ! timeout 300 xvfb-run -a -s "-screen 0 ${size}x24" "$work/session.sh" >"$work/$name.log" 2>&1; then
    echo "screen-sizes.sh: the run $name failed:" >&2
    tail -20 "$work/$name.log" >&2
    return 1
  fi
}

# The steps: the first course, a new learner, the main window, a menu, the question window of
# the pre-test (from the link on page 2) and the progress view.
steps() {
  local dir=$1 kiosk=$2
  printf 'type CourseList Coffee_Brewing\nclick BeginCourse\n'
  grep -v '^#' tools/screenshots/register-learner.steps
  cat <<EOF
rest 300
grab-screen $dir/1-main.png
click Modules
rest 300
grab-screen $dir/2-menu.png
click Modules
next
click-link take the pre-test
rest 500
grab-screen $dir/3-question.png
click Command4
click toolBar_But
click toolBar_Slice(1)
rest 500
grab-screen $dir/4-progress.png
click Prog_Cancel
EOF
  if [ "$kiosk" = yes ]; then
    # The page before the Flash movie starts the Flash player while the progress view is open.
    cat <<EOF
page 11
click toolBar_But
click toolBar_Slice(1)
rest 8000
grab-screen $dir/5-kiosk-movie.png
click Prog_Cancel
EOF
  fi
  echo "exit ok"
}

wms=(none)
command -v openbox >/dev/null && wms+=(openbox) || echo "screen-sizes.sh: openbox is not installed: runs without a window manager only" >&2
status=0
for screen in 1024x768 1920x1080 2560x1440 1920x1080@2; do
  size=${screen%@*}
  scale=; [ "$screen" != "$size" ] && scale=${screen#*@}
  for wm in "${wms[@]}"; do
    name="${size}${scale:+-scale$scale}-$wm"
    dir="$out/$name"
    mkdir -p "$dir"
    steps "$dir" "$([ "$wm" = none ] && echo yes || echo no)" > "$work/$name.steps"
    if [ -n "$scale" ]; then
      QT_SCALE_FACTOR=$scale run "$name" "$size" "$wm" "$work/$name.steps" || status=1
    else
      run "$name" "$size" "$wm" "$work/$name.steps" || status=1
    fi
  done
done

# Everything on screen: no pixel of the screen's edges is left bare (there the X server's
# black shows, which neither the design nor the band has).
for picture in "$out"/*/*.png; do
  for side in North:x1 South:x1 East:1x West:1x; do
    if convert "$picture" -gravity "${side%:*}" -crop "${side#*:}+0+0" +repage -unique-colors txt:- | grep -q '#000000'; then
      echo "screen-sizes.sh: ${picture#$out/}: the screen's ${side%:*} edge is bare" >&2
      status=1
    fi
  done
done

# At the design's own size the main window is today's picture, pixel for pixel: the window
# alone (form1.png) and the whole screen (screen.png).
printf 'type CourseList Coffee_Brewing\nclick BeginCourse\n' > "$work/form1.steps"
grep -v '^#' tools/screenshots/register-learner.steps >> "$work/form1.steps"
printf 'rest 300\ngrab %s\ngrab-screen %s\nexit ok\n' "$out/form1.png" "$out/screen.png" >> "$work/form1.steps"
run form1 1024x768 none "$work/form1.steps" || status=1
if [ -n "$reference" ]; then
  program_folder "$reference" "$work/reference"
  sed "s|$out/\([a-z0-9]*\).png|$out/\1-reference.png|g" "$work/form1.steps" > "$work/reference.steps"
  run reference 1024x768 none "$work/reference.steps" "$work/reference" || status=1
  for picture in form1 screen; do
    if differing=$(compare -metric AE "$out/$picture.png" "$out/$picture-reference.png" /dev/null 2>&1) && [ "$differing" = 0 ]; then
      echo "1024x768: $picture.png is pixel for pixel the reference build's"
    else
      echo "1024x768: $picture.png differs from the reference build's in $differing pixels" >&2
      status=1
    fi
  done
fi
find "$out" -name '*.png' | sort
exit $status
