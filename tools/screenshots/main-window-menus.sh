#!/usr/bin/env bash
# Screenshots of the main window's menus for review: starts LUMO_pack under Xvfb (1024 x 768)
# with the demo program folder's skin, sounds and texts on a generated course of 25 modules
# (the third has 12 topics, two of them starred), registers a learner and saves Form1 with
#   menus-1-page-with-links.png          page 1, its four links blue and underlined
#   menus-2-module-menu-with-topics.png  the module menu, a topic menu beside the rested slot
#   menus-3-roll-NN.png                  the roll of a module page change, frame by frame
#   menus-4-second-module-page.png       module page 2 with both arrows
#   menus-5-topic-menu-page-2.png        the second topic page with its up arrow
#   menus-6-last-module-page.png         the last module page (modules 16-25), topics beside it
#   menus-7-toolbar-change-greyed.png    the toolbar menu, "Change course" greyed (one course)
#
#   tools/screenshots/main-window-menus.sh [build-dir] [out-dir]     (defaults: build, build/screenshots/menus)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/screenshots/menus}")
demo="$build/demo"
if [ ! -d "$demo/GUIimages" ] || [ ! -x "$build/bin/LUMO_pack_scripted" ]; then
  echo "main-window-menus.sh: build LUMO_pack_scripted, lumo-reg and the demo folder first (cmake --build $build --target LUMO_pack_scripted lumo-reg lumo_demo)" >&2
  exit 2
fi
mkdir -p "$out"
rm -f "$out"/menus-*.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The program folder: the demo's skin, sounds and texts, without its courses.
program="$work/program"
mkdir -p "$program"
for entry in "$demo"/*; do
  case "$(basename "$entry")" in
    *_PCK | LUMO_pack) ;;
    *) ln -s "$entry" "$program/" ;;
  esac
done
# The scripted build of the player (the demo's LUMO_pack runs no script), under the program's name.
cp "$build/bin/LUMO_pack_scripted" "$program/LUMO_pack"

# The course: page files NNNN (page) MMMM (module) TTTT (topic) + kind, with companions that
# name the module and topic titles.
content="$program/Menu_Tour_PCK/Content"
mkdir -p "$content"
rtf() { printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 %s\\par}' "$1"; }
titles=("Getting started" "Safety in the kitchen" "Choosing beans" "Grinding" "Water quality"
        "Filter brewing" "The French press" "Espresso basics" "Milk and foam" "Cold brew"
        "Tea varieties" "Steeping times" "Green and white tea" "Herbal infusions" "Serving"
        "Cleaning and care" "Storing coffee" "Tasting notes" "Pairing with food" "Costs"
        "Equipment buying guide" "Troubleshooting" "Customer service" "Menu planning" "Final review")
page=1
for m in $(seq 1 25); do
  topics=2
  [ "$m" -eq 3 ] && topics=12
  for k in $(seq 0 $((topics - 1))); do
    topic="Topic $m.$((k + 1))"
    [ "$m" -eq 3 ] && [ "$k" -eq 1 ] && topic="**Starred: burr or blade"
    [ "$m" -eq 3 ] && [ "$k" -eq 10 ] && topic="*Starred: grind for espresso"
    stem=$(printf '%04d%04d%04d' "$page" "$m" "$k")
    if [ "$k" -eq 0 ]; then
      stem+=MOD
      printf '%s\r\n%s\r\n' "${titles[m - 1]}" "$topic" > "$content/$stem.txt"
    else
      stem+=TOP
      printf '%s\r\n' "$topic" > "$content/$stem.txt"
    fi
    if [ "$page" -eq 1 ]; then
      rtf "\\b Welcome to the menu tour\\b0\\par Read the brewing guide before you start, visit the Specialty Coffee Association for background, jump straight to the grind size topic, or browse the course library. The Modules button at the bottom left lists all 25 modules, ten to a page." > "$content/$stem.rtf"
    else
      rtf "${titles[m - 1]}: $topic." > "$content/$stem.rtf"
    fi
    page=$((page + 1))
  done
done
printf 'brewing guide <CoffeeBrewingGuide.pdf\r\nSpecialty Coffee Association <https://sca.coffee\r\ngrind size topic <0005\r\ncourse library <library\r\n' > "$content/Links.txt"

# Only this course is registered, in a settings store of this run.
export LUMO_REGISTRY="$work/registry.db"
"$build/bin/lumo-reg" add 'SOFTWARE\LUMO\LUMO_Package\Menu_Tour_PCK' /f >/dev/null

cp tools/screenshots/register-learner.steps "$work/script.txt"
cat >> "$work/script.txt" <<STEPS
grab $out/menus-1-page-with-links.png
click Modules
hover MenuSlice(2)
rest 500
hover TopicSlice(3)
grab $out/menus-2-module-menu-with-topics.png
hover MenuScrlDwn
frames $out/menus-3-roll 600
click MenuScrlDwn
rest 800
# On its way to the up arrow the mouse crosses a slot: the mouse-leave watch (100 ms) puts the
# down arrow back at rest.
hover MenuSlice(6)
rest 150
hover MenuScrlUp
grab $out/menus-4-second-module-page.png
click MenuScrlUp
rest 400
hover MenuSlice(2)
rest 500
hover TopicScrlDwn
click TopicScrlDwn
hover TopicSlice(0)
grab $out/menus-5-topic-menu-page-2.png
hover MenuScrlDwn
click MenuScrlDwn
rest 400
hover MenuScrlDwn
click MenuScrlDwn
rest 400
hover MenuSlice(9)
rest 500
grab $out/menus-6-last-module-page.png
click toolBar_But
hover toolBar_Slice(2)
grab $out/menus-7-toolbar-change-greyed.png
quit
STEPS

LUMO_SCRIPT="$work/script.txt" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$program/LUMO_pack"
ls "$out"/menus-*.png
