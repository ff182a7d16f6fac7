#!/usr/bin/env bash
# A learner's walk through the demo program folder, saved as pictures for review: starts LUMO_pack
# under Xvfb (1024 x 768) with both demo courses registered in a settings store of this run only,
# and saves, in order:
#   01-course-list            the course list (the two courses are in its drop-down list)
#   02-..05d                  sign-in, registration, its error on a wrong e-mail address, page 1,
#                             page 2 and its link to the pre-test, the pre-test's question window, the Next tool tip, the module menu
#   06-..13c                  pages of the coffee course (text, tables, lists, pictures, links), a
#                             link's jump with the Return button awake
#   14-..21                   the toolbar entries: progress view and its help, course documents
#                             and their help, glossary, print page, profile (edited and saved), about
#   22-..                     change of course to the tea course and its pages, the exit question
#   then a second session: the returning learner's Welcome window, the progress view at sign-in,
#   and the page where the first session ended; a third: switch id on the coffee course (the
#   list shows the name saved in the profile) and leaving from the sign-in window.
# *-screen-* pictures show the whole screen, to see where a window stands.
# Each session's stderr is kept beside the pictures (session-N.log).
#
#   tools/screenshots/learner-walkthrough.sh [build-dir] [out-dir]  (defaults: build, build/screenshots/walkthrough)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/screenshots/walkthrough}")
demo="$build/demo"
if [ ! -d "$demo/Coffee_Brewing_PCK" ] || [ ! -x "$build/bin/LUMO_pack_scripted" ] || [ ! -x "$build/bin/lumo-reg" ]; then
  echo "learner-walkthrough.sh: build LUMO_pack_scripted, lumo-reg and lumo_demo first" >&2
  exit 2
fi
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.log
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The demo program folder with the scripted build of the player in place of its LUMO_pack (which
# runs no script).
program="$work/program"
mkdir -p "$program"
for entry in "$demo"/*; do
  [ "$(basename "$entry")" = LUMO_pack ] || ln -s "$entry" "$program/"
done
cp "$build/bin/LUMO_pack_scripted" "$program/LUMO_pack"

export LUMO_REGISTRY="$work/registry.db"
for course in "$demo"/*_PCK; do
  "$build/bin/lumo-reg" add "SOFTWARE\\LUMO\\LUMO_Package\\$(basename "$course")" /f >/dev/null
done

run() {  # run SESSION-NAME: runs the steps in $work/script.txt
  local rc=0
  LUMO_SCRIPT="$work/script.txt" xvfb-run -a -s "-screen 0 1024x768x24" "$program/LUMO_pack" \
    2> "$out/$1.log" || rc=$?
  echo "$1: exit $rc"
}

# --- First session: a new learner --------------------------------------------------------------
cat > "$work/script.txt" <<STEPS
grab-window $out/01-course-list.png
grab-screen $out/01-screen-course-list.png
type CourseList Coffee_Brewing
click BeginCourse
grab-window $out/02-sign-in.png
grab-screen $out/02-screen-sign-in.png
click Here_Btn_5
type LoginBox Rita
type LastNameBox Reviewer
type EMailBox rita-at-example.org
rest 300
grab-window $out/03-registration.png
click SignIn_Btn
grab-window $out/04-registration-bad-email.png
answer ok
type EMailBox rita@example.org
click SignIn_Btn
expect-page 1
grab $out/05-coffee-page-01.png
page 2
grab $out/05a-coffee-page-02-pre-test-link.png
click-link take the pre-test
grab-window $out/05b-coffee-pre-test.png
click Command4
page 2
hover NextBtn
rest 1200
grab $out/05c-next-tool-tip.png
click Modules
hover MenuSlice(1)
rest 600
grab $out/05d-module-menu.png
click Modules
page 3
grab $out/06-coffee-page-03-table.png
page 4
grab $out/07-coffee-page-04.png
page 6
grab $out/08-coffee-page-06-table.png
page 7
grab $out/09-coffee-page-07-pictures.png
page 10
grab $out/10-coffee-page-10-pictures.png
page 11
grab $out/11-coffee-page-11-table.png
page 15
grab $out/12-coffee-page-15-pictures.png
page 16
grab $out/13-coffee-page-16.png
page 19
grab $out/13b-coffee-page-19-links.png
goto 00000001
grab $out/13c-link-jump-with-return.png
return
expect-page 19
page 16
click toolBar_But
grab $out/14-toolbar-menu.png
click toolBar_Slice(1)
grab-window $out/15-progress.png
grab-screen $out/15-screen-progress.png
point MSFlexGrid1_0 20 38
rest 200
grab-window $out/15b-progress-module-pointed.png
click Prog_Help
grab-window $out/16-progress-help.png
click Command1
click Prog_Cancel
click toolBar_But
click toolBar_Slice(2)
grab-window $out/17-documents.png
click Help_Btn
grab-window $out/17b-documents-help.png
click Command1
click Cancel_Btn
click toolBar_But
click toolBar_Slice(3)
grab-window $out/18-glossary.png
click Glos_Close
click toolBar_But
click toolBar_Slice(0)
grab-window $out/18b-print-page.png
grab-screen $out/18b-screen-print-page.png
click cmdCancel
click toolBar_But
click toolBar_Slice(4)
grab-window $out/19-profile.png
grab-screen $out/19-screen-profile.png
type LastNameField Reviewed
type EmailField rita.reviewed@example.org
grab-window $out/20-profile-edited.png
click OkayBut
click toolBar_But
click toolBar_Slice(6)
grab-window $out/21-about.png
grab-screen $out/21-screen-about.png
click Picture1
click toolBar_But
click toolBar_Slice(5)
grab-window $out/22-change-course.png
type CourseList Tea_Brewing
click BeginCourse
grab-window $out/23-tea-sign-in.png
click Here_Btn_5
type LoginBox Rita
type LastNameBox Tea
type EMailBox rita@example.org
click SignIn_Btn
expect-page 1
grab $out/23-tea-page-01.png
page 3
grab $out/24-tea-page-03-table.png
page 5
grab $out/25-tea-page-05-pictures.png
page 8
grab $out/26-tea-page-08-table.png
page 13
grab $out/27-tea-page-13.png
page 14
grab $out/28-tea-page-14-pictures.png
click Exit_Pic
grab-window $out/29-exit-question.png
grab-screen $out/29-screen-exit-question.png
answer ok
STEPS
run session-1

# --- Second session: the learner comes back --------------------------------------------------
cat > "$work/script.txt" <<STEPS
grab-window $out/30-course-list-again.png
type CourseList Tea_Brewing
click BeginCourse
grab-window $out/31-welcome.png
click SignIn_Btn_2
grab-window $out/32-progress-at-sign-in.png
click Prog_Cancel
grab $out/33-resumed-page.png
expect-page 14
quit
STEPS
run session-2

# --- Third session: switch id on the coffee course, then leave from the sign-in window ---------
cat > "$work/script.txt" <<STEPS
type CourseList Coffee_Brewing
click BeginCourse
grab-window $out/34-welcome-coffee.png
click New_Btn_3
type UserName_Cmb_3 Rita Reviewed
rest 300
grab-window $out/35-sign-in-list-after-profile.png
click exit_Btn
grab-window $out/36-leave-from-sign-in.png
answer ok
STEPS
run session-3
ls "$out"
