#!/usr/bin/env bash
# Screenshots of the assessment windows for review, under Xvfb (1024 x 768), in two sets:
#
#  question_*.png, status_*.png  the review cases of the window tests (tests/ui question_form
#      and status, "ForReview"), in the demo skin: every kind of test on a single-choice, a
#      multiple-choice and a free-text question, a module test's feedback and result, both
#      pre-test result messages, the progress view with a module pointed at.
#  player_*.png  LUMO_pack on the demo's coffee course, driven by a script: the pre-test taken by
#      a learner who knows the answers and by one who does not, the first module's test
#      through the question window (each kind of question, feedback, result), the final
#      assessment and the survey, and the progress view at the next sign-in with the first
#      module pointed at.
#
#   tools/screenshots/tests-and-progress.sh [build-dir] [out-dir]   (defaults: build, build/screenshots/assessment)
#
# Needs the targets LUMO_pack_scripted lumo-reg lumo_demo ui_question_form_test ui_status_test.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-$build/screenshots/assessment}")
demo="$build/demo"
course=Coffee_Brewing
for f in "$build/bin/LUMO_pack_scripted" "$build/bin/lumo-reg" "$build/tests/ui_question_form_test" \
         "$build/tests/ui_status_test" "$demo/${course}_PCK/Content"; do
  [ -e "$f" ] || { echo "missing $f: build LUMO_pack_scripted lumo-reg lumo_demo ui_question_form_test ui_status_test" >&2; exit 1; }
done
rm -f "$out"/*.png
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xvfb() { xvfb-run -a -s "-screen 0 1024x768x24" "$@"; }

# --- The window tests' review cases ------------------------------------------------------------
LUMO_SCREENSHOT_DIR="$out" LUMO_SKIN_FOLDER="$demo" QT_QPA_PLATFORM=xcb LUMO_REGISTRY="$work/tests.db" \
  xvfb sh -c "'$build/tests/ui_question_form_test' --gtest_filter='*ForReview*' && '$build/tests/ui_status_test' --gtest_filter='*ForReview*'" >/dev/null

# --- The player on the demo course -------------------------------------------------------------
# The demo's program folder with the one course, so that no course list comes first.
program="$work/program"
mkdir -p "$program"
for entry in "$demo"/*; do
  name=$(basename "$entry")
  case "$name" in *_PCK) [ "$name" = "${course}_PCK" ] || continue ;; LUMO*) continue ;; esac
  cp -r "$entry" "$program/"
done
# The scripted build of the player (the demo's LUMO_pack runs no script), under the program's name.
cp "$build/bin/LUMO_pack_scripted" "$program/LUMO_pack"
export LUMO_REGISTRY="$work/registry.db"
"$build/bin/lumo-reg" add "SOFTWARE\\LUMO\\LUMO_Package\\${course}_PCK" /f >/dev/null

# Page numbers of the test pages, from the page file names ("PPPPMMMMKKKKSAT.rtf").
page_of() { basename "$(ls "$program/${course}_PCK/Content/"*"$1.rtf" | head -1)" | cut -c1-4 | sed 's/^0*//'; }
pretest=$(page_of PRT); module=$(page_of SAT); final=$(page_of FIN)

# Steps that answer every question of a plain question file right ("choose" by caption; the
# first answer, or the first k of a "#k" question, is right), each followed by Next, the last
# by Finish_Btn. With "none" every question is left unanswered. "N=FILE" grabs the window on
# question N (from 1) once it is answered.
answers() {
  python3 - "$@" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
questions = [q for q in re.split(r"(?=[\^#])", text[3:].replace("\n", "")) if q]
grabs = dict(a.split("=", 1) for a in sys.argv[3:])
ask = int(text[:3])
steps = []
for i in range(ask):
    q = questions[i % len(questions)]
    right = int(q[1]) if q[0] == "#" else 1
    answers = [a.split("~")[0].split("|")[0] for a in q.split("@")[1:]]
    if sys.argv[2] == "right":
        steps += ["choose " + a for a in answers[:right]]
    if str(i + 1) in grabs:
        steps.append("grab-window " + grabs[str(i + 1)])
    steps.append("click Next_Btn" if i < ask - 1 else "click Finish_Btn")
print("\n".join(steps))
PY
}
questions="$src/demo/courses/$course/Questions"
{
  cat "$src/tools/screenshots/register-learner.steps"
  cat <<STEPS
page $((pretest - 1))
next
STEPS
  # The fourth question of the pre-test is its first multiple-choice one.
  answers "$questions/PreTestQuestions.txt" right 1="$out/player_pretest_single.png" 4="$out/player_pretest_multiple.png"
  cat <<STEPS
grab-window $out/player_pretest_result_high.png
click Exit_Btn
page $((pretest - 1))
next
STEPS
  answers "$questions/PreTestQuestions.txt" none
  cat <<STEPS
grab-window $out/player_pretest_result_low.png
click Exit_Btn
page $((module - 1))
next
choose Arabica
grab-window $out/player_module_single.png
click Submit_Btn
grab-window $out/player_module_feedback.png
click Next_Btn
choose Washed
choose Natural
grab-window $out/player_module_multiple.png
click Submit_Btn
click Next_Btn
choose Washed
click Submit_Btn
click Next_Btn
choose The beans pop audibly as they expand
click Submit_Btn
click Next_Btn
type Text1 In a closed tin in the cupboard, away from the light.
grab-window $out/player_module_freetext.png
click Submit_Btn
grab-window $out/player_module_freetext_feedback.png
click Next_Btn
grab-window $out/player_module_result.png
click Exit_Btn
page $((final - 1))
next
grab-window $out/player_final_single.png
click Next_Btn
click Next_Btn
click Next_Btn
click Next_Btn
choose #1
grab-window $out/player_final_multiple.png
click Command4
grab-window $out/player_survey_single.png
click Next_Btn
click Next_Btn
click Next_Btn
type Text1 More on water, please.
grab-window $out/player_survey_freetext.png
click Command4
exit ok
STEPS
} > "$work/session1.txt"

cat > "$work/session2.txt" <<STEPS
click SignIn_Btn_2
point MSFlexGrid1_0 20 8
grab-window $out/player_status_module_pointed.png
click Prog_Cancel
quit
STEPS

for session in session1 session2; do
  LUMO_SCRIPT="$work/$session.txt" LUMO_ONLINE=1 QT_QPA_PLATFORM=xcb xvfb "$program/LUMO_pack" 2>"$work/$session.err" || {
    echo "LUMO_pack failed in $session:" >&2; grep lumo: "$work/$session.err" >&2; exit 1; }
done
ls "$out"/*.png
